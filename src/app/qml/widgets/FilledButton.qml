import QtQuick
import QtQuick.Controls

// A button filled in the station's orange, for the main action of a form or dialog. Enter and
// Return press it like Space does, and a ring shows while it has the keyboard focus.
Button {
    id: root

    font.pixelSize: 16
    Accessible.name: root.text
    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()

    contentItem: Label {
        text: root.text
        font: root.font
        color: Theme.textOnPrimary
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    background: Rectangle {
        implicitWidth: 100
        implicitHeight: 40
        radius: 5
        color: !root.enabled ? Theme.primaryDisabled : root.down ? Qt.darker(Theme.primary, 1.15) : Theme.primary

        FocusRing {
            target: root
        }
    }
}
