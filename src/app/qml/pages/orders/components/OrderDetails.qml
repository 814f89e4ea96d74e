pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Tarvo

// The selected order in full: reprint button, which order of which server, times, customer and
// address, the whole note, items with what the customer chose for them, and amounts. A field the
// order lacks shows empty; the rest still shows. The page gives the panel its width: less on a
// small screen, more on a wide one. Long lines wrap within it, and the items box gives up height
// before anything below it leaves the panel.
Item {
    id: root

    required property var controller
    readonly property var order: controller.selectedOrder
    /// "#1045 · orders.example"
    readonly property string whichOrder: "#" + (root.order.orderId ?? "") + ((root.order.serverLabel ?? "") === "" ? "" : " · " + root.order.serverLabel)
    /// The items box's height: 250 at most on a counter's usual screen, all the room below the
    /// top part on a wide one.
    readonly property real itemsMaximum: Window.width > 1280 ? Infinity : 250
    readonly property real contentWidth: root.width - 2 * 16
    /// The items box never shrinks below about three lines.
    readonly property real minimumItemsHeight: 90

    /// The least height that shows everything, the items box at its smallest.
    readonly property real neededHeight: 16 + top.height + root.minimumItemsHeight + bottom.height + 16

    objectName: "orderDetails"
    width: 500 + 2 * 16
    height: Math.max(Window.height * 0.92, root.neededHeight)

    // With several printers that can print the order, "Print" asks which. The question is made
    // the first time it is asked: most stations have one printer and never ask.
    property var reprintDialog: null

    Connections {
        target: root.controller
        function onReprintAsked(choice) {
            if (!root.reprintDialog) {
                root.reprintDialog = Qt.createComponent("../../../widgets/ReprintDialog.qml").createObject(root);
                root.reprintDialog.chosen.connect((orderKey, printers) => root.controller.printOrderOn(orderKey, printers));
            }
            root.reprintDialog.ask(choice);
        }
    }

    SoftShadow {
        anchors.fill: parent
        radius: 10
    }

    Rectangle {
        anchors.fill: parent
        radius: 10
        color: Theme.surface
    }

    Column {
        id: top
        x: 16
        y: 16
        width: root.contentWidth

        // A click leaves the keyboard focus where it was; Tab reaches the button.
        Button {
            id: printButton
            objectName: "printButton"
            width: parent.width
            height: 35
            focusPolicy: Qt.TabFocus
            hoverEnabled: true
            text: "Print"
            Accessible.name: "Print order " + root.whichOrder + " again"
            Accessible.description: "Shortcut P"
            ToolTip.visible: hovered
            ToolTip.delay: 600
            ToolTip.text: "Print again (P)"
            Keys.onReturnPressed: printButton.clicked()
            Keys.onEnterPressed: printButton.clicked()
            onClicked: root.controller.printOrder(root.order.orderKey ?? "")

            background: Rectangle {
                radius: 5
                color: printButton.down ? Theme.printButtonPressed : Theme.printButton

                FocusRing {
                    target: printButton
                }
            }

            contentItem: Label {
                text: printButton.text
                color: Theme.textOnDark
                font.pixelSize: 16
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
        }

        DetailsGap {}

        // Which order of which server: what a phone call about an order names.
        DetailsLine {
            objectName: "whichOrderLine"
            text: "Order " + root.whichOrder
            wrapMode: Text.WrapAtWordBoundaryOrAnywhere
            font.weight: Font.DemiBold
        }
        DetailsLine {
            objectName: "dateLine"
            text: root.order.dateLine ?? ""
            wrapMode: Text.Wrap
            font.weight: Font.DemiBold
        }
        DetailsLine {
            objectName: "placedLine"
            text: root.order.placedLine ?? ""
            font.weight: Font.DemiBold
        }
        DetailsLine {
            objectName: "dueLine"
            text: root.order.dueLine ?? ""
            font.weight: Font.DemiBold
        }
        // Its receipt failed to print, or went out unconfirmed: why, whole.
        DetailsLine {
            objectName: "printNoteLine"
            visible: text !== ""
            text: (root.order.printNote ?? "") === "" ? "" : "Receipt " + root.order.printNote
            wrapMode: Text.Wrap
            color: Theme.warningText
        }
        // Another station of the shop printed it: where the receipt is.
        DetailsLine {
            objectName: "printedElsewhereLine"
            visible: text !== ""
            text: root.order.printedElsewhere ?? ""
            wrapMode: Text.Wrap
        }

        DetailsGap {}
        DetailsDivider {}
        DetailsGap {}

        DetailsLine {
            objectName: "customerLine"
            text: root.order.customerLine ?? ""
            wrapMode: Text.WrapAtWordBoundaryOrAnywhere
        }
        Repeater {
            objectName: "addressLines"
            model: root.order.addressLines ?? []

            DetailsLine {
                required property string modelData
                text: modelData
                wrapMode: Text.WrapAtWordBoundaryOrAnywhere
            }
        }

        DetailsGap {}
        DetailsDivider {
            objectName: "noteDivider"
        }
        DetailsGap {}

        Column {
            objectName: "note"
            width: parent.width
            visible: (root.order.note ?? "") !== ""

            // Whole, however long: an allergy may stand on its last line.
            DetailsLine {
                objectName: "noteText"
                text: root.order.note ?? ""
                wrapMode: Text.WrapAtWordBoundaryOrAnywhere
            }
            DetailsGap {}
        }
    }

    ListView {
        id: items
        objectName: "items"
        x: 16
        y: top.y + top.height
        width: root.contentWidth
        height: Math.max(root.minimumItemsHeight, Math.min(root.itemsMaximum, root.height - 16 - top.height - bottom.height - 16))
        clip: true
        model: root.order.items ?? []
        ScrollBar.vertical: ScrollBar {
            policy: items.contentHeight > items.height ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
        }

        // The name wraps rather than ending in "…"; what the customer chose stands below it.
        delegate: Item {
            id: item
            required property var modelData
            readonly property var options: item.modelData.options ?? []
            width: items.width
            height: itemLeft.height + optionLines.height + 4

            DetailsLine {
                id: itemLeft
                objectName: "itemName"
                width: item.width - itemPrice.implicitWidth - 24
                text: item.modelData.left ?? ""
                wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                font.weight: Font.DemiBold
            }
            DetailsLine {
                id: itemPrice
                objectName: "itemPrice"
                x: item.width - implicitWidth - 12
                width: implicitWidth
                text: item.modelData.price ?? ""
                font.weight: Font.DemiBold
            }
            Column {
                id: optionLines
                objectName: "itemOptions"
                y: itemLeft.height
                x: 24
                width: itemLeft.width - 24

                Repeater {
                    model: item.options

                    DetailsLine {
                        required property string modelData
                        text: modelData
                        wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                        color: Theme.textSecondary
                        font.pixelSize: 16
                    }
                }
            }
        }
    }

    Column {
        id: bottom
        x: 16
        y: items.y + items.height
        width: root.contentWidth

        DetailsGap {}
        DetailsDivider {}
        DetailsGap {}

        DetailsLine {
            objectName: "summaryKind"
            text: root.order.deliveryCollection ?? ""
            color: Theme.emphasis
            font.weight: Font.DemiBold
        }
        AmountLine {
            objectName: "deliveryChargeLine"
            visible: amount !== ""
            label: "Delivery charge:"
            amount: root.order.deliveryCharge ?? ""
        }
        AmountLine {
            objectName: "discountLine"
            visible: amount !== ""
            label: "Discount:"
            amount: root.order.discount ?? ""
        }
        AmountLine {
            objectName: "totalLine"
            label: root.order.totalLabel ?? ""
            amount: root.order.total ?? ""
        }
    }
}
