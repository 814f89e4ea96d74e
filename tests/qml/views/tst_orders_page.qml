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
