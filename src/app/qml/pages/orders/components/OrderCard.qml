pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Tarvo

// One order of the list: when it was placed, who ordered what, which order of which server it is,
// when it is due, and the action that its stage allows. A click anywhere else selects the order.
// The card and then its action button are stops of the Tab order; Enter or Space on the card
// selects it, on the button presses it.
Item {
    id: root

    required property var controller
    required property string orderId
    /// The order's server and id: what the controller is handed, as two servers may share an id.
    required property string orderKey
    /// An OrderListModel.Stage.
    required property int stage
    /// The status word, shown on an ended order's button.
    required property string statusLabel
    required property string serverLabel
    required property string placedTime
    required property string dueTime
    required property string deliveryCollection
    required property string summaryLine
    required property string customerName
    required property string customerTel
    /// What the operator should know of the order's receipt ("not printed: the printer is out of
    /// paper", "may not have printed; check the printer"); empty when all is well.
    required property string printNote
    /// Why the operator's last action on the order failed ("Accept failed: ... Try again"); empty
    /// when it did not. The action button says it, and pressing it tries again.
    required property string actionFailure
    /// How long an order waiting too long has waited ("Waiting 5 min"); empty otherwise.
    required property string waitNote
    /// "Accepted automatically" for an order the station accepted by itself; empty otherwise.
    required property string acceptNote

    /// From a tap on "Accept" until the controller reports the update done.
    property bool busy: false
    /// True for a moment after what the card shows changed under a resting pointer: a click then
    /// was aimed at what was there before, so it does nothing and the card flashes instead.
    property bool justChanged: false

    /// The operator clicked the card to select its order (sent just before the selection).
    signal picked
    /// Tab left the card's last stop (forward) or Shift+Tab its first one (backward).
    signal tabOut(bool forward)

    readonly property bool selected: root.controller.selectedOrderKey !== "" && root.controller.selectedOrderKey === root.orderKey
    readonly property string actionLabel: {
        switch (root.stage) {
        case OrderListModel.Accepted:
            return "Progress";
        case OrderListModel.Completed:
            return "Completed";
        case OrderListModel.Ended:
            return root.statusLabel;
        default:
            return "Accept";
        }
    }
    readonly property color actionColor: {
        if (root.actionFailure !== "" && root.hasAction)
            return Theme.actionFailed;
        switch (root.stage) {
        case OrderListModel.Accepted:
            return Theme.actionProgress;
        case OrderListModel.Completed:
            return Theme.actionCompleted;
        case OrderListModel.Ended:
            return Theme.actionEnded;
        default:
            return Theme.actionAccept;
        }
    }
    readonly property string shownActionLabel: root.actionFailure !== "" && root.hasAction ? root.actionFailure : root.actionLabel
    /// The card or its action button has the keyboard focus.
    readonly property bool holdsFocus: root.activeFocus || actionButton.activeFocus
    /// A completed or ended order takes no action: its button is disabled and sends nothing.
    readonly property bool hasAction: root.stage !== OrderListModel.Completed && root.stage !== OrderListModel.Ended
    /// The key that runs the action for the selected order, as the tooltip tells.
    readonly property string actionShortcut: root.stage === OrderListModel.Accepted ? "R" : "A"
    /// "#1045 · orders.example"
    readonly property string whichOrder: "#" + root.orderId + (root.serverLabel === "" ? "" : " · " + root.serverLabel)

    /// Runs the action button's action, as a press on it does.
    function runAction() {
        if (!root.hasAction)
            return;
        if (root.busy) {
            // A press while the update runs is a press on the card.
            root.pick();
            return;
        }
        if (root.stage === OrderListModel.Accepted)
            root.openTimeDialog();
        else
            root.accept();
    }

    /// What the card shows changed: clicks wait a moment. What it was made with is no change.
    function changed() {
        if (!settle.armed)
            return;
        root.justChanged = true;
        settle.restart();
    }

    /// A click on the card or its button; none lands in the moment after a change.
    function clicked(onButton: bool) {
        if (root.justChanged) {
            flash.restart();
            return;
        }
        if (onButton)
            root.runAction();
        else
            root.pick();
    }

    function pick() {
        root.picked();
        root.controller.selectOrder(root.orderKey);
    }

    function accept() {
        root.busy = true;
        root.controller.updateOrder(root.orderKey, "accept").then(function () {
                root.busy = false;
            });
    }

    // The dialog's type is read the first time a card opens it.
    function openTimeDialog() {
        const dialog = Qt.createComponent("TimeDialog.qml").createObject(Overlay.overlay, {
                "controller": root.controller,
                "orderKey": Qt.binding(() => root.orderKey),
                "deliveryCollection": Qt.binding(() => root.deliveryCollection),
                "whichOrder": Qt.binding(() => root.whichOrder + (root.customerName === "" ? "" : ", " + root.customerName))
            });
        dialog.open(); // qmllint disable type
    }

    function focusAction() {
        actionButton.forceActiveFocus(Qt.TabFocusReason);
    }

    objectName: "orderCard"
    // What the card needs to show everything; the list decides its height from it. Read from the
    // lines themselves, which know their height at once, so a new card never changes its height.
    implicitHeight: 2 * 10 + Math.max(35, summary.implicitHeight + customerTel.implicitHeight + whichOrder.implicitHeight) + 8 + 35
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: "Order " + root.whichOrder + ", " + root.summaryLine + ", " + root.customerName + ", due " + root.dueTime
    Accessible.onPressAction: root.pick()
    Keys.onSpacePressed: root.pick()
    Keys.onReturnPressed: root.pick()
    Keys.onEnterPressed: root.pick()
    // Shift+Tab arrives as Backtab; some input methods send it as Tab with Shift held.
    Keys.onTabPressed: event => (event.modifiers & Qt.ShiftModifier) ? root.tabOut(false) : root.hasAction ? root.focusAction() : root.tabOut(true)
    Keys.onBacktabPressed: root.tabOut(false)
    // A card reused for another order, or its order changed by a poll.
    onOrderKeyChanged: root.changed()
    onStageChanged: root.changed()
    onSummaryLineChanged: root.changed()
    onCustomerNameChanged: root.changed()
    onDueTimeChanged: root.changed()

    Timer {
        id: settle

        property bool armed: false

        interval: 700
        onTriggered: root.justChanged = false
        Component.onCompleted: settle.armed = true
    }

    SoftShadow {
        anchors.fill: parent
    }

    Rectangle {
        id: card
        objectName: "card"
        anchors.fill: parent
        radius: 5
        color: Theme.surface
        border.width: 2
        border.color: root.selected ? Theme.selection : Theme.surface

        FocusRing {
            target: root
        }

        MouseArea {
            objectName: "cardArea"
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: root.clicked(false)
        }

        // The flash of a click that came too soon after a change.
        Rectangle {
            id: flashCover
            objectName: "clickGuardFlash"
            anchors.fill: parent
            radius: card.radius
            color: Theme.primary
            opacity: 0
            z: 1

            NumberAnimation {
                id: flash
                target: flashCover
                property: "opacity"
                from: 0.5
                to: 0
                duration: 450
            }
        }

        // Placed by hand rather than by Qt Quick's layouts: the list's cards are the only users of
        // those at the start, and their module would be loaded for them alone.
        Column {
            id: layout
            x: 10
            y: 10
            width: parent.width - 20
            spacing: 8

            Item {
                width: parent.width
                height: Math.max(35, info.height)

                Rectangle {
                    width: 75
                    height: 35
                    radius: 5
                    color: Theme.placedBadge

                    Text {
                        objectName: "placedTime"
                        anchors.centerIn: parent
                        text: root.placedTime
                        color: Theme.textOnDark
                        font.pixelSize: 14
                        font.bold: true
                    }
                }

                Column {
                    id: info
                    x: 75 + 20
                    y: Math.max(0, (35 - height) / 2)
                    width: parent.width - x - 8 - 120

                    Text {
                        id: summary
                        objectName: "summaryLine"
                        width: parent.width
                        text: root.summaryLine
                        elide: Text.ElideRight
                        font.pixelSize: 18
                        font.weight: Font.Medium
                        color: palette.windowText
                    }
                    // A long name gives way before the telephone number does.
                    Row {
                        objectName: "customerLine"
                        width: parent.width

                        Text {
                            objectName: "customerName"
                            width: Math.max(0, Math.min(implicitWidth, parent.width - customerTel.implicitWidth))
                            text: root.customerName
                            elide: Text.ElideRight
                            font.pixelSize: 16
                            font.bold: true
                            color: palette.windowText
                        }
                        Text {
                            id: customerTel
                            objectName: "customerTel"
                            text: " - " + root.customerTel
                            font.pixelSize: 16
                            font.bold: true
                            color: palette.windowText
                        }
                    }
                    // Which order of which server: what a phone call about an order names.
                    Text {
                        id: whichOrder
                        objectName: "whichOrder"
                        width: parent.width
                        // Qt 6.4's qmllint types an array literal as a QVariantList and knows none of its JavaScript methods.
                        text: [root.whichOrder, root.waitNote, root.acceptNote, root.printNote].filter(part => part !== "").join(" · ") // qmllint disable type
                        // A note keeps its start ("not printed"); the details panel shows it whole.
                        elide: root.printNote === "" ? Text.ElideMiddle : Text.ElideRight
                        color: root.printNote === "" && root.waitNote === "" ? Theme.textSecondary : Theme.warningText
                        font.pixelSize: 13
                    }
                }

                Rectangle {
                    x: parent.width - width
                    width: 120
                    height: 35
                    radius: 5
                    color: Theme.dueBadge

                    Text {
                        objectName: "dueTime"
                        anchors.centerIn: parent
                        // A long clock text shrinks to fit the box rather than spilling out of it.
                        width: parent.width - 8
                        horizontalAlignment: Text.AlignHCenter
                        fontSizeMode: Text.HorizontalFit
                        minimumPixelSize: 11
                        text: "Due : " + root.dueTime
                        color: Theme.textStrong
                        font.pixelSize: 16
                        font.bold: true
                    }
                }
            }

            // Disabled (completed or ended), it lets a click through to the card, which selects the
            // order. A click leaves the keyboard focus where it was; Tab reaches the button.
            Button {
                id: actionButton
                objectName: "actionButton"
                width: parent.width
                implicitHeight: 35
                padding: 0
                enabled: root.hasAction
                focusPolicy: Qt.TabFocus
                hoverEnabled: true
                text: root.actionLabel
                readonly property color color: root.actionColor

                Accessible.name: root.shownActionLabel + ", order " + root.whichOrder
                Accessible.description: root.hasAction ? "Shortcut " + root.actionShortcut + " for the selected order" : ""
                ToolTip.visible: root.hasAction && hovered
                ToolTip.delay: 600
                ToolTip.text: root.actionLabel + " (" + root.actionShortcut + " for the selected order)"
                Keys.onReturnPressed: root.runAction()
                Keys.onEnterPressed: root.runAction()
                Keys.onTabPressed: event => (event.modifiers & Qt.ShiftModifier) ? root.forceActiveFocus(Qt.BacktabFocusReason) : root.tabOut(true)
                Keys.onBacktabPressed: root.forceActiveFocus(Qt.BacktabFocusReason)
                onClicked: root.clicked(true)

                background: Rectangle {
                    radius: 5
                    color: actionButton.color

                    FocusRing {
                        target: actionButton
                    }
                }

                contentItem: Item {
                    Text {
                        objectName: "actionLabel"
                        anchors.centerIn: parent
                        width: parent.width - 8
                        horizontalAlignment: Text.AlignHCenter
                        fontSizeMode: Text.HorizontalFit
                        minimumPixelSize: 11
                        elide: Text.ElideRight
                        visible: !root.busy
                        text: root.shownActionLabel
                        color: Theme.textOnDark
                        font.pixelSize: 16
                    }

                }
            }
        }
    }

    // On the button while an update is under way: made the first time the card is busy, as each
    // card in the list would otherwise hold a spinner of its own that it rarely shows.
    property Item busySpinner: null
    onBusyChanged: {
        if (root.busy && !root.busySpinner)
            root.busySpinner = busySpinnerComponent.createObject(actionButton) as Item;
    }

    Component {
        id: busySpinnerComponent
        Spinner {
            objectName: "actionSpinner"
            anchors.centerIn: parent
            width: 28
            height: 28
            color: Theme.textOnPrimary
            visible: root.busy
            running: visible
        }
    }

}
