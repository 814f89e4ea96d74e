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
                orderStatus: "processing"
                placedTime: "2:05 PM"
                dueTime: "7:30 PM"
                deliveryCollection: "Delivery"
                summaryLine: "Delivery £23.50 Card"
                customerName: "Ann Lee"
                customerTel: "07700 900123"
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

        function test_status_data() {
            return [{
                    "tag": "accepted",
                    "status": "accepted",
                    "label": "Progress",
                    "color": "#17A2B8",
                    "sends": [],
                    "dialog": true
                }, {
                    "tag": "completed",
                    "status": "completed",
                    "label": "Completed",
                    "color": "#0B8047",
                    "sends": [["selectOrder", "17"]],
                    "dialog": false
                }, {
                    "tag": "processing",
                    "status": "processing",
                    "label": "Accept",
                    "color": "#3CD441",
                    "sends": [["updateOrder", "17", "accept"]],
                    "dialog": false
                }, {
                    "tag": "empty",
                    "status": "",
                    "label": "Accept",
                    "color": "#3CD441",
                    "sends": [["updateOrder", "17", "accept"]],
                    "dialog": false
                }, {
                    "tag": "Accepted in capitals",
                    "status": "Accepted",
                    "label": "Accept",
                    "color": "#3CD441",
                    "sends": [["updateOrder", "17", "accept"]],
                    "dialog": false
                }];
        }

        function test_status(data) {
            const card = makeCard({
                    "orderStatus": data.status
                });
            compare(findChild(card, "actionLabel").text, data.label);
            verify(Qt.colorEqual(findChild(card, "actionButton").color, data.color), "button colour " + findChild(card, "actionButton").color);
            mouseClick(findChild(card, "actionButton"));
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
            verify(findChild(card, "actionSpinner").visible);
            verify(!findChild(card, "actionLabel").visible);

            // While the update runs, a tap on the button is a tap on the card.
            mouseClick(button);
            compare(fake.calls, [["updateOrder", "17", "accept"], ["selectOrder", "17"]]);
            fake.answerAll();
            verify(!findChild(card, "actionSpinner").visible);
            verify(findChild(card, "actionLabel").visible);
            mouseClick(button);
            compare(fake.calls.length, 3);
            compare(fake.calls[2], ["updateOrder", "17", "accept"]);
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
            compare(fake.calls, [["selectOrder", "17"]]);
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
                    "tag": "none selected",
                    "orderId": "",
                    "selected": "",
                    "border": "white"
                }];
        }

        function test_highlight(data) {
            fake.selectedOrderId = data.selected;
            const card = makeCard({
                    "orderId": data.orderId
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
                    "orderStatus": "accepted"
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
                    "orderStatus": "accepted",
                    "deliveryCollection": data.kind
                });
            const dialog = openTimeDialog(card);
            const ready = findChild(dialog, "readyButton");
            compare(ready.text, data.label);
            mouseClick(ready);
            tryVerify(() => timeDialog() === null);
            compare(fake.calls, [["updateOrder", "17", "complete"]]);
            verify(!findChild(card, "actionSpinner").visible);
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
                    "orderStatus": "accepted"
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
            compare(fake.calls, [["postponeOrder", "17", data.seconds]]);
        }
    }
}
