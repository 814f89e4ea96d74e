import QtQuick
import QtQuick.Controls

// One line of text of the details panel.
Label {
    width: 500
    font.pixelSize: 18
}
