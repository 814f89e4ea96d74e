pragma ComponentBehavior: Bound
import QtQuick
import Tarvo

// The working screen: what works and what does not, then the order list (or the waiting notice),
// a gap, and the selected order's details.
Item {
    id: root

    required property var controller
    property var health: HealthModel

    width: Window.width - 80
    implicitHeight: strip.height + 12 + row.height

    HealthStrip {
        id: strip
        width: root.width - 48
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
            visible: root.controller.hasSelectedOrder
            controller: root.controller
        }
    }
}
