pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarvo

// "Error" or "Success" with a message and "OK".
AlertDialog {
    id: root

    required property string message

    defaultButton: okButton

    contentItem: Label {
        objectName: "messageText"
        text: root.message
        visible: text !== ""
        wrapMode: Text.Wrap
        font.pixelSize: 16
    }

    footer: RowLayout {
        Item {
            Layout.fillWidth: true
        }
        TextButton {
            id: okButton
            objectName: "okButton"
            text: "OK"
            Layout.margins: 8
            onClicked: root.close()
        }
    }
}
