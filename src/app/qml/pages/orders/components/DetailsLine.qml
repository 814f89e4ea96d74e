import QtQuick
import QtQuick.Controls

// One line of text of the details panel, as wide as the panel's column.
Label {
    width: parent ? parent.width : 500
    font.pixelSize: 18
}
