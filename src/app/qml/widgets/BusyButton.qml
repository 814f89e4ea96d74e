import QtQuick
import QtQuick.Controls

// A filled button that turns into a spinner and cannot be pressed while its work is under way.
// A click leaves the keyboard focus where it was (the field being typed in, usually); Tab still
// reaches the button.
FilledButton {
    id: root

    property bool busy: false

    enabled: !root.busy
    focusPolicy: Qt.TabFocus
    leftPadding: 2
    rightPadding: 2

    // Our own content in place of the style's: assigned at once, as qmllint says, is what it wants.
    contentItem: Item { // qmllint disable deferred-property-id
        implicitWidth: label.implicitWidth
        implicitHeight: label.implicitHeight

        Label {
            id: label
            anchors.centerIn: parent
            visible: !root.busy
            text: root.text
            font: root.font
            color: Theme.textOnPrimary
        }

        Spinner {
            objectName: "busySpinner"
            anchors.centerIn: parent
            width: Math.min(parent.height, 28)
            height: width
            color: Theme.textOnPrimary
            visible: root.busy
            running: visible
        }
    }
}
