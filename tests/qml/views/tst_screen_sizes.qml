import QtQuick
import QtTest
import Tarvo
import TarvoTest

// The main window at the screen sizes a counter has, with a busy order selected.
Item {
    id: root

    width: 1280
    height: 800

    TestCase {
        id: testCase

        name: "ScreenSizes"
        when: windowShown

        FakeOrderController {
            id: fake
        }

        // The cards' main text; its line height depends on the sans font the system has.
        FontMetrics {
            id: cardLine

            font.pixelSize: 16
        }

        Component {
            id: layoutComponent
            MainLayout {
                width: root.width
                height: root.height
                orderController: fake
            }
        }

        // A busy strip: three servers, one failing with a long reason, the printer, the alert and the shop.
        ListModel {
            id: busyStrip

            Component.onCompleted: {
                const at = new Date(2024, 2, 1, 18, 1);
                const row = (label, kind, status, more) => Object.assign({
                        "label": label,
                        "kind": kind,
                        "status": status,
                        "since": at,
                        "lastSeen": at,
                        "reason": "",
                        "name": "",
                        "waiting": 0,
                        "note": ""
                    }, more);
                append(row("north.example", Health.Server, Health.Ok));
                append(row("south.example:8443", Health.Server, Health.NoAnswer, {
                            "reason": "the server did not answer within 20 seconds"
                        }));
                append(row("south.example:9443", Health.Server, Health.LoginRefused));
                append(row("Printer", Health.Printer, Health.Failing, {
                            "reason": "the receipt folder cannot be written"
                        }));
                append(row("Alert", Health.Alert, Health.Ringing, {
                            "waiting": 2
                        }));
                append(row("Shop register", Health.Shop, Health.Ok, {
                            "name": "Kitchen"
                        }));
            }
        }

        Component {
            id: busyLayoutComponent
            MainLayout {
                width: root.width
                height: root.height
                orderController: fake
                healthModel: busyStrip
            }
        }

        function init() {
            fake.reset();
            LayoutController.navigateTo("Home");
        }

        function busyOrder() {
            const items = [];
            for (let i = 0; i < 12; ++i)
                items.push({
                        "left": (i + 1) + " x Family Pizza with extra toppings number " + i,
                        "price": "£14.50"
                    });
            return {
                "orderId": "100",
                "dateLine": "Wed 24th Dec, Collection",
                "placedLine": "Placed: 10:05 PM",
                "dueLine": "Due: 10:45 PM",
                "customerLine": "Maximilian Fotheringham-Worthington - 07700 900123",
                "addressLines": ["Flat 12, Aston Court", "144 Long Mill Lane", "Leeds LS1 4AB"],
                "note": "Please ring the bell twice, the knocker is broken and the dog barks.",
                "items": items,
                "deliveryCollection": "Collection",
                "discount": "£12.50",
                "totalLabel": "Total to pay :",
                "total": "£1,162.50"
            };
        }

        function resizeWindow(width, height) {
            root.width = width;
            root.height = height;
            root.Window.window.width = width;
            root.Window.window.height = height;
            tryCompare(root.Window.window, "width", width);
            tryCompare(root.Window.window, "height", height);
        }

        // Inside the window and right of the side bar: visible without scrolling.
        function verifyInWindow(item, what) {
            const box = item.mapToItem(null, 0, 0, item.width, item.height);
            verify(box.x >= 80 && box.x + box.width <= root.Window.window.width && box.y >= 0 && box.y + box.height <= root.Window.window.height, what + " at " + box.x + "," + box.y + " " + box.width + "x" + box.height);
        }

        function test_everyPartOfTheOrdersPageShows_data() {
            return [{
                    "tag": "900 x 700, scrolled sideways",
                    "width": 900,
                    "height": 700,
                    "fullWidth": false,
                    "scrolls": true
                }, {
                    "tag": "1024 x 768",
                    "width": 1024,
                    "height": 768,
                    "fullWidth": false
                }, {
                    "tag": "1024 x 768, three servers on the strip, new orders waiting",
                    "width": 1024,
                    "height": 768,
                    "fullWidth": false,
                    "busy": true
                }, {
                    "tag": "1280 x 800",
                    "width": 1280,
                    "height": 800,
                    "fullWidth": true
                }, {
                    "tag": "1366 x 768",
                    "width": 1366,
                    "height": 768,
                    "fullWidth": true
                }, {
                    "tag": "1920 x 1080",
                    "width": 1920,
                    "height": 1080,
                    "fullWidth": true
                }];
        }

        // At 1024 x 768 the prices, "Total Paid" and half of "Print" were off the window.
        function test_everyPartOfTheOrdersPageShows(data) {
            resizeWindow(data.width, data.height);
            for (let i = 0; i < 8; ++i)
                fake.addOrder(String(100 + i), "accepted");
            fake.selectedOrderId = "100";
            fake.selectedOrder = Orders.detailsView(busyOrder());
            if (data.busy) {
                fake.newOrderCount = 3;
                fake.newOrdersNotice = "3 new orders";
            }
            const layout = createTemporaryObject(data.busy ? busyLayoutComponent : layoutComponent, root);
            const details = findChild(layout, "orderDetails");
            tryVerify(() => details.visible);
            waitForRendering(layout);
            verify(data.fullWidth ? details.width >= 532 : details.width < 532, "details " + details.width + " wide");
            // Below about 960 wide the page is wider than the window: the operator scrolls to the panel.
            const area = findChild(layout, "contentArea");
            compare(area.contentWidth > area.width, data.scrolls === true, "content " + area.contentWidth + " in " + area.width);
            if (data.scrolls) {
                area.contentItem.contentX = area.contentWidth - area.width;
                waitForRendering(layout);
            }

            verifyInWindow(findChild(details, "printButton"), "Print");
            const total = findChild(details, "totalLine");
            verifyInWindow(findChild(total, "amountLabel"), "total label");
            verifyInWindow(findChild(total, "amountValue"), "total");
            verifyInWindow(findChild(findChild(details, "discountLine"), "amountValue"), "discount");
            const items = findChild(details, "items");
            verifyInWindow(items, "items");
            // An item's price stays whole at the far end of its line.
            const price = findChild(items.itemAtIndex(0), "itemPrice");
            verifyInWindow(price, "first price");
            verify(!price.truncated);
            verifyInWindow(findChild(details, "customerLine"), "customer");
            if (!data.scrolls)
                verifyInWindow(findChild(layout, "orderList"), "order list");
            // The strip keeps one line, and the notice covers no card.
            verify(findChild(layout, "healthStrip").height < 48, "strip " + findChild(layout, "healthStrip").height + " high");
            const notice = findChild(layout, "newOrdersNotice");
            if (notice.visible) {
                const list = findChild(layout, "orderList");
                verify(notice.mapToItem(null, 0, notice.height).y <= list.mapToItem(null, 0, 0).y, "notice over the list");
            }
        }

        function sizesAt(width, height) {
            resizeWindow(width, height);
            const layout = createTemporaryObject(layoutComponent, root);
            const details = findChild(layout, "orderDetails");
            tryVerify(() => details.visible);
            waitForRendering(layout);
            const list = findChild(layout, "orderList");
            const sizes = {
                "details": details.width,
                "items": findChild(details, "items").height,
                "card": list.itemAtIndex(0).height
            };
            // The printer settings panel's receipt preview.
            LayoutController.navigateTo("Settings");
            mouseClick(findChild(layout, "printerSettingsButton"));
            const preview = findChild(layout, "receiptPreview");
            tryVerify(() => preview !== null && preview.visible && preview.width > 0);
            sizes.preview = preview.width;
            LayoutController.navigateTo("Home");
            return sizes;
        }

        // At 1920 x 1080 the details panel stayed 532 wide with 490 blank beside it, and the
        // receipt preview was about 200 wide with 8 px text.
        function test_wideScreenGivesRoomToDetailsAndPreview() {
            for (let i = 0; i < 8; ++i)
                fake.addOrder(String(100 + i), "accepted");
            fake.selectedOrderId = "100";
            fake.selectedOrder = Orders.detailsView(busyOrder());
            const usual = sizesAt(1280, 800);
            const wide = sizesAt(1920, 1080);
            verify(wide.details >= usual.details + 300, "details " + usual.details + " then " + wide.details);
            verify(wide.items > usual.items, "items box " + usual.items + " then " + wide.items);
            verify(wide.preview >= 2 * usual.preview, "preview " + usual.preview + " then " + wide.preview);
            compare(wide.card, usual.card);
            // Only just taller than before a card told its order and server: about 125 px with a font
            // whose 16 px lines are 18.6 px high.
            verify(usual.card <= 6.8 * cardLine.height, "card " + usual.card + ", line " + cardLine.height);
        }
    }
}
