pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Tarvo

// The selected order in full: reprint button, times, customer and address, note, items and amounts.
// A field the order lacks shows empty; the rest still shows. The page gives the panel its width:
// 532 where the window allows, less on a small screen. Long customer and address lines wrap within
// it, and the items box gives up height before anything below it leaves the panel.
Item {
    id: root

    required property var controller
    readonly property var order: controller.selectedOrder
    readonly property real contentWidth: root.width - 2 * 16
    /// The items box never shrinks below about three lines.
    readonly property real minimumItemsHeight: 90

    objectName: "orderDetails"
    width: 500 + 2 * 16
    height: Math.max(Window.height * 0.92, 16 + top.height + root.minimumItemsHeight + bottom.height + 16)

    SoftShadow {
        anchors.fill: parent
        radius: 10
    }

    Rectangle {
        anchors.fill: parent
        radius: 10
        color: "white"
    }

    Column {
        id: top
        x: 16
        y: 16
        width: root.contentWidth

        Rectangle {
            objectName: "printButton"
            width: parent.width
            height: 35
            radius: 5
            color: "black"

            Label {
                anchors.centerIn: parent
                text: "Print"
                color: "white"
                font.pixelSize: 16
            }

            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: root.controller.printOrder(root.order.orderId ?? "")
            }
        }

        DetailsGap {}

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

            DetailsLine {
                objectName: "noteText"
                text: root.order.note ?? ""
                wrapMode: Text.Wrap
                maximumLineCount: 2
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
        height: Math.max(root.minimumItemsHeight, Math.min(250, root.height - 16 - top.height - bottom.height - 16))
        clip: true
        model: root.order.items ?? []
        ScrollBar.vertical: ScrollBar {
            policy: items.contentHeight > items.height ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
        }

        delegate: Item {
            id: item
            required property var modelData
            width: items.width
            height: itemLeft.implicitHeight + 4

            DetailsLine {
                id: itemLeft
                width: item.width - itemPrice.implicitWidth - 16
                text: item.modelData.left ?? ""
                elide: Text.ElideRight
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
            color: "red"
            font.weight: Font.DemiBold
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
