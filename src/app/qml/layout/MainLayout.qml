import QtQuick
import QtQuick.Controls
import Tarvo

// The window's content once an order server is registered: the side bar and the current page.
// Left unbound: in Qt 6.4 a loader cannot create a bound component.
Item {
    id: root

    property var orderController: OrderController
    /// What the orders page's health strip lists (tests hand in a stand-in).
    property var healthModel: HealthModel

    SideBar {
        id: sideBar
        width: 80
        height: root.height
    }

    ScrollView {
        id: content
        objectName: "contentArea"
        x: sideBar.width
        width: root.width - sideBar.width
        height: root.height
        // A page wider than the area (the orders page below about 960 wide) scrolls sideways; the
        // margin on its right may narrow first.
        contentWidth: Math.max(availableWidth, page.x + page.width)
        contentHeight: page.height + 48

        Loader {
            id: page
            objectName: "pageLoader"
            x: 24
            y: 24
        }
    }

    // The settings and history pages are loaded by file name when first opened, not named as types
    // here: a named type is loaded with this file at start, and the orders page is all a start
    // shows.
    readonly property string currentPage: LayoutController.currentPage
    onCurrentPageChanged: showCurrentPage()
    Component.onCompleted: showCurrentPage()

    function showCurrentPage() {
        if (root.currentPage === "Home")
            page.sourceComponent = ordersPage;
        else if (root.currentPage === "Settings")
            page.setSource("../pages/settings/SettingsPage.qml");
        else if (root.currentPage === "History")
            page.setSource("../pages/history/HistoryPage.qml");
        else
            page.sourceComponent = null;
    }

    Component {
        id: ordersPage
        OrdersPage {
            // Unbound, as in the gate (a Qt 6.4 loader cannot create a bound component): qmllint cannot see root from here.
            availableHeight: root.height // qmllint disable unqualified
            controller: root.orderController // qmllint disable unqualified
            health: root.healthModel // qmllint disable unqualified
        }
    }
}
