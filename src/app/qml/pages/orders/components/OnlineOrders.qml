pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Tarvo

// One card per order, newest first, in a column that scrolls when the cards do not fit. When the
// station selects an order itself (a new order, the first fetch), the list scrolls until that
// card, the one with "Accept", is wholly in view; a card the operator clicks stays where it is.
// A poll that lists, moves or drops orders leaves the cards in view where they were, so a card
// never slides away between the operator's aim and tap; a new order that came while the operator
// was busy waits behind the "new orders" notice at the top.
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

    /// The card at the top of the view before a merge, and its distance from the view's top.
    property string placeKey: ""
    property real placeOffset: 0

    /// Notes which card is at the top of the view (the first one showing at least in part).
    function holdPlace() {
        root.placeKey = "";
        for (const y of [list.contentY + 1, list.contentY + 1 + list.spacing]) {
            const card = list.itemAt(list.width / 2, y);
            if (card) {
                root.placeKey = card.orderKey;
                root.placeOffset = card.y - list.contentY;
                return;
            }
        }
    }

    /// Brings that card back to where it was, whatever rows the merge put above it.
    function keepPlace() {
        if (root.placeKey === "")
            return;
        list.forceLayout();
        const row = rows.rowOf(root.placeKey);
        const card = row >= 0 ? list.itemAtIndex(row) : null;
        if (card && card.y - list.contentY !== root.placeOffset)
            list.contentY = card.y - root.placeOffset;
    }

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
        const card = list.itemAtIndex(row) as OrderCard;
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
    // Qt 6.4's qmllint takes Qt.callLater for a property that may not be a method; it is one.
    Component.onCompleted: Qt.callLater(root.showSelectedOrder) // qmllint disable type

    ModelRowFinder {
        id: rows
        model: root.controller.orders
        role: "orderKey"
    }

    Connections {
        target: root.controller
        // The orders preview's stand-in controller announces no new orders.
        ignoreUnknownSignals: true

        function onSelectedOrderIdChanged() {
            if (!root.operatorPicking)
                Qt.callLater(root.showSelectedOrder); // qmllint disable type
        }

        function onOrderBroughtIntoView() {
            Qt.callLater(root.showSelectedOrder); // qmllint disable type
        }
    }

    Connections {
        target: root.controller.orders

        function onAboutToMerge() {
            root.holdPlace();
        }

        function onMerged() {
            root.keepPlace();
        }
    }

    // In a band of its own above the list, where the new cards are, so it covers no card: one tap
    // shows the newest of them. First in the Tab order, before the cards.
    FilledButton {
        id: newOrders
        objectName: "newOrdersNotice"
        anchors.verticalCenter: noticeBand.verticalCenter
        anchors.horizontalCenter: parent.horizontalCenter
        height: Math.min(implicitHeight, noticeBand.height)
        visible: (root.controller.newOrderCount ?? 0) > 0
        leftPadding: 20
        rightPadding: 20
        text: root.controller.newOrdersNotice ?? ""
        Accessible.name: root.controller.newOrdersNotice ?? ""
        onClicked: root.controller.showNewOrders()
    }

    // An alert that cannot be heard is seen: it blinks while orders wait.
    Label {
        id: unheard
        objectName: "unheardAlert"
        anchors.verticalCenter: noticeBand.verticalCenter
        anchors.left: parent.left
        anchors.leftMargin: 8
        width: Math.max(0, (root.width - newOrders.width) / 2 - 16)
        visible: text !== ""
        text: root.controller.unheardAlertNotice ?? ""
        elide: Text.ElideRight
        color: Theme.warningText
        font.pixelSize: 15
        font.bold: true

        SequentialAnimation on opacity {
            running: unheard.visible
            loops: Animation.Infinite
            onStopped: unheard.opacity = 1
            NumberAnimation { to: 0.2; duration: 500 }
            NumberAnimation { to: 1; duration: 500 }
        }
    }

    // Quiets the orders waiting now; the alert rings again for a new order at once, and for these
    // after two minutes if they still wait.
    FilledButton {
        objectName: "silenceAlert"
        anchors.verticalCenter: noticeBand.verticalCenter
        anchors.right: parent.right
        anchors.rightMargin: 8
        height: Math.min(implicitHeight, noticeBand.height)
        visible: root.controller.alertRinging ?? false
        leftPadding: 16
        rightPadding: 16
        text: "Silence 2 minutes"
        Accessible.name: text
        onClicked: root.controller.silenceAlert()
    }

    Item {
        id: noticeBand
        width: root.width
        height: 40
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
        anchors.topMargin: noticeBand.height
        clip: true
        spacing: 10
        model: root.controller.orders
        ScrollBar.vertical: ScrollBar {}

        delegate: OrderCard {
            required property int index

            controller: root.controller
            width: list.width
            height: Math.max(implicitHeight, root.cardHeight)
            // The list's current card follows the keyboard focus: the list gives the focus to its
            // current card when rows are inserted above it, and it must give it back to this one.
            onHoldsFocusChanged: {
                if (holdsFocus)
                    list.currentIndex = index;
            }
            onPicked: {
                root.operatorPicking = true;
                Qt.callLater(() => root.operatorPicking = false); // qmllint disable type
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
