import QtQuick
import QtQuick.Controls

// One entry of the settings page's navigation panel: a coloured button as wide as the panel.
Button {
    id: root

    required property color fill

    implicitHeight: 48
    font.pixelSize: 16

    background: Rectangle {
        radius: 8
        color: root.fill
        border.width: root.visualFocus ? 2 : 0
        border.color: Qt.darker(root.fill, 1.4)
        opacity: root.down ? 0.8 : 1
    }

    contentItem: Label {
        text: root.text
        font: root.font
        color: "#333333"
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
