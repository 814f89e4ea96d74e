pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarvo

// The shift's record: the kept orders newest first under their days, found as the operator types
// a name, a telephone number, an address or an order number; beside them the chosen order's
// details with Print, or a day's totals with "Print day summary" and a CSV export.
Item {
    id: root

    property var controller: HistoryController
    /// 80 + 24 + 12: the side bar, the content area's inset, a margin on the right.
    readonly property real usable: Window.width - (80 + 24 + 12)
    readonly property real listWidth: Math.max(340, root.usable * 0.42)
    readonly property real panelWidth: Math.max(380, root.usable - root.listWidth - 24)

    objectName: "historyPage"
    implicitWidth: root.listWidth + 24 + root.panelWidth
    implicitHeight: Window.height - 48

    Connections {
        target: root.controller
        function onSelectedOrderChanged() {
            if (root.controller.hasSelectedOrder)
                tabs.currentIndex = 0;
        }
    }

    Column {
        id: left
        width: root.listWidth
        spacing: 8

        TextField {
            id: search
            objectName: "historySearch"
            width: parent.width
            placeholderText: "Search: name, telephone, address or order number"
            text: root.controller.query
            selectByMouse: true
            Accessible.name: "Search the order history"
            onTextEdited: root.controller.query = search.text
        }

        Label {
            objectName: "historyUnavailable"
            visible: !root.controller.available
            width: parent.width
            wrapMode: Text.Wrap
            color: Theme.warningText
            text: "The order history cannot be used just now. Orders and receipts go on; it is tried again."
        }

        Label {
            visible: list.count === 0
            width: parent.width
            wrapMode: Text.Wrap
            color: Theme.textMuted
            text: root.controller.query === "" ? "No order kept yet." : "No kept order matches the search."
        }

        ListView {
            id: list
            objectName: "historyList"
            width: parent.width
            height: root.implicitHeight - search.height - 16
            clip: true
            spacing: 6
            model: root.controller.orders
            section.property: "day"
            section.delegate: Label {
                required property string section
                width: ListView.view.width
                topPadding: 10
                bottomPadding: 4
                font.bold: true
                font.pixelSize: 16
                text: section
            }
            delegate: HistoryRow {
                width: ListView.view.width
                selected: orderKey === root.controller.selectedOrderKey
                onChosen: root.controller.selectOrder(orderKey)
            }
            ScrollBar.vertical: ScrollBar {}
        }
    }

    Column {
        x: left.width + 24
        width: root.panelWidth
        spacing: 8

        TabBar {
            id: tabs
            width: parent.width
            PageTab {
                objectName: "orderTab"
                text: "Order"
            }
            PageTab {
                objectName: "dayTotalsTab"
                text: "Day totals"
            }
        }

        StackLayout {
            width: parent.width
            height: root.implicitHeight - tabs.height - 8
            currentIndex: tabs.currentIndex

            Item {
                Label {
                    visible: !root.controller.hasSelectedOrder
                    text: "Choose an order on the left to see it here."
                    color: Theme.textMuted
                }

                // When and where its receipts were printed, above the order itself.
                Label {
                    id: receipts
                    objectName: "historyReceipts"
                    visible: root.controller.hasSelectedOrder
                    width: parent.width
                    wrapMode: Text.Wrap
                    color: Theme.textBody
                    text: root.controller.selectedReceipts.length === 0 ? "No receipt printed."
                        : root.controller.selectedReceipts.join("\n")
                }

                OrderDetails {
                    objectName: "historyDetails"
                    visible: root.controller.hasSelectedOrder
                    y: receipts.height + 8
                    width: parent.width
                    height: parent.height - y
                    controller: root.controller
                }
            }

            DayTotalsPanel {
                controller: root.controller
            }
        }
    }
}
