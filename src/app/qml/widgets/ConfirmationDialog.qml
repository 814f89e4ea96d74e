pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarvo

// A yes-or-no question: "Confirm" (or `yesText`) answers yes; "Cancel" (or `noText`) or a click
// outside answers no.
AlertDialog {
    id: root

    required property string message
    property bool confirmed: false
    property string yesText: "Confirm"
    property string noText: "Cancel"

    defaultButton: confirmButton

    /// Sent once, when the dialog has closed.
    signal answered(bool confirmed)

    onClosed: answered(confirmed)

    contentItem: Label {
        text: root.message
        wrapMode: Text.Wrap
        font.pixelSize: 16
    }

    footer: RowLayout {
        Item {
            Layout.fillWidth: true
        }
        TextButton {
            objectName: "cancelButton"
            text: root.noText
            Layout.margins: 8
            onClicked: root.close()
        }
        TextButton {
            id: confirmButton
            objectName: "confirmButton"
            text: root.yesText
            Layout.margins: 8
            onClicked: {
                root.confirmed = true;
                root.close();
            }
        }
    }
}
