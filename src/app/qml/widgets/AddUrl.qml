import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarvo

// The first-run form: the first order server's URL, with what one looks like. The server is stored
// only once a login to it succeeded; `registered` then tells the home page to open the main layout.
// A failure says which it was: no URL, no secure connection, no order server reached, or the login
// refused.
Item {
    id: root

    /// The server is stored as the only registered one.
    signal registered

    objectName: "addUrl"
    // The form is all there is on a first run: the operator can type at once.
    Component.onCompleted: field.forceActiveFocus()

    AddUrlController {
        id: controller
        onRegistered: root.registered()
    }

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(400, root.width)
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            spacing: 12

            UrlField {
                id: field
                showIcon: false
                Layout.fillWidth: true
                Layout.preferredHeight: 50
                text: controller.urlText
                placeholderText: "https://orders.example.com"
                Accessible.description: hint.text
                onTextEdited: controller.urlText = text
                onAccepted: controller.save()
            }

            BusyButton {
                objectName: "saveButton"
                Layout.preferredWidth: 80
                Layout.preferredHeight: 50
                text: "Save"
                font.pixelSize: 20
                busy: controller.isLoading
                onClicked: controller.save()
            }
        }

        // What a URL looks like, before the first try rather than after a failed one.
        Label {
            id: hint
            objectName: "urlHint"
            Layout.fillWidth: true
            text: "The address of your order server, starting with https:// — for example https://orders.example.com"
            wrapMode: Text.Wrap
            color: Theme.textHint
            font.pixelSize: 13
        }
    }
}
