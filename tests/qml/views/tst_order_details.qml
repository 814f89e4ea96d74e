import QtQuick
import QtTest
import Tarvo

Item {
    id: root

    width: 700
    height: 900

    TestCase {
        id: testCase

        name: "OrderDetails"
        when: windowShown

        FakeOrderController {
            id: fake
        }

        Component {
            id: detailsComponent
            OrderDetails {
                controller: fake
            }
        }

        function fullOrder() {
            return {
                "orderId": "17",
                "dateLine": "Fri 1st Mar, Delivery",
                "placedLine": "Placed: 2:05 PM",
                "dueLine": "Due: 7:30 PM",
                "customerLine": "Ann Lee - 07700 900123",
                "addressLines": ["1 High Street", "", "AB1 2CD"],
                "note": "",
                "items": [{
                        "left": "2 x Burger",
                        "price": "£11.00"
                    }, {
                        "left": "      Sauce",
                        "price": ""
                    }],
                "deliveryCollection": "Delivery",
                "discount": "",
                "totalLabel": "Total Paid :",
                "total": "£23.5"
            };
        }

        function show(changes) {
            const order = fullOrder();
            for (const key in changes)
                order[key] = changes[key];
            fake.reset();
            fake.selectedOrderId = "17";
            fake.selectedOrder = order;
            return createTemporaryObject(detailsComponent, root);
        }

        function lineTexts(details) {
            return ["dateLine", "placedLine", "dueLine", "customerLine"].map(name => findChild(details, name).text);
        }

        function test_linesOfAFullOrder() {
            const details = show({});
            compare(lineTexts(details), ["Fri 1st Mar, Delivery", "Placed: 2:05 PM", "Due: 7:30 PM", "Ann Lee - 07700 900123"]);
            compare(findChild(details, "addressLines").count, 3);
            compare(findChild(details, "items").count, 2);
            compare(findChild(details, "summaryKind").text, "Delivery");
            const total = findChild(details, "totalLine");
            compare(findChild(total, "amountLabel").text, "Total Paid :");
            compare(findChild(total, "amountValue").text, "£23.5");
        }

        function test_note_data() {
            return [{
                    "tag": "none",
                    "note": "",
                    "shown": false
                }, {
                    "tag": "short",
                    "note": "No onions please",
                    "shown": true
                }, {
                    "tag": "long",
                    "note": "Ring twice. ".repeat(40),
                    "shown": true
                }];
        }

        function test_note(data) {
            const details = show({
                    "note": data.note
                });
            const note = findChild(details, "note");
            compare(note.visible, data.shown);
            // Without a note the items follow the divider's gap directly.
            const gapEnd = findChild(details, "noteDivider").mapToItem(details, 0, 0).y + 1 + 10;
            const items = findChild(details, "items");
            compare(items.y, data.shown ? gapEnd + note.height : gapEnd);
            const text = findChild(details, "noteText");
            verify(text.lineCount <= 2);
            compare(text.truncated, data.note.length > 200);
        }

        function test_summary_data() {
            return [{
                    "tag": "no discount",
                    "discount": "",
                    "label": "Total Paid :",
                    "total": "£23.5"
                }, {
                    "tag": "discount",
                    "discount": "£2.5",
                    "label": "Total to pay :",
                    "total": "£23.0"
                }];
        }

        function test_summary(data) {
            const details = show({
                    "discount": data.discount,
                    "totalLabel": data.label,
                    "total": data.total
                });
            const discount = findChild(details, "discountLine");
            compare(discount.visible, data.discount !== "");
            compare(findChild(discount, "amountLabel").text, "Discount:");
            compare(findChild(discount, "amountValue").text, data.discount);
            const total = findChild(details, "totalLine");
            compare(findChild(total, "amountLabel").text, data.label);
            compare(findChild(total, "amountValue").text, data.total);
        }

        function test_orderLackingFieldsStillShows() {
            fake.reset();
            fake.selectedOrderId = "9";
            fake.selectedOrder = {
                "orderId": "9",
                "customerLine": "Bo - "
            };
            const details = createTemporaryObject(detailsComponent, root);
            compare(lineTexts(details), ["", "", "", "Bo - "]);
            compare(findChild(details, "items").count, 0);
            verify(!findChild(details, "discountLine").visible);
            compare(findChild(findChild(details, "totalLine"), "amountValue").text, "");
        }

        // A long name ran out of the panel and off the window.
        function test_longCustomerAndAddressLinesWrapInsideThePanel() {
            const details = show({
                    "customerLine": "Maximilian Alexander Fotheringham-Worthington of the Old Mill House - 07700 900123",
                    "addressLines": ["Flat 2", "TheVeryLongBuildingNameWithoutAnySpacesAtAllThatGoesOnAndOnForever", "Leeds"]
                });
            const customer = findChild(details, "customerLine");
            const address = findChild(details, "addressLines").itemAt(1);
            for (const line of [customer, address]) {
                verify(line.lineCount > 1, line.text);
                verify(line.contentWidth <= line.width, line.contentWidth + " in " + line.width);
                verify(line.mapToItem(details, line.width, 0).x <= details.width - 16);
            }
            verify(customer.text.endsWith("07700 900123"));
            // What follows moves down, inside the panel.
            const total = findChild(details, "totalLine");
            verify(total.mapToItem(details, 0, total.height).y <= details.height);
        }

        function test_printReprintsEveryTime() {
            const details = show({});
            const print = findChild(details, "printButton");
            mouseClick(print);
            mouseClick(print);
            compare(fake.calls, [["printOrder", "17"], ["printOrder", "17"]]);
        }

        function test_manyItemsScrollInsideTheirBox() {
            const many = [];
            for (let i = 0; i < 30; ++i)
                many.push({
                        "left": "1 x Item " + i,
                        "price": "£1.00"
                    });
            const details = show({
                    "items": many
                });
            const items = findChild(details, "items");
            const summaryY = findChild(details, "totalLine").y;
            compare(items.height, 250);
            verify(items.contentHeight > items.height);
            items.positionViewAtEnd();
            verify(items.contentY > 0);
            compare(findChild(details, "totalLine").y, summaryY);
        }
    }
}
