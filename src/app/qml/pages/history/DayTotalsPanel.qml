pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Tarvo

// A day's totals: orders and their sum, paid and to pay, by payment method, by delivery or
// collection and by server, discounts, delivery charges, receipts, ended orders and the totals
// that could not be read; printed on the counter's printer or saved as a CSV file.
Rectangle {
    id: root

    required property var controller
    readonly property var totals: root.controller.dayTotals

    objectName: "dayTotals"
    radius: 10
    color: Theme.surface
    border.color: Theme.outline

    component FigureRow: Item {
        id: figure
        required property string label
        required property string value
        width: parent ? parent.width : 0
        height: Math.max(labelText.height, valueText.height)
        Label {
            id: labelText
            width: figure.width - valueText.width - 12
            wrapMode: Text.Wrap
            text: figure.label
        }
        Label {
            id: valueText
            anchors.right: parent.right
            text: figure.value
        }
    }

    component GroupList: Column {
        id: group
        required property string title
        required property var groups
        width: parent ? parent.width : 0
        topPadding: 6
        Label {
            font.bold: true
            text: group.title
        }
        Repeater {
            model: group.groups
            FigureRow {
                required property var modelData
                label: modelData.name + " (" + modelData.orders + ")"
                value: modelData.amount
            }
        }
    }

    ScrollView {
        anchors.fill: parent
        anchors.margins: 16
        contentWidth: availableWidth

        Column {
            width: parent.width
            spacing: 4

            Row {
                spacing: 8
                Button {
                    objectName: "previousDay"
                    text: "<"
                    Accessible.name: "Previous day"
                    onClicked: root.controller.previousDay()
                }
                Label {
                    objectName: "dayLabel"
                    anchors.verticalCenter: parent.verticalCenter
                    font.bold: true
                    font.pixelSize: 16
                    text: root.controller.dayLabel
                }
                Button {
                    objectName: "nextDay"
                    text: ">"
                    Accessible.name: "Next day"
                    onClicked: root.controller.nextDay()
                }
            }

            Label {
                objectName: "dayTotalsProblem"
                visible: root.controller.dayTotalsProblem !== ""
                width: parent.width
                wrapMode: Text.Wrap
                color: Theme.warningText
                text: root.controller.dayTotalsProblem
            }

            // Hidden while the day cannot be read: no figure is better than a zero that is not true.
            Column {
                objectName: "dayFigures"
                visible: root.controller.dayTotalsProblem === ""
                width: parent.width
                spacing: 4

                FigureRow {
                    label: "Orders (" + (root.totals.orders ?? 0) + ")"
                    value: root.totals.total ?? ""
                }
                FigureRow {
                    label: "Paid online"
                    value: root.totals.paid ?? ""
                }
                FigureRow {
                    label: "To pay (cash)"
                    value: root.totals.toPay ?? ""
                }
                GroupList {
                    title: "Payment method"
                    groups: root.totals.byPayment ?? []
                }
                GroupList {
                    title: "Delivery or collection"
                    groups: root.totals.byFulfilment ?? []
                }
                GroupList {
                    title: "Server"
                    groups: root.totals.byServer ?? []
                }
                Item {
                    width: 1
                    height: 6
                }
                FigureRow {
                    label: "Discounts"
                    value: root.totals.discounts ?? ""
                }
                FigureRow {
                    label: "Delivery charges"
                    value: root.totals.deliveryCharges ?? ""
                }
                FigureRow {
                    label: "Receipts printed"
                    value: String(root.totals.receipts ?? 0)
                }
                FigureRow {
                    label: "Reprints"
                    value: String(root.totals.reprints ?? 0)
                }
                FigureRow {
                    label: "Ended orders, not in the sums"
                    value: String(root.totals.ended ?? 0)
                }
                Label {
                    visible: (root.totals.unreadable ?? []).length > 0
                    topPadding: 6
                    font.bold: true
                    color: Theme.warningText
                    text: "Unreadable, not in the sums"
                }
                Repeater {
                    model: root.totals.unreadable ?? []
                    Label {
                        required property string modelData
                        width: parent.width
                        wrapMode: Text.Wrap
                        text: modelData
                    }
                }
            }

            Row {
                topPadding: 12
                spacing: 8
                Button {
                    objectName: "printDaySummary"
                    enabled: root.controller.dayTotalsProblem === ""
                    text: "Print day summary"
                    onClicked: root.controller.printDaySummary()
                }
                Button {
                    objectName: "exportDayCsv"
                    enabled: root.controller.dayTotalsProblem === ""
                    text: "Export CSV"
                    onClicked: root.controller.exportDayCsv()
                }
            }
        }
    }
}
