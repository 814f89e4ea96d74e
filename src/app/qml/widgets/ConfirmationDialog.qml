pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// A yes-or-no question: "Confirm" answers yes; "Cancel" or a click outside answers no.
AlertDialog {
    id: root

    required property string message
    property bool confirmed: false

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
        Button {
            objectName: "cancelButton"
            text: "Cancel"
            flat: true
            Layout.margins: 8
            onClicked: root.close()
        }
        Button {
            objectName: "confirmButton"
            text: "Confirm"
            flat: true
            Layout.margins: 8
            onClicked: {
                root.confirmed = true;
                root.close();
            }
        }
    }
}
