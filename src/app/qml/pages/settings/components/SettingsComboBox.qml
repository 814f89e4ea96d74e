import QtQuick
import QtQuick.Controls

// A drop-down list of the settings panels: a plain filled box, no frame or underline.
ComboBox {
    id: root

    implicitWidth: 200
    font.pixelSize: 16

    background: Rectangle {
        implicitWidth: 200
        implicitHeight: 40
        radius: 6
        color: root.down ? "#E6E6E6" : "#F2F2F2"
    }
}
