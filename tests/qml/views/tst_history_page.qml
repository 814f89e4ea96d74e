import QtQuick
import QtTest
import Tarvo

Item {
    id: root

    width: 1280
    height: 800

    TestCase {
        name: "HistoryPage"
        when: windowShown

        FakeHistoryController {
            id: fake
        }



        Component {
            id: pageComponent
            HistoryPage {
                controller: fake
            }
        }

        function init() {
            fake.reset();
        }

        function test_searchFollowsTheTypingAndDaysHeadTheirOrders() {
            fake.addOrder("1018", "Fri 1st Mar 2024", "accepted");
            fake.addOrder("1017", "Fri 1st Mar 2024", "cancelled");
            fake.addOrder("990", "Thu 29th Feb 2024", "completed");
            const page = createTemporaryObject(pageComponent, root);
            const list = findChild(page, "historyList");
            tryCompare(list, "count", 3);
            const search = findChild(page, "historySearch");
            search.forceActiveFocus();
            keyClick(Qt.Key_A);
            keyClick(Qt.Key_N);
            compare(fake.query, "an");
            // Each day's orders stand under that day's heading.
            compare(list.itemAtIndex(0).ListView.section, "Fri 1st Mar 2024");
            compare(list.itemAtIndex(2).ListView.section, "Thu 29th Feb 2024");
        }

        function test_aClickedOrderShowsWithPrint() {
            fake.addOrder("1018", "Fri 1st Mar 2024", "accepted");
            const page = createTemporaryObject(pageComponent, root);
            const row = findChild(page, "historyRow1018");
            verify(row);
            mouseClick(row);
            const key = JSON.stringify(["https://a.example", "1018"]);
            compare(fake.calls, [["selectOrder", key]]);
            const details = findChild(page, "historyDetails");
            tryVerify(() => details.visible);
            mouseClick(findChild(details, "printButton"));
            compare(fake.calls[1], ["printOrder", key]);
            fake.selectedReceipts = ["Printed Fri 1st Mar 2024 6:05 PM, till-1"];
            compare(findChild(page, "historyReceipts").text, "Printed Fri 1st Mar 2024 6:05 PM, till-1");
        }

        function test_dayTotalsShowAndAct() {
            fake.dayTotals = {
                "orders": 3,
                "total": "£22.75",
                "paid": "£15.50",
                "toPay": "£7.25",
                "byPayment": [{ "name": "card", "orders": 2, "amount": "£15.50" }],
                "byFulfilment": [],
                "byServer": [],
                "discounts": "£1.50",
                "deliveryCharges": "£2.50",
                "receipts": 3,
                "reprints": 1,
                "ended": 2,
                "unreadable": ["4 · a.example order_total \"1,200.00\""]
            };
            const page = createTemporaryObject(pageComponent, root);
            mouseClick(findChild(page, "dayTotalsTab"));
            const panel = findChild(page, "dayTotals");
            tryVerify(() => panel.visible);
            compare(findChild(panel, "dayLabel").text, "Fri 1st Mar 2024");
            mouseClick(findChild(panel, "previousDay"));
            mouseClick(findChild(panel, "printDaySummary"));
            mouseClick(findChild(panel, "exportDayCsv"));
            compare(fake.calls, [["previousDay"], ["printDaySummary"], ["exportDayCsv"]]);
        }

        // A day that cannot be read shows why, in place of figures, and offers nothing to print or save.
        function test_unreadableDayShowsItsReason() {
            fake.dayTotalsProblem = "The figures of Fri 1st Mar 2024 cannot be read: the order history is locked.";
            const page = createTemporaryObject(pageComponent, root);
            mouseClick(findChild(page, "dayTotalsTab"));
            const panel = findChild(page, "dayTotals");
            tryVerify(() => panel.visible);
            const problem = findChild(panel, "dayTotalsProblem");
            verify(problem.visible);
            compare(problem.text, fake.dayTotalsProblem);
            verify(!findChild(panel, "dayFigures").visible);
            verify(!findChild(panel, "printDaySummary").enabled);
            verify(!findChild(panel, "exportDayCsv").enabled);
            fake.dayTotalsProblem = "";
            verify(!problem.visible);
            verify(findChild(panel, "dayFigures").visible);
            verify(findChild(panel, "exportDayCsv").enabled);
        }

        // The station's colour marks the tab whose page is shown, and only that one.
        function test_theOpenTabIsTheMarkedOne() {
            const page = createTemporaryObject(pageComponent, root);
            const orderTab = findChild(page, "orderTab");
            const totalsTab = findChild(page, "dayTotalsTab");
            const marked = tab => Qt.colorEqual(findChild(tab, "tabUnderline").color, Theme.primary) && tab.font.bold;
            verify(marked(orderTab));
            verify(!marked(totalsTab));
            mouseClick(totalsTab);
            tryVerify(() => findChild(page, "dayTotals").visible);
            tryVerify(() => marked(totalsTab));
            verify(!marked(orderTab));
        }

        function test_unusableHistoryIsSaid() {
            const page = createTemporaryObject(pageComponent, root);
            verify(!findChild(page, "historyUnavailable").visible);
            fake.available = false;
            verify(findChild(page, "historyUnavailable").visible);
        }
    }
}
