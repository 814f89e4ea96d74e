import QtQuick
import QtQuick.Controls
import QtTest
import Tarvo

Item {
    id: root

    width: 900
    height: 700

    TestCase {
        id: testCase

        name: "OrderCard"
        when: windowShown

        FakeOrderController {
            id: fake
        }

        ColourProbe {
            id: probe
        }

        Component {
            id: cardComponent
            OrderCard {
                width: 620
                height: 124
                controller: fake
                orderId: "17"
                orderKey: fake.keyOf("17")
                stage: OrderListModel.Processing
                statusLabel: "Processing"
                serverLabel: "a.example"
                placedTime: "2:05 PM"
                dueTime: "7:30 PM"
                deliveryCollection: "Delivery"
                summaryLine: "Delivery £23.50 Card"
                customerName: "Ann Lee"
                customerTel: "07700 900123"
                printNote: ""
                actionFailure: ""
                waitNote: ""
                acceptNote: ""
            }
        }

        function init() {
            fake.reset();
        }

        function cleanup() {
            const dialog = timeDialog();
            if (dialog)
                dialog.close();
            tryVerify(() => timeDialog() === null);
        }

        function makeCard(properties) {
            const card = createTemporaryObject(cardComponent, root, properties ?? {});
            verify(card);
            return card;
        }

        // The card's spinner is made the first time it is busy, and hidden after.
        function spinnerShown(card) {
            const spinner = findChild(card, "actionSpinner");
            return spinner !== null && spinner.visible;
        }

        function timeDialog() {
            return findChild(root.Overlay.overlay, "timeDialog");
        }

        // The picker's rows belong to its list, not to the dialog.
        function spanRow(dialog, label) {
            return findChild(findChild(dialog, "spanList"), "span " + label);
        }

        function openTimeDialog(card) {
            mouseClick(findChild(card, "actionButton"));
            tryVerify(() => timeDialog() !== null && timeDialog().opened);
            return timeDialog();
        }

        function test_stage_data() {
            return [{
                    "tag": "accepted",
                    "stage": OrderListModel.Accepted,
                    "label": "Progress",
                    "enabled": true,
                    "color": "#17A2B8",
                    "sends": [],
                    "dialog": true
                }, {
                    "tag": "completed",
                    "stage": OrderListModel.Completed,
                    "label": "Completed",
                    "enabled": false,
                    "color": "#0B8047",
                    "sends": [["selectOrder", fake.keyOf("17")]],
                    "dialog": false
                }, {
                    "tag": "ended",
                    "stage": OrderListModel.Ended,
                    "statusLabel": "Refunded",
                    "label": "Refunded",
                    "enabled": false,
                    "color": "#9E9E9E",
                    "sends": [["selectOrder", fake.keyOf("17")]],
                    "dialog": false
                }, {
                    "tag": "processing",
                    "stage": OrderListModel.Processing,
                    "label": "Accept",
                    "enabled": true,
                    "color": "#3CD441",
                    "sends": [["updateOrder", fake.keyOf("17"), "accept"]],
                    "dialog": false
                }, {
                    "tag": "a word the station does not know",
                    "stage": OrderListModel.Other,
                    "label": "Accept",
                    "enabled": true,
                    "color": "#3CD441",
                    "sends": [["updateOrder", fake.keyOf("17"), "accept"]],
                    "dialog": false
                }];
        }

        function test_stage(data) {
            const card = makeCard({
                    "stage": data.stage,
                    "statusLabel": data.statusLabel ?? ""
                });
            const button = findChild(card, "actionButton");
            compare(findChild(card, "actionLabel").text, data.label);
            verify(Qt.colorEqual(button.color, data.color), "button colour " + button.color);
            compare(button.enabled, data.enabled);
            mouseClick(button);
            if (data.dialog)
                tryVerify(() => timeDialog() !== null);
            else
                wait(0);
            compare(timeDialog() !== null, data.dialog);
            compare(fake.calls, data.sends);
        }

        function test_busyCardTakesNoSecondAccept() {
            const card = makeCard();
            const button = findChild(card, "actionButton");
            mouseClick(button);
            verify(spinnerShown(card));
            verify(!findChild(card, "actionLabel").visible);

            // While the update runs, a tap on the button is a tap on the card.
            mouseClick(button);
            compare(fake.calls, [["updateOrder", fake.keyOf("17"), "accept"], ["selectOrder", fake.keyOf("17")]]);
            fake.answerAll();
            verify(!spinnerShown(card));
            verify(findChild(card, "actionLabel").visible);
            mouseClick(button);
            compare(fake.calls.length, 3);
            compare(fake.calls[2], ["updateOrder", fake.keyOf("17"), "accept"]);
        }

        // The spinner was ten faint dots in the button's own dark grey: a busy card looked empty.
        function test_busySpinnerStandsOutOnTheButton() {
            const card = makeCard();
            const button = findChild(card, "actionButton");
            mouseClick(button);
            const spinner = findChild(card, "actionSpinner");
            verify(spinner.visible && spinner.running);
            verify(probe.contrast(spinner.color, button.color) >= 3, "spinner " + spinner.color + " on " + button.color);
            waitForRendering(card);
            const seen = probe.count(grabImage(button), spinner.color, 0.12);
            verify(seen > 40, seen + " pixels of the spinner's colour");
            fake.answerAll();
        }

        // Below the card its shadow is darkest at the edge and gone 16 further down; its outer
        // corners are round.
        function test_shadowFallsBelowTheCard() {
            const card = makeCard({
                    "x": 40,
                    "y": 40
                });
            waitForRendering(card);
            const picture = grabImage(root);
            const bottom = card.y + card.height;
            const page = picture.pixel(card.x + card.width / 2, bottom + 20);
            const edge = picture.pixel(card.x + card.width / 2, bottom + 3);
            const faint = picture.pixel(card.x + card.width / 2, bottom + 13);
            verify(edge.r < faint.r && faint.r < page.r, "shadow " + edge + " then " + faint + " on " + page);
            verify(Qt.colorEqual(picture.pixel(card.x - 9, bottom + 14), page), "outer corner " + picture.pixel(card.x - 9, bottom + 14));
            verify(picture.pixel(card.x - 5, bottom).r < page.r, "shadow beside the card");
        }

        function test_longNameLeavesTheTelephoneVisible() {
            const card = makeCard({
                    "customerName": "Maximilian Alexander Fotheringham-Worthington-Smythe of the Old Mill House",
                    "customerTel": "07700 900123"
                });
            const name = findChild(card, "customerName");
            const tel = findChild(card, "customerTel");
            waitForItemPolished(findChild(card, "customerLine"));
            verify(name.truncated);
            verify(!tel.truncated);
            verify(tel.width >= Math.floor(tel.implicitWidth), tel.width + " of " + tel.implicitWidth);
            // The number ends inside the card, left of the due-time box.
            const telRight = tel.mapToItem(card, tel.width, 0).x;
            const due = findChild(card, "dueTime").parent;
            verify(telRight <= due.mapToItem(card, 0, 0).x, "telephone ends at " + telRight);
            verify(name.mapToItem(card, name.width, 0).x <= tel.mapToItem(card, 0, 0).x + 0.5);
            // A name that fits is shown whole.
            const shortName = findChild(makeCard({
                        "customerName": "Sam Okafor"
                    }), "customerName");
            verify(!shortName.truncated);
        }

        function test_clickOnCardSelects() {
            const card = makeCard();
            mouseClick(card, 300, 30);
            compare(fake.calls, [["selectOrder", fake.keyOf("17")]]);
        }

        function test_highlight_data() {
            return [{
                    "tag": "selected",
                    "orderId": "17",
                    "selected": "17",
                    "border": "green"
                }, {
                    "tag": "another selected",
                    "orderId": "17",
                    "selected": "18",
                    "border": "white"
                }, {
                    "tag": "the same id at another server selected",
                    "orderId": "17",
                    "selected": "17",
                    "server": "https://b.example",
                    "border": "white"
                }, {
                    "tag": "none selected",
                    "orderId": "",
                    "selected": "",
                    "border": "white"
                }];
        }

        function test_highlight(data) {
            fake.selectedOrderId = data.selected;
            if (data.server)
                fake.selectedOrderKey = fake.keyOf(data.selected, data.server);
            const card = makeCard({
                    "orderId": data.orderId,
                    "orderKey": fake.keyOf(data.orderId)
                });
            verify(Qt.colorEqual(findChild(card, "card").border.color, data.border));
        }

        function test_missingFieldsShowEmpty() {
            const card = makeCard({
                    "placedTime": "",
                    "dueTime": "",
                    "summaryLine": " £ ",
                    "customerName": "",
                    "customerTel": ""
                });
            compare(findChild(card, "placedTime").text, "");
            compare(findChild(card, "dueTime").text, "Due : ");
            compare(findChild(card, "actionLabel").text, "Accept");
        }

        function test_keys_data() {
            return [{
                    "tag": "Space on the button",
                    "onButton": true,
                    "key": Qt.Key_Space,
                    "sends": [["updateOrder", fake.keyOf("17"), "accept"]]
                }, {
                    "tag": "Enter on the button",
                    "onButton": true,
                    "key": Qt.Key_Return,
                    "sends": [["updateOrder", fake.keyOf("17"), "accept"]]
                }, {
                    "tag": "Space on the card",
                    "onButton": false,
                    "key": Qt.Key_Space,
                    "sends": [["selectOrder", fake.keyOf("17")]]
                }, {
                    "tag": "Enter on the card",
                    "onButton": false,
                    "key": Qt.Key_Enter,
                    "sends": [["selectOrder", fake.keyOf("17")]]
                }];
        }

        // Enter or Space presses what has the keyboard focus, and a ring shows where that is.
        function test_keys(data) {
            const card = makeCard();
            const target = data.onButton ? findChild(card, "actionButton") : card;
            if (data.onButton)
                card.focusAction();
            else
                card.forceActiveFocus();
            verify(target.activeFocus);
            const cardRing = findChild(findChild(card, "card"), "focusRing");
            const buttonRing = findChild(findChild(card, "actionButton").background, "focusRing");
            compare(cardRing.visible, !data.onButton);
            compare(buttonRing.visible, data.onButton);
            keyClick(data.key);
            compare(fake.calls, data.sends);
            fake.answerAll();
        }

        // The one key of the selected order's action is told where the action is.
        function test_tooltipTellsTheShortcut_data() {
            return [{
                    "tag": "accept",
                    "stage": OrderListModel.Processing,
                    "tip": "Accept (A for the selected order)"
                }, {
                    "tag": "progress",
                    "stage": OrderListModel.Accepted,
                    "tip": "Progress (R for the selected order)"
                }];
        }

        function test_tooltipTellsTheShortcut(data) {
            const card = makeCard({
                    "stage": data.stage
                });
            const button = findChild(card, "actionButton");
            mouseMove(button, 20, 10);
            tryVerify(() => button.ToolTip.toolTip.visible);
            compare(button.ToolTip.text, data.tip);
            mouseMove(root, 5, root.height - 5);
        }

        // The spans could be picked by the pointer only.
        function test_timeDialogByKeyboard() {
            const card = makeCard({
                    "stage": OrderListModel.Accepted
                });
            card.focusAction();
            keyClick(Qt.Key_Space);
            tryVerify(() => timeDialog() !== null && timeDialog().opened);
            const focused = () => root.Window.activeFocusItem.Accessible.name;
            // The spans have the focus: the arrows pick at once, and the picked row has the focus.
            compare(focused(), "15 minutes");
            for (const key of [Qt.Key_Down, Qt.Key_Down, Qt.Key_Up, Qt.Key_Down])
                keyClick(key);
            compare(focused(), "45 minutes");
            const seen = [];
            for (let i = 0; i < 4; ++i) {
                keyClick(Qt.Key_Tab);
                seen.push(focused());
            }
            compare(seen, ["Ready for delivery", "Update time", "Close", "45 minutes"]);
            keyClick(Qt.Key_Backtab, Qt.ShiftModifier);
            keyClick(Qt.Key_Backtab, Qt.ShiftModifier);
            compare(focused(), "Update time");
            keyClick(Qt.Key_Return);
            tryVerify(() => timeDialog() === null);
            // The third span, 45 minutes.
            compare(fake.calls, [["postponeOrder", fake.keyOf("17"), 2700]]);
        }

        function test_timeDialogClosedSendsNothing_data() {
            return [{
                    "tag": "cross"
                }, {
                    "tag": "click outside"
                }, {
                    "tag": "escape"
                }];
        }

        function test_timeDialogClosedSendsNothing(data) {
            const card = makeCard({
                    "stage": OrderListModel.Accepted
                });
            const dialog = openTimeDialog(card);
            mouseClick(spanRow(dialog, "45 minutes"));
            if (data.tag === "cross")
                mouseClick(findChild(dialog, "closeButton"));
            else if (data.tag === "escape")
                keyClick(Qt.Key_Escape);
            else
                mouseClick(root, 5, root.height - 5);
            tryVerify(() => timeDialog() === null);
            compare(fake.calls, []);
        }

        // The dialog names the order, and each span the time it sets beside the one it replaces.
        function test_timeDialogTellsWhatEachSpanSets_data() {
            return [{
                    "tag": "due long ago: every span sets a later time",
                    "due": "2024-03-01 19:30:00",
                    "told": ", was 7:30 PM",
                    "earlier": false
                }, {
                    "tag": "due in years: every span moves it earlier",
                    "due": "2099-03-01 19:30:00",
                    "told": ", earlier than 7:30 PM",
                    "earlier": true
                }];
        }

        function test_timeDialogTellsWhatEachSpanSets(data) {
            fake.addOrder("17", "accepted", "Delivery", {
                    "order_for_time": data.due
                });
            const card = makeCard({
                    "stage": OrderListModel.Accepted
                });
            const dialog = openTimeDialog(card);
            compare(findChild(dialog, "whichOrder").text, "Order #17 · a.example, Ann Lee");
            for (const label of ["15 minutes", "45 minutes"]) {
                const effect = findChild(spanRow(dialog, label), "effect");
                verify(effect.visible, label);
                verify(effect.text.startsWith("ready at ") && effect.text.endsWith(data.told), effect.text);
                compare(effect.font.bold, data.earlier);
            }
        }

        function test_readyButton_data() {
            return [{
                    "tag": "Delivery",
                    "kind": "Delivery",
                    "label": "Ready for delivery"
                }, {
                    "tag": "delivery",
                    "kind": "delivery",
                    "label": "Ready for collection"
                }, {
                    "tag": "Collection",
                    "kind": "Collection",
                    "label": "Ready for collection"
                }, {
                    "tag": "missing",
                    "kind": "",
                    "label": "Ready for collection"
                }];
        }

        function test_readyButton(data) {
            const card = makeCard({
                    "stage": OrderListModel.Accepted,
                    "deliveryCollection": data.kind
                });
            const dialog = openTimeDialog(card);
            const ready = findChild(dialog, "readyButton");
            compare(ready.text, data.label);
            mouseClick(ready);
            tryVerify(() => timeDialog() === null);
            compare(fake.calls, [["updateOrder", fake.keyOf("17"), "complete"]]);
            verify(!spinnerShown(card));
        }

        function test_updateTime_data() {
            return [{
                    "tag": "no span picked",
                    "picks": [],
                    "seconds": 900
                }, {
                    "tag": "45 minutes",
                    "picks": ["45 minutes"],
                    "seconds": 2700
                }, {
                    "tag": "2 hour, picked twice",
                    "picks": ["2 hour", "2 hour"],
                    "seconds": 7200
                }, {
                    "tag": "changed mind",
                    "picks": ["2 hour", "1 hour 15 minutes"],
                    "seconds": 4500
                }];
        }

        function test_updateTime(data) {
            const card = makeCard({
                    "stage": OrderListModel.Accepted
                });
            const dialog = openTimeDialog(card);
            const list = findChild(dialog, "spanList");
            for (const label of data.picks) {
                // The seven rows do not fit in the picker: the later ones are scrolled to.
                list.positionViewAtIndex(label === "2 hour" ? 6 : 3, ListView.Contain);
                const row = spanRow(dialog, label);
                verify(row, label);
                mouseClick(row);
            }
            mouseClick(findChild(dialog, "updateTimeButton"));
            tryVerify(() => timeDialog() === null);
            compare(fake.calls, [["postponeOrder", fake.keyOf("17"), data.seconds]]);
        }
    }
}
