pragma ComponentBehavior: Bound
import QtQuick
import Tarvo

// The column of page icons on the window's left edge.
Rectangle {
    id: root

    readonly property var menuItems: [
        {
            title: "Home",
            icon: "home"
        },
        {
            title: "History",
            icon: "history"
        },
        {
            title: "Settings",
            icon: "settings"
        }
    ]

    color: Theme.primary

    Column {
        x: 12
        y: 24
        width: root.width - 24
        topPadding: 15

        Repeater {
            model: root.menuItems

            SideBarMenuItem {
                required property var modelData
                title: modelData.title
                icon: modelData.icon
                // Something on the orders page's health strip is not ok.
                alarm: modelData.title === "Home" && !HealthModel.allOk
            }
        }
    }
}
