pragma ComponentBehavior: Bound
import QtQuick
import Tarvo

// One side bar entry: an icon that turns orange on white under the pointer and opens its page.
Item {
    id: root

    required property string title
    required property string icon
    readonly property bool hovered: mouse.containsMouse

    objectName: "menuItem" + title
    width: 56
    height: 60

    Rectangle {
        id: box
        objectName: "menuItemBox"
        width: 60
        height: 44
        x: (root.width - width) / 2
        y: 8
        radius: 8
        color: root.hovered ? "white" : "transparent"

        HomeIcon {
            anchors.centerIn: parent
            width: 30
            height: 30
            visible: root.icon === "home"
            color: root.hovered ? "#FF9F0F" : "white"
        }

        SettingsIcon {
            anchors.centerIn: parent
            width: 30
            height: 30
            visible: root.icon === "settings"
            color: root.hovered ? "#FF9F0F" : "white"
        }
    }

    MouseArea {
        id: mouse
        anchors.fill: box
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: LayoutController.navigateTo(root.title)
    }
}
