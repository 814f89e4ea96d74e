pragma ComponentBehavior: Bound
import QtQuick
import Tarvo

// The working screen: the order list (or the waiting notice), a gap, and the selected order's details.
Item {
    id: root

    required property var controller

    width: Window.width - 80
    implicitHeight: row.height

    Row {
        id: row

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
