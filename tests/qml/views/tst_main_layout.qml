import QtQuick
import QtTest
import Tarvo

Item {
    id: root

    width: 1000
    height: 400

    TestCase {
        id: testCase

        name: "MainLayout"
        when: windowShown

        FakeOrderController {
            id: fake
        }

        Component {
            id: layoutComponent
            MainLayout {
                width: root.width
                height: root.height
                orderController: fake
            }
        }

        function init() {
            fake.reset();
            LayoutController.navigateTo("Home");
        }

        function entry(layout, title) {
            return findChild(findChild(layout, "menuItem" + title), "menuItemBox");
        }

        function test_startsOnOrdersAndSwitchesPages() {
            const layout = createTemporaryObject(layoutComponent, root);
            const loader = findChild(layout, "pageLoader");
            verify(findChild(loader.item, "waitingForOrder"));
            mouseClick(entry(layout, "Settings"));
            compare(loader.item.objectName, "settingsPage");
            const settings = loader.item;
            // Asking for the page already shown redraws nothing.
            mouseClick(entry(layout, "Settings"));
            verify(loader.item === settings);
            mouseClick(entry(layout, "History"));
            compare(loader.item.objectName, "historyPage");
            verify(findChild(loader.item, "historySearch"));
            mouseClick(entry(layout, "Home"));
            verify(findChild(loader.item, "waitingForOrder"));
        }

        // Each entry shows its own icon, which turns orange under the pointer.
        function test_hoverHighlightsOnlyWhileThePointerIsThere() {
            const layout = createTemporaryObject(layoutComponent, root);
            for (const [title, file] of [["Home", "HomeIcon.qml"], ["History", "HistoryIcon.qml"], ["Settings", "SettingsIcon.qml"]]) {
                const loader = findChild(entry(layout, title), "menuItemIcon");
                verify(String(loader.source).endsWith("/icons/" + file), title + ": " + loader.source);
                verify(loader.item !== null, title);
            }
            const box = entry(layout, "Settings");
            const icon = findChild(box, "menuItemIcon").item;
            verify(Qt.colorEqual(box.color, "transparent"));
            verify(Qt.colorEqual(icon.color, Theme.sideBarIcon));
            mouseMove(box, box.width / 2, box.height / 2);
            tryVerify(() => Qt.colorEqual(box.color, "white"));
            verify(Qt.colorEqual(icon.color, Theme.primary));
            mouseMove(layout, 500, 300);
            tryVerify(() => Qt.colorEqual(box.color, "transparent"));
            verify(Qt.colorEqual(icon.color, Theme.sideBarIcon));
        }

        function focusedName() {
            const item = root.Window.activeFocusItem;
            return item ? item.Accessible.name : "nothing";
        }

        function card(id, status) {
            return "Order #" + id + " · a.example, Delivery £23.50 Card, Ann Lee, due 7:30 PM";
        }

        function action(label, id) {
            return label + ", order #" + id + " · a.example";
        }

        // Presses Tab (or Shift+Tab) `count` times and lists where the focus went.
        function tabThrough(count, backwards) {
            const seen = [];
            for (let i = 0; i < count; ++i) {
                if (backwards)
                    keyClick(Qt.Key_Backtab, Qt.ShiftModifier);
                else
                    keyClick(Qt.Key_Tab);
                seen.push(focusedName());
                const item = root.Window.activeFocusItem;
                if (item && item.objectName === "orderCard") {
                    // A card that takes the focus is scrolled into view, whole.
                    const list = findChild(root, "orderList");
                    const box = item.mapToItem(list, 0, 0);
                    verify(box.y >= -0.5 && box.y + item.height <= list.height + 0.5, seen[seen.length - 1] + " at " + box.y);
                }
            }
            return seen;
        }

        // Tab reached no card, no Accept or Print and not the side bar: Settings needed a mouse.
        function test_tabOrderReachesEveryAction() {
            fake.addOrder("19", "processing");
            fake.addOrder("18", "cancelled");
            fake.addOrder("17", "accepted");
            fake.show(0);
            const layout = createTemporaryObject(layoutComponent, root);
            tryCompare(findChild(layout, "orderList"), "count", 3);
            findChild(layout, "menuItemHome").forceActiveFocus();
            const order = ["History", "Settings", card("19"), action("Accept", "19"), card("18"), card("17"), action("Progress", "17"), "Print order #19 · a.example again", "Orders"];
            compare(tabThrough(order.length), order);
            const back = order.slice(0, -1).reverse().concat(["Orders"]);
            compare(tabThrough(back.length, true), back);
        }

        // The list made the cards of orders that arrived later after the others: Tab still walks
        // them top to bottom, scrolling each into view.
        function test_tabWalksCardsInListOrder() {
            for (let i = 0; i < 6; ++i)
                fake.addOrder(String(100 + i), "completed");
            fake.show(0);
            const layout = createTemporaryObject(layoutComponent, root);
            const list = findChild(layout, "orderList");
            tryCompare(list, "count", 6);
            fake.insertOrder(0, "200", "completed");
            fake.insertOrder(0, "201", "completed");
            tryCompare(list, "count", 8);
            // The new cards went in above the cards in view, which stayed put; the operator scrolls up.
            waitForItemPolished(list);
            list.positionViewAtBeginning();
            waitForItemPolished(list);
            findChild(layout, "menuItemSettings").forceActiveFocus();
            const ids = ["201", "200", "100", "101", "102", "103", "104", "105"];
            compare(tabThrough(ids.length + 1), ids.map(id => card(id)).concat(["Print order #100 · a.example again"]));
            compare(tabThrough(ids.length, true), ids.slice().reverse().map(id => card(id)));
        }

        function test_keyboardOpensTheSettings_data() {
            return [{
                    "tag": "Enter",
                    "key": Qt.Key_Return
                }, {
                    "tag": "Space",
                    "key": Qt.Key_Space
                }];
        }

        function test_keyboardOpensTheSettings(data) {
            const layout = createTemporaryObject(layoutComponent, root);
            const settings = findChild(layout, "menuItemSettings");
            settings.forceActiveFocus();
            verify(findChild(settings, "focusRing").visible);
            keyClick(data.key);
            compare(findChild(layout, "pageLoader").item.objectName, "settingsPage");
        }

        function test_lowWindowScrollsTheContentOnly() {
            fake.addOrder("17", "processing");
            fake.selectedOrderId = "17";
            const layout = createTemporaryObject(layoutComponent, root);
            const content = findChild(layout, "contentArea");
            verify(content.contentHeight > content.height);
            compare(content.x, 80);
            compare(content.width, root.width - 80);
        }
    }
}
