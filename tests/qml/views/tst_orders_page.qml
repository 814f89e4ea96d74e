import QtQuick
import QtQuick.Controls
import QtTest
import Tarvo

Item {
    id: root

    width: 1400
    height: 800

    TestCase {
        id: testCase

        name: "OrdersPage"
        when: windowShown

        FakeOrderController {
            id: fake
        }

        Component {
            id: pageComponent
            OrdersPage {
                controller: fake
            }
        }

        function init() {
            fake.reset();
        }

        // The card's spinner is made the first time it is busy, and hidden after.
        function spinnerShown(card) {
            const spinner = findChild(card, "actionSpinner");
            return spinner !== null && spinner.visible;
        }

        function cards(page) {
            const list = findChild(page, "orderList");
            const found = [];
            for (let i = 0; i < list.count; ++i)
                found.push(list.itemAtIndex(i));
            return found;
        }

        function test_waitingGivesWayToTheListWhenOrdersArrive() {
            const page = createTemporaryObject(pageComponent, root);
            const waiting = findChild(page, "waitingForOrder");
            const list = findChild(page, "orderList");
            verify(waiting.visible);
            verify(!list.parent.visible);
            verify(!findChild(page, "orderDetails").visible);

            // A fetch brings two orders and selects the first: list and details show without a click.
            fake.addOrder("18", "processing");
            fake.addOrder("17", "accepted");
            fake.selectedOrderId = "18";
            verify(!waiting.visible);
            verify(list.parent.visible);
            tryCompare(list, "count", 2);
            verify(findChild(page, "orderDetails").visible);
            fake.clearOrders();
            fake.selectedOrderId = "";
            verify(waiting.visible);
            verify(!findChild(page, "orderDetails").visible);
        }

        function test_clickingAnotherCardMovesTheHighlight() {
            fake.addOrder("18", "processing");
            fake.addOrder("17", "accepted");
            fake.selectedOrderId = "18";
            const page = createTemporaryObject(pageComponent, root);
            tryCompare(findChild(page, "orderList"), "count", 2);
            const first = cards(page)[0];
            const second = cards(page)[1];
            mouseClick(second, 300, 20);
            compare(fake.selectedOrderId, "17");
            verify(Qt.colorEqual(findChild(second, "card").border.color, "green"));
            verify(Qt.colorEqual(findChild(first, "card").border.color, "white"));
        }

        // Whole, not cut off at the list's top or bottom edge.
        function cardInView(list, row) {
            const card = list.itemAtIndex(row);
            return card !== null && card.y >= list.contentY - 0.5 && card.y + card.height <= list.contentY + list.height + 0.5;
        }

        function pageWithOrders(count) {
            for (let i = 0; i < count; ++i)
                fake.addOrder(String(100 + i), "accepted");
            fake.selectedOrderId = "100";
            const page = createTemporaryObject(pageComponent, root);
            const list = findChild(page, "orderList");
            tryCompare(list, "count", count);
            waitForItemPolished(list);
            return list;
        }

        function test_stationSelectionBringsTheCardIntoView_data() {
            return [{
                    "tag": "new order on top while scrolled to the end",
                    "scrollToEnd": true,
                    "newOrder": true,
                    "row": 0
                }, {
                    "tag": "an order far down while at the top",
                    "scrollToEnd": false,
                    "newOrder": false,
                    "row": 14
                }];
        }

        // A new order's card, the only place with "Accept", stayed out of sight while the alert sounded.
        function test_stationSelectionBringsTheCardIntoView(data) {
            const list = pageWithOrders(20);
            if (data.scrollToEnd) {
                list.positionViewAtEnd();
                waitForItemPolished(list);
            }
            if (data.newOrder)
                fake.insertOrder(0, "200", "processing");
            waitForItemPolished(list);
            verify(!cardInView(list, data.row));
            fake.selectedOrderId = data.newOrder ? "200" : String(100 + data.row);
            tryVerify(() => cardInView(list, data.row));
        }

        function test_operatorClickLeavesTheListWhereItIs() {
            const list = pageWithOrders(20);
            // The sixth card shows only its top half at the list's bottom edge.
            const step = list.width / 5 + 10;
            list.contentY = 5 * step + list.width / 10 - list.height;
            waitForItemPolished(list);
            const before = list.contentY;
            const card = list.itemAtIndex(5);
            verify(!cardInView(list, 5));
            mouseClick(card, 300, 5);
            compare(fake.selectedOrderId, "105");
            wait(50);
            compare(list.contentY, before);
        }

        function test_manyCardsScroll() {
            for (let i = 0; i < 20; ++i)
                fake.addOrder(String(100 + i), "processing");
            const page = createTemporaryObject(pageComponent, root);
            const list = findChild(page, "orderList");
            tryCompare(list, "count", 20);
            verify(list.contentHeight > list.height);
            // The list ends inside the window, so its last card in view is whole.
            const bottom = list.mapToItem(null, 0, list.height).y;
            verify(bottom <= root.height && bottom > root.height * 0.8, "list ends at " + bottom);
        }

        function test_statusWords_data() {
            const ended = (status, label) => ({
                    "tag": "«" + status + "»",
                    "status": status,
                    "label": label,
                    "color": "#9E9E9E",
                    "enabled": false
                });
            return [ended("cancelled", "Cancelled"), ended(" Cancelled ", "Cancelled"), ended("CANCELED", "Canceled"), ended("refunded", "Refunded"), ended("Failed", "Failed"), ended("rejected\t", "Rejected"), {
                    "tag": "«Completed»",
                    "status": "Completed",
                    "label": "Completed",
                    "color": "#0B8047",
                    "enabled": false
                }, {
                    "tag": "« accepted »",
                    "status": " accepted ",
                    "label": "Progress",
                    "color": "#17A2B8",
                    "enabled": true
                }, {
                    "tag": "«Processing»",
                    "status": "Processing",
                    "label": "Accept",
                    "color": "#3CD441",
                    "enabled": true
                }, {
                    "tag": "empty",
                    "status": "",
                    "label": "Accept",
                    "color": "#3CD441",
                    "enabled": true
                }];
        }

        // A cancelled order offered "Accept", and pressing it made it "accepted" again at its server.
        function test_statusWords(data) {
            fake.addOrder("17", data.status);
            fake.show(0);
            const page = createTemporaryObject(pageComponent, root);
            const list = findChild(page, "orderList");
            tryCompare(list, "count", 1);
            const card = list.itemAtIndex(0);
            const button = findChild(card, "actionButton");
            compare(findChild(card, "actionLabel").text, data.label);
            verify(Qt.colorEqual(button.color, data.color), "button colour " + button.color);
            compare(button.enabled, data.enabled);
            if (data.enabled)
                return;
            // A press on it, by the pointer, the keyboard or the shortcut, sends nothing.
            mouseClick(button);
            card.forceActiveFocus();
            keyClick(Qt.Key_Tab);
            verify(!button.activeFocus);
            keyClick(Qt.Key_A);
            keyClick(Qt.Key_R);
            wait(0);
            compare(fake.calls, [["selectOrder", fake.keyOf("17")]]);
            verify(timeDialog() === null);
        }

        function timeDialog() {
            return findChild(root.Overlay.overlay, "timeDialog");
        }

        function test_shortcutsActOnTheSelectedOrder_data() {
            return [{
                    "tag": "A accepts",
                    "status": "processing",
                    "key": Qt.Key_A,
                    "calls": [["updateOrder", fake.keyOf("18"), "accept"]]
                }, {
                    "tag": "P prints",
                    "status": "completed",
                    "key": Qt.Key_P,
                    "calls": [["printOrder", fake.keyOf("18")]]
                }, {
                    "tag": "R opens the time dialog",
                    "status": "accepted",
                    "key": Qt.Key_R,
                    "dialog": true,
                    "calls": []
                }, {
                    "tag": "A does nothing to an accepted order",
                    "status": "accepted",
                    "key": Qt.Key_A,
                    "calls": []
                }, {
                    "tag": "R does nothing to an order to accept",
                    "status": "processing",
                    "key": Qt.Key_R,
                    "calls": []
                }];
        }

        // The selected order is the second card; the first stays as it was.
        function test_shortcutsActOnTheSelectedOrder(data) {
            fake.addOrder("19", "processing");
            fake.addOrder("18", data.status);
            fake.show(1);
            const page = createTemporaryObject(pageComponent, root);
            const list = findChild(page, "orderList");
            tryCompare(list, "count", 2);
            keyClick(data.key);
            if (data.dialog) {
                tryVerify(() => timeDialog() !== null && timeDialog().opened);
                keyClick(Qt.Key_Escape);
                tryVerify(() => timeDialog() === null);
            } else {
                wait(0);
                verify(timeDialog() === null);
            }
            compare(fake.calls, data.calls);
            if (data.key === Qt.Key_A && data.calls.length > 0)
                verify(spinnerShown(list.itemAtIndex(1)), "the card shows the update under way");
            fake.answerAll();
        }

        function test_whichOrder_data() {
            return [{
                    "tag": "one server",
                    "servers": ["https://a.example"],
                    "url": "https://a.example",
                    "shown": "#1010 · a.example"
                }, {
                    "tag": "two hosts",
                    "servers": ["https://a.example", "https://b.example:8443/shop"],
                    "url": "https://b.example:8443/shop",
                    "shown": "#1010 · b.example"
                }, {
                    "tag": "one host, two ports",
                    "servers": ["https://a.example", "https://a.example:8443"],
                    "url": "https://a.example:8443",
                    "shown": "#1010 · a.example:8443"
                }, {
                    "tag": "one host, two paths",
                    "servers": ["https://a.example/north/", "https://a.example/south"],
                    "url": "https://a.example/north/",
                    "shown": "#1010 · a.example/north"
                }, {
                    "tag": "one server spelt two ways",
                    "servers": ["https://A.example:443/", "https://a.example"],
                    "url": "https://a.example",
                    "shown": "#1010 · a.example"
                }];
        }

        // With two servers nothing said which order a card was, or where it came from.
        function test_whichOrder(data) {
            fake.servers = data.servers;
            fake.addOrder("1010", "processing", "Delivery", {
                    "url": data.url
                });
            fake.show(0);
            const page = createTemporaryObject(pageComponent, root);
            const list = findChild(page, "orderList");
            tryCompare(list, "count", 1);
            compare(findChild(list.itemAtIndex(0), "whichOrder").text, data.shown);
            compare(findChild(page, "whichOrderLine").text, "Order " + data.shown);
        }
    }
}
