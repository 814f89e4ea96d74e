import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarvo

// One registered order server. Tapping the card picks it for editing; the bin asks for a
// confirmation before the server is removed.
Rectangle {
    id: root

    required property int sourceId
    required property string baseUrl

    objectName: "sourceCard"
    implicitHeight: 56
    radius: 8
    color: area.containsMouse ? "#F4F4F4" : "white"
    border.color: "#E0E0E0"

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: SettingsController.selectSource(root.sourceId)
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 8
        spacing: 12

        GlobeIcon {
            Layout.preferredWidth: 24
            Layout.preferredHeight: 24
        }

        Label {
            objectName: "sourceTitle"
            Layout.fillWidth: true
            text: root.baseUrl
            elide: Text.ElideRight
            font.pixelSize: 16
        }

        ToolButton {
            objectName: "deleteButton"
            Layout.preferredWidth: 40
            Layout.preferredHeight: 40
            onClicked: SettingsController.requestRemoval(root.sourceId)

            DeleteIcon {
                anchors.centerIn: parent
                width: 24
                height: 24
            }
        }
    }
}
