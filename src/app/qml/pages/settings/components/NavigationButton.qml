import QtQuick
import QtQuick.Controls
import Tarvo

// One entry of the settings page's navigation panel: a coloured button as wide as the panel.
// Enter and Return press it like Space does.
Button {
    id: root

    required property color fill

    implicitHeight: 48
    font.pixelSize: 16
    Accessible.name: root.text
    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()

    background: Rectangle {
        radius: 8
        color: root.fill
        opacity: root.down ? 0.8 : 1

        FocusRing {
            target: root
        }
    }

    contentItem: Label {
        text: root.text
        font: root.font
        color: Theme.navigationText
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
