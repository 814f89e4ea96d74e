pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Tarvo

// One card per order, newest first, in a column that scrolls when the cards do not fit. When the
// station selects an order itself (a new order, the first fetch), the list scrolls until that
// card, the one with "Accept", is wholly in view; a card the operator clicks stays where it is.
//
// Tab walks the cards in the list's order, each card and then its action button, whatever order
// the list made its cards in; a card out of view scrolls in as it takes the focus.
Item {
    id: root

    required property var controller
    // True while a card's own click is selecting its order.
    property bool operatorPicking: false
    /// A card's height, unless its content needs more: a fifth of its width, and no taller than
    /// at 1,280 wide, so that a wider window shows more cards rather than taller ones.
    readonly property real cardHeight: Math.min(width / 5, 1280 * 0.45 / 5)

    /// Scrolls the least distance that shows the selected order's card whole.
    function showSelectedOrder() {
        const row = rows.rowOf(root.controller.selectedOrderKey);
        if (row >= 0)
            list.positionViewAtIndex(row, ListView.Contain);
    }

    /// The card of the selected order, scrolled into view; null when no listed order is selected.
    function selectedCard() {
        const row = rows.rowOf(root.controller.selectedOrderKey);
        if (row < 0)
            return null;
        list.positionViewAtIndex(row, ListView.Contain);
        return list.itemAtIndex(row);
    }

    /// Gives the keyboard focus to the card of `row` (its action button when `toAction` and the
    /// order has an action); false when there is no such row.
    function focusCard(row: int, toAction: bool): bool {
        if (row < 0 || row >= list.count)
            return false;
        list.positionViewAtIndex(row, ListView.Contain);
        const card = list.itemAtIndex(row);
        if (!card)
            return false;
        if (toAction && card.hasAction)
            card.focusAction();
        else
            card.forceActiveFocus(toAction ? Qt.BacktabFocusReason : Qt.TabFocusReason);
        return true;
    }

    /// Moves the focus on to what follows the list (forward) or precedes it.
    function leave(forward: bool) {
        const next = (forward ? endGate : startGate).nextItemInFocusChain(forward);
        if (next)
            next.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason);
    }

    // The card in view at the top (Tab) or bottom (Shift+Tab) of the list.
    function edgeRow(top: bool): int {
        const y = top ? list.contentY + 1 : list.contentY + list.height - 1;
        const row = list.indexAt(list.width / 2, y);
        return row >= 0 ? row : top ? 0 : list.count - 1;
    }

    width: Window.width * 0.45
    height: Window.height * 0.9

    // Deferred: the first fetch selects its order before the rows reach the list.
    Component.onCompleted: Qt.callLater(root.showSelectedOrder)

    ModelRowFinder {
        id: rows
        model: root.controller.orders
        role: "orderKey"
    }

    Connections {
        target: root.controller

        function onSelectedOrderIdChanged() {
            if (!root.operatorPicking)
                Qt.callLater(root.showSelectedOrder);
        }
    }

    // The way in for Tab from before the list: hands the focus on to the top card in view.
    Item {
        id: startGate
        objectName: "listStartGate"
        activeFocusOnTab: true
        onActiveFocusChanged: {
            if (activeFocus && !root.focusCard(root.edgeRow(true), false))
                root.leave(true);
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
            required property int index

            controller: root.controller
            width: list.width
            height: Math.max(implicitHeight, root.cardHeight)
            onPicked: {
                root.operatorPicking = true;
                Qt.callLater(() => root.operatorPicking = false);
            }
            onTabOut: forward => {
                if (!root.focusCard(forward ? index + 1 : index - 1, !forward))
                    root.leave(forward);
            }
        }
    }

    // The way in for Shift+Tab from after the list: hands the focus on to the bottom card in view.
    Item {
        id: endGate
        objectName: "listEndGate"
        activeFocusOnTab: true
        onActiveFocusChanged: {
            if (activeFocus && !root.focusCard(root.edgeRow(false), true))
                root.leave(false);
        }
    }
}
