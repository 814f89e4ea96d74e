pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarvo

// Registers, changes and removes order servers. Its state lives in the shared settings controller,
// so the field, the server picked for editing and the list survive a switch to another panel.
Item {
    id: root

    objectName: "urlSettings"

    ColumnLayout {
        anchors.horizontalCenter: parent.horizontalCenter
        y: 40
        spacing: 24

        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: 12

            UrlField {
                Layout.preferredWidth: 300
                Layout.preferredHeight: 50
                text: SettingsController.urlText
                onTextEdited: SettingsController.urlText = text
                onAccepted: SettingsController.save()
            }

            BusyButton {
                objectName: "saveButton"
                Layout.preferredWidth: 60
                Layout.preferredHeight: 35
                text: SettingsController.isEditing ? "Update" : "Save"
                font.pixelSize: 16
                busy: SettingsController.isLoading
                onClicked: SettingsController.save()
            }
        }

        ListView {
            objectName: "sourceList"
            Layout.preferredWidth: 450
            Layout.preferredHeight: 500
            clip: true
            spacing: 8
            model: SettingsController.sources
            ScrollBar.vertical: ScrollBar {}

            delegate: SourceCard {
                required property var modelData

                width: ListView.view.width
                sourceId: modelData.id
                baseUrl: modelData.baseUrl
                duplicate: modelData.duplicate
            }
        }
    }
}
