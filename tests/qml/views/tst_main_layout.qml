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
            mouseClick(entry(layout, "Home"));
            verify(findChild(loader.item, "waitingForOrder"));
        }

        function test_hoverHighlightsOnlyWhileThePointerIsThere() {
            const layout = createTemporaryObject(layoutComponent, root);
            const box = entry(layout, "Settings");
            verify(Qt.colorEqual(box.color, "transparent"));
            mouseMove(box, box.width / 2, box.height / 2);
            tryVerify(() => Qt.colorEqual(box.color, "white"));
            mouseMove(layout, 500, 300);
            tryVerify(() => Qt.colorEqual(box.color, "transparent"));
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
