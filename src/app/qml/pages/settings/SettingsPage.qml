import QtQuick
import QtQuick.Layouts
import Tarvo

// The settings page: a navigation panel that picks the panel of the details area. Each new page
// opens on the URL settings; the panel left behind keeps nothing of its own.
// Left unbound: in Qt 6.4 a loader cannot create a bound component.
Item {
    id: root

    /// The panel of the details area: "url", "printer" or "alert".
    property string currentView: "url"
    // 95 % of the window's height, but never so low that the URL panel's list is cut off: the main
    // layout scrolls a page taller than the window.
    readonly property real pageHeight: Math.max(Window.height * 0.95, 640)
    /// The panel area: 700 wide up to a 1,280-wide window, and what a wider one has beyond that,
    /// so the receipt preview grows on a wide screen.
    readonly property real detailsWidth: 700 + Math.max(0, Window.width - 1280)

    function switchView(view: string) {
        root.currentView = view;
    }

    objectName: "settingsPage"
    implicitWidth: navigation.width + details.width
    implicitHeight: root.pageHeight

    Rectangle {
        id: navigation
        width: 200
        height: root.pageHeight
        radius: 10
        color: Theme.settingsNavigation

        // Squares off the right-hand corners: only the left ones are rounded.
        Rectangle {
            x: parent.width - width
            width: parent.radius
            height: parent.height
            color: parent.color
        }

        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 16
            spacing: 12

            Item {
                Layout.fillHeight: true
            }

            NavigationButton {
                objectName: "printerSettingsButton"
                Layout.fillWidth: true
                text: "Printer Settings"
                fill: Theme.printerSettingsButton
                onClicked: root.switchView("printer")
            }

            NavigationButton {
                objectName: "alertSettingsButton"
                Layout.fillWidth: true
                text: "Alert Settings"
                fill: Theme.alertSettingsButton
                onClicked: root.switchView("alert")
            }

            NavigationButton {
                objectName: "urlSettingsButton"
                Layout.fillWidth: true
                text: "URL Settings"
                fill: Theme.urlSettingsButton
                onClicked: root.switchView("url")
            }

            Item {
                Layout.fillHeight: true
            }
        }
    }

    Item {
        id: details
        objectName: "settingsDetails"
        x: navigation.width
        width: root.detailsWidth
        height: root.pageHeight

        // A soft grey shadow: rings of fading grey below the box stand in for a blur.
        Repeater {
            model: 4

            Rectangle {
                required property int index
                readonly property real grow: 2 + index * 2

                x: -grow
                y: 4 - grow
                // Unbound, as the page's loaded panels must be in Qt 6.4: qmllint cannot see details from here.
                width: details.width + 2 * grow // qmllint disable unqualified
                height: details.height + 2 * grow // qmllint disable unqualified
                radius: 4 + grow
                color: Theme.panelShadow
                opacity: 0.6 * (4 - index) / 10
            }
        }

        Rectangle {
            anchors.fill: parent
            radius: 4
            color: Theme.surface

            Loader {
                objectName: "settingsPanel"
                anchors.fill: parent
                sourceComponent: root.currentView === "printer" ? printerPanel : root.currentView === "alert" ? alertPanel : urlPanel
            }
        }
    }

    Component {
        id: printerPanel
        PrinterSettings {}
    }

    Component {
        id: alertPanel
        AlertSettings {}
    }

    Component {
        id: urlPanel
        UrlSettings {}
    }
}
