pragma ComponentBehavior: Bound
import QtQuick
import Tarvo

// The working screen: what works and what does not, then the order list (or the waiting notice),
// a gap, and the selected order's details.
Item {
    id: root

    required property var controller
    property var health: HealthModel
    /// The details panel's width. Beside the list's 45 % of the window it keeps its full 532 while
    /// the window allows (1,280 wide and up) and narrows on a smaller screen, down to a width that
    /// still shows its prices, totals and Print whole; below that the page is wider than the
    /// window and the main layout scrolls it sideways. 80 + 24 + 12: the side bar, the content
    /// area's inset, a margin on the right.
    readonly property real detailsWidth: Math.max(360, Math.min(532, Window.width - (80 + 24 + 12) - Window.width * 0.45 - 50))

    implicitWidth: row.width
    implicitHeight: strip.height + 12 + row.height

    HealthStrip {
        id: strip
        width: Window.width - (80 + 24 + 12)
        model: root.health
    }

    Row {
        id: row
        y: strip.height + 12

        WaitingForOrder {
            visible: root.controller.orders.count === 0
        }

        OnlineOrders {
            visible: root.controller.orders.count > 0
            controller: root.controller
        }

        Item {
            width: 50
            height: 1
        }

        OrderDetails {
            width: root.detailsWidth
            visible: root.controller.hasSelectedOrder
            controller: root.controller
        }
    }
}
