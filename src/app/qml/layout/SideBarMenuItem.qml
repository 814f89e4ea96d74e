pragma ComponentBehavior: Bound
import QtQuick
import Tarvo

// One side bar entry: an icon that turns orange on white under the pointer and opens its page.
// A stop of the Tab order: Enter or Space opens the page.
Item {
    id: root

    required property string title
    required property string icon
    property bool alarm: false
    readonly property bool hovered: mouse.containsMouse
    readonly property color iconColor: root.hovered ? Theme.primary : Theme.sideBarIcon

    function open() {
        LayoutController.navigateTo(root.title);
    }

    objectName: "menuItem" + title
    width: 56
    height: 60
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: root.title === "Home" ? "Orders" : root.title
    Accessible.description: root.alarm ? "Something is not working: see the orders page" : ""
    Accessible.onPressAction: root.open()
    Keys.onSpacePressed: root.open()
    Keys.onReturnPressed: root.open()
    Keys.onEnterPressed: root.open()

    Rectangle {
        id: box
        objectName: "menuItemBox"
        width: 60
        height: 44
        x: (root.width - width) / 2
        y: 8
        radius: 8
        color: root.hovered ? Theme.sideBarHover : "transparent"

        FocusRing {
            target: root
        }

        // Only the entry's own icon is made: a drawn icon holds a canvas even while hidden.
        Loader {
            id: icon
            objectName: "menuItemIcon"

            anchors.centerIn: parent
            width: 30
            height: 30
            source: "../widgets/icons/" + (root.icon === "home" ? "HomeIcon" : root.icon === "history" ? "HistoryIcon" : "SettingsIcon") + ".qml"
        }

        Binding {
            target: icon.item
            property: "color"
            value: root.iconColor
        }
    }

    Rectangle {
        objectName: "alarmDot"
        visible: root.alarm
        x: box.x + box.width - width / 2 - 4
        y: box.y - 2
        width: 14
        height: 14
        radius: 7
        color: Theme.alarmDot
        border.color: Theme.sideBarIcon
        border.width: 2
    }

    MouseArea {
        id: mouse
        anchors.fill: box
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: root.open()
    }
}
