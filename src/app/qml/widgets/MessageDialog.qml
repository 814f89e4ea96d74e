pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// "Error" or "Success" with a message and "OK".
AlertDialog {
    id: root

    required property string message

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
        Button {
            objectName: "okButton"
            text: "OK"
            flat: true
            Layout.margins: 8
            onClicked: root.close()
        }
    }
}
