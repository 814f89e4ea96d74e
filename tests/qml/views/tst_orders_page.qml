import QtQuick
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
            fake.orders.clear();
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
            compare(list.height, root.height * 0.9);
            compare(cards(page)[0].height, list.width / 5);
        }
    }
}
