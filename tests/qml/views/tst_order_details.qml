import QtQuick
import QtTest
import Tarvo
import TarvoTest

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
                "orderKey": fake.keyOf("17"),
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
                "total": "£23.50"
            };
        }

        function show(changes) {
            const order = fullOrder();
            for (const key in changes)
                order[key] = changes[key];
            fake.reset();
            fake.selectedOrderId = "17";
            fake.selectedOrder = Orders.detailsView(order);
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
            compare(findChild(total, "amountValue").text, "£23.50");
        }

        Component {
            id: sameLayout
            TextEdit {
                textFormat: TextEdit.PlainText
                readOnly: true
                wrapMode: TextEdit.Wrap
            }
        }

        function test_mixedScriptsKeepTheirOrder_data() {
            return [{
                    "tag": "Arabic name beside a telephone",
                    "fields": {
                        "customer_name": "محمد عبد الله",
                        "customer_tel": "07700 900 333"
                    },
                    "line": "customerLine",
                    "leftToRight": ["07700", "900", "333"]
                }, {
                    "tag": "Hebrew address with a house number",
                    "fields": {
                        "delAdd": "רחוב הרצל 120<br>תל אביב"
                    },
                    "line": "address",
                    "leftToRight": ["120", "הרצל", "רחוב"]
                }, {
                    "tag": "Latin unchanged",
                    "fields": {
                        "customer_name": "Ann Lee",
                        "customer_tel": "07700 900 333"
                    },
                    "line": "customerLine",
                    "text": "Ann Lee - 07700 900 333",
                    "leftToRight": ["Ann", "07700", "900", "333"]
                }];
        }

        // Beside an Arabic name the telephone showed as "333 900 07700": each field keeps its own
        // order where the line shows it (the order a part starts at, left to right on the screen).
        function test_mixedScriptsKeepTheirOrder(data) {
            fake.reset();
            fake.addOrder("17", "processing", "Delivery", data.fields);
            fake.show(0);
            const details = createTemporaryObject(detailsComponent, root);
            const line = data.line === "address" ? findChild(details, "addressLines").itemAt(0) : findChild(details, data.line);
            waitForRendering(line);
            if (data.text !== undefined)
                compare(line.text, data.text);
            // A label tells no character's place: the same text in a text edit, laid out alike, does.
            const shown = createTemporaryObject(sameLayout, root, {
                    "text": line.text,
                    "font": line.font,
                    "width": line.width
                });
            const xs = data.leftToRight.map(part => {
                    const at = line.text.indexOf(part);
                    verify(at >= 0, part + " in " + line.text);
                    // Its middle, away from where runs of other directions meet.
                    return shown.positionToRectangle(at + Math.floor(part.length / 2)).x;
                });
            for (let i = 1; i < xs.length; ++i)
                verify(xs[i - 1] < xs[i], data.leftToRight[i - 1] + " at " + xs[i - 1] + ", " + data.leftToRight[i] + " at " + xs[i]);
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
            verify(!findChild(details, "noteText").truncated);
        }

        // The note stopped after two lines, options appeared nowhere, long names ended in "…" and
        // the delivery charge was never shown: everything the customer wrote is on the screen.
        function test_everythingTheCustomerWrote() {
            const note = "Please ring the doorbell twice\nand wait, the stairs are steep.\nLeave it by the blue door\nif nobody answers.\nAllergic to peanuts: no nuts at all!";
            fake.reset();
            fake.addOrder("17", "processing", "Delivery", {
                    "order_note": note,
                    "delivery_value": "2.50",
                    "items": "2 x Margherita Pizza - 19.00~no onions, extra hot<br>1 x The Extremely Large Mixed Grill Platter With Every Sauce We Have - 24.95~large<br>1 x Cola - 1.50"
                });
            fake.show(0);
            const details = createTemporaryObject(detailsComponent, root);
            const text = findChild(details, "noteText");
            compare(text.text, note);
            verify(text.lineCount >= 5, text.lineCount + " lines");
            verify(!text.truncated);
            verify(text.mapToItem(details, 0, text.height).y <= findChild(details, "items").y);

            const items = findChild(details, "items");
            compare(items.count, 3);
            const options = row => {
                const column = findChild(items.itemAtIndex(row), "itemOptions");
                const texts = [];
                for (let i = 0; i < column.children.length; ++i) {
                    if (column.children[i].text !== undefined)
                        texts.push(column.children[i].text);
                }
                return texts;
            };
            compare(options(0), ["no onions", "extra hot"]);
            compare(options(1), ["large"]);
            compare(options(2), []);
            // The options stand below their item's name, inside the item's own line.
            const first = items.itemAtIndex(0);
            verify(findChild(first, "itemOptions").y >= findChild(first, "itemName").height);
            const longName = findChild(items.itemAtIndex(1), "itemName");
            verify(longName.lineCount > 1, longName.lineCount + " lines");
            verify(!longName.truncated);
            compare(longName.text, "1 x  The Extremely Large Mixed Grill Platter With Every Sauce We Have");

            const charge = findChild(details, "deliveryChargeLine");
            verify(charge.visible);
            compare(findChild(charge, "amountLabel").text, "Delivery charge:");
            compare(findChild(charge, "amountValue").text, "£2.50");
        }

        function test_deliveryCharge_data() {
            return [{
                    "tag": "none sent",
                    "value": undefined,
                    "shown": ""
                }, {
                    "tag": "zero",
                    "value": "0.00",
                    "shown": ""
                }, {
                    "tag": "not a number",
                    "value": "free",
                    "shown": ""
                }, {
                    "tag": "3",
                    "value": " 3 ",
                    "shown": "£3.00"
                }];
        }

        function test_deliveryCharge(data) {
            fake.reset();
            fake.addOrder("17", "processing", "Delivery", data.value === undefined ? {} : {
                    "delivery_value": data.value
                });
            fake.show(0);
            const details = createTemporaryObject(detailsComponent, root);
            const charge = findChild(details, "deliveryChargeLine");
            compare(charge.visible, data.shown !== "");
            compare(findChild(charge, "amountValue").text, data.shown);
        }

        function test_summary_data() {
            return [{
                    "tag": "no discount",
                    "discount": "",
                    "label": "Total Paid :",
                    "total": "£23.50"
                }, {
                    "tag": "discount",
                    "discount": "£2.50",
                    "label": "Total to pay :",
                    "total": "£23.00"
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
            fake.selectedOrder = Orders.detailsView({
                "orderId": "9",
                "customerLine": "Bo - "
            });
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

        // With a shop register, the receipt may have come out at another station.
        function test_printedElsewhereSaysWhere() {
            verify(!findChild(show({}), "printedElsewhereLine").visible);
            const line = findChild(show({
                        "printedElsewhere": "Printed at Kitchen, 12:03"
                    }), "printedElsewhereLine");
            verify(line.visible);
            compare(line.text, "Printed at Kitchen, 12:03");
        }

        function test_printReprintsEveryTime() {
            const details = show({});
            const print = findChild(details, "printButton");
            mouseClick(print);
            mouseClick(print);
            compare(fake.calls, [["printOrder", fake.keyOf("17")], ["printOrder", fake.keyOf("17")]]);
        }

        // The controller's question opens the dialog: the operator's checks, not the defaults,
        // go back; a printer without items of the order cannot be checked.
        function test_reprintAsksWhichPrinters() {
            const details = show({});
            fake.reprintAsked({
                    "orderKey": fake.keyOf("17"),
                    "orderLabel": "Order 17",
                    "printers": [{
                            "name": "Counter",
                            "kind": "Customer receipt",
                            "checked": true,
                            "enabled": true,
                            "reason": ""
                        }, {
                            "name": "Kitchen",
                            "kind": "Kitchen ticket",
                            "checked": false,
                            "enabled": true,
                            "reason": ""
                        }, {
                            "name": "Bar",
                            "kind": "Kitchen ticket",
                            "checked": false,
                            "enabled": false,
                            "reason": "No items of this order"
                        }]
                });
            const dialog = findChild(details, "reprintDialog");
            tryVerify(() => dialog.opened);
            const counter = findChild(dialog.contentItem, "reprintPrinter_Counter");
            const kitchen = findChild(dialog.contentItem, "reprintPrinter_Kitchen");
            const bar = findChild(dialog.contentItem, "reprintPrinter_Bar");
            verify(counter.checked && !kitchen.checked && !bar.enabled);
            mouseClick(counter);
            mouseClick(kitchen);
            mouseClick(bar);
            mouseClick(findChild(dialog.footer, "reprintPrintButton"));
            compare(fake.calls, [["printOrderOn", fake.keyOf("17"), ["Kitchen"]]]);
            tryVerify(() => !dialog.visible);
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
