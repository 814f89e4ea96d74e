pragma ComponentBehavior: Bound
import QtQuick
import Tarvo

// The working screen: what works and what does not, then the order list (or the waiting notice),
// a gap, and the selected order's details. A, P and R act on the selected order: accept it, print
// it again, and mark it ready or give it a new time.
Item {
    id: root

    required property var controller
    property var health: HealthModel
    /// The details panel's width: what the window leaves beside the list's 45 %. It narrows on a
    /// small screen down to a width that still shows its prices, totals and Print whole (below
    /// that the page is wider than the window and the main layout scrolls it sideways), and takes
    /// the room a wide screen has. 80 + 24 + 12: the side bar, the content area's inset, a margin
    /// on the right.
    readonly property real detailsWidth: Math.max(360, Window.width - (80 + 24 + 12) - Window.width * 0.45 - 50)
    /// The height the page is shown in: the window's, less what notices take at its foot.
    property real availableHeight: Window.height
    /// What that height leaves below the strip: 24 above the page and 24 below it. The details panel
    /// fits in it, so its amounts and Print stay on the screen, unless it cannot show itself whole
    /// even with its items box at its smallest.
    readonly property real rowHeight: root.availableHeight - 24 - strip.height - 12 - 24
    readonly property var selected: root.controller.selectedOrder
    readonly property int selectedStage: root.controller.hasSelectedOrder ? (root.selected.stage ?? OrderListModel.Other) : -1

    implicitWidth: row.width
    implicitHeight: strip.height + 12 + row.height

    // A pointer resting on the page is an operator reading it: new orders then leave the list alone.
    HoverHandler {
        onHoveredChanged: root.controller.pointerOverOrders = hovered
    }

    // The selected order's card runs the action, so it shows its spinner as after a click.
    Shortcut {
        sequence: "A"
        enabled: root.selectedStage === OrderListModel.Processing || root.selectedStage === OrderListModel.Other
        onActivated: {
            const card = orders.selectedCard();
            if (card)
                card.runAction();
            else
                root.controller.updateOrder(root.controller.selectedOrderKey, "accept");
        }
    }

    Shortcut {
        sequence: "R"
        enabled: root.selectedStage === OrderListModel.Accepted
        onActivated: orders.selectedCard()?.runAction()
    }

    Shortcut {
        sequence: "P"
        enabled: root.controller.hasSelectedOrder
        onActivated: root.controller.printOrder(root.controller.selectedOrderKey)
    }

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
            id: orders
            height: root.rowHeight
            visible: root.controller.orders.count > 0
            controller: root.controller
        }

        Item {
            width: 50
            height: 1
        }

        OrderDetails {
            id: details
            width: root.detailsWidth
            height: Math.max(root.rowHeight, details.neededHeight)
            visible: root.controller.hasSelectedOrder
            controller: root.controller
        }
    }
}
