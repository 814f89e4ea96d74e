import QtQuick
import QtQuick.Layouts
import Tarvo

// The first-run form: the first order server's URL. The server is stored only once a login to it
// succeeded; `registered` then tells the home page to open the main layout.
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

    RowLayout {
        anchors.centerIn: parent
        width: Math.min(400, root.width)
        spacing: 12

        UrlField {
            id: field
            showIcon: false
            Layout.fillWidth: true
            Layout.preferredHeight: 50
            text: controller.urlText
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
}
