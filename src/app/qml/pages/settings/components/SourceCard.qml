import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarvo

// One registered order server. Tapping the card picks it for editing, and the card then stays
// marked while the URL field holds its address; the bin asks for a confirmation before the server
// is removed. A second entry of a server already registered is marked as a duplicate. A stop of the
// Tab order, as is its bin: Enter or Space picks the server for editing.
Rectangle {
    id: root

    required property int sourceId
    required property string baseUrl
    property bool duplicate: false
    readonly property bool editing: SettingsController.isEditing && SettingsController.selectedSourceId === root.sourceId

    function pick() {
        SettingsController.selectSource(root.sourceId);
    }

    objectName: "sourceCard"
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: "Edit " + root.baseUrl
    Accessible.onPressAction: root.pick()
    Keys.onSpacePressed: root.pick()
    Keys.onReturnPressed: root.pick()
    Keys.onEnterPressed: root.pick()
    implicitHeight: 56
    radius: 8
    color: root.editing ? Theme.primaryTint : area.containsMouse ? Theme.hoveredSurface : Theme.surface
    border.width: root.editing ? 2 : 1
    border.color: root.editing ? Theme.primary : Theme.outline

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: root.pick()
    }

    FocusRing {
        target: root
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

        Label {
            objectName: "duplicateMark"
            visible: root.duplicate
            text: "Duplicate"
            color: Theme.textFaint
            font.pixelSize: 13
        }

        Label {
            objectName: "editingMark"
            visible: root.editing
            text: "Editing"
            color: Theme.primaryDark
            font.pixelSize: 13
            font.bold: true
        }

        ToolButton {
            id: deleteButton
            objectName: "deleteButton"
            Accessible.name: "Remove " + root.baseUrl
            Layout.preferredWidth: 40
            Layout.preferredHeight: 40
            Keys.onReturnPressed: deleteButton.clicked()
            Keys.onEnterPressed: deleteButton.clicked()
            onClicked: SettingsController.requestRemoval(root.sourceId)

            background: Rectangle {
                radius: 5
                color: deleteButton.down ? Theme.deletePressed : "transparent"

                FocusRing {
                    target: deleteButton
                }
            }

            DeleteIcon {
                anchors.centerIn: parent
                width: 24
                height: 24
            }
        }
    }
}
