import QtQuick
import QtQuick.Controls

// A plain text button of a dialog. Enter and Return press it like Space does, and a ring shows
// while it has the keyboard focus, so the operator sees what Enter will do.
Button {
    id: root

    flat: true
    font.pixelSize: 15
    Accessible.name: root.text
    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()

    contentItem: Label {
        text: root.text
        font: root.font
        color: Theme.primaryDark
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }

    background: Rectangle {
        implicitWidth: 80
        implicitHeight: 40
        radius: 5
        color: root.down ? Theme.primaryTintPressed : root.hovered ? Theme.primaryTint : "transparent"

        FocusRing {
            target: root
        }
    }
}
