pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Tarvo

// The selected order in full: reprint button, times, customer and address, note, items and amounts.
// A field the order lacks shows empty; the rest still shows.
Item {
    id: root

    required property var controller
    readonly property var order: controller.selectedOrder

    objectName: "orderDetails"
    width: 500 + 2 * 16
    height: Window.height * 0.92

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
        x: 16
        y: 16
        width: 500

        Rectangle {
            objectName: "printButton"
            width: 500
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
                onClicked: root.controller.printOrder(root.order.orderKey ?? "")
            }
        }

        DetailsGap {}

        DetailsLine {
            objectName: "dateLine"
            text: root.order.dateLine ?? ""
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
        }
        Repeater {
            objectName: "addressLines"
            model: root.order.addressLines ?? []

            DetailsLine {
                required property string modelData
                text: modelData
            }
        }

        DetailsGap {}
        DetailsDivider {
            objectName: "noteDivider"
        }
        DetailsGap {}

        Column {
            objectName: "note"
            visible: (root.order.note ?? "") !== ""

            DetailsLine {
                objectName: "noteText"
                text: root.order.note ?? ""
                wrapMode: Text.Wrap
                maximumLineCount: 2
            }
            DetailsGap {}
        }

        ListView {
            id: items
            objectName: "items"
            width: 500
            height: 250
            clip: true
            model: root.order.items ?? []
            ScrollBar.vertical: ScrollBar {
                policy: items.contentHeight > items.height ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
            }

            delegate: Item {
                id: item
                required property var modelData
                width: 500
                height: itemLeft.implicitHeight + 4

                DetailsLine {
                    id: itemLeft
                    width: 500 - itemPrice.implicitWidth - 16
                    text: item.modelData.left ?? ""
                    elide: Text.ElideRight
                    font.weight: Font.DemiBold
                }
                DetailsLine {
                    id: itemPrice
                    x: 500 - implicitWidth - 12
                    width: implicitWidth
                    text: item.modelData.price ?? ""
                    font.weight: Font.DemiBold
                }
            }
        }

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
