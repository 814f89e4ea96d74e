pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Tarvo

// One card per order, newest first, in a column that scrolls when the cards do not fit. When the
// station selects an order itself (a new order, the first fetch), the list scrolls until that
// card, the one with "Accept", is wholly in view; a card the operator clicks stays where it is.
Item {
    id: root

    required property var controller
    // True while a card's own click is selecting its order.
    property bool operatorPicking: false

    /// Scrolls the least distance that shows the selected order's card whole.
    function showSelectedOrder() {
        const row = rows.rowOf(root.controller.selectedOrderId);
        if (row >= 0)
            list.positionViewAtIndex(row, ListView.Contain);
    }

    width: Window.width * 0.45
    height: Window.height * 0.9

    // Deferred: the first fetch selects its order before the rows reach the list.
    Component.onCompleted: Qt.callLater(root.showSelectedOrder)

    ModelRowFinder {
        id: rows
        model: root.controller.orders
        role: "orderId"
    }

    Connections {
        target: root.controller

        function onSelectedOrderIdChanged() {
            if (!root.operatorPicking)
                Qt.callLater(root.showSelectedOrder);
        }
    }

    ListView {
        id: list
        objectName: "orderList"
        anchors.fill: parent
        clip: true
        spacing: 10
        model: root.controller.orders
        ScrollBar.vertical: ScrollBar {}

        delegate: OrderCard {
            controller: root.controller
            width: list.width
            height: list.width / 5
            onPicked: {
                root.operatorPicking = true;
                Qt.callLater(() => root.operatorPicking = false);
            }
        }
    }
}
