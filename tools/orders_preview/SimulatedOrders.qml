import QtQuick

// An order controller's visible state on a busy evening: five orders, the newest selected.
QtObject {
    id: root

    property ListModel orders: ListModel {
        ListElement {
            orderId: "1045"
            orderStatus: "processing"
            placedTime: "7:02 PM"
            dueTime: "7:45 PM"
            deliveryCollection: "Delivery"
            summaryLine: "Delivery £23.50 Card"
            customerLine: "Zoë Hart - 07700 900123"
            customerName: "Zoë Hart"
            customerTel: "07700 900123"
        }
        ListElement {
            orderId: "1044"
            orderStatus: "accepted"
            placedTime: "6:51 PM"
            dueTime: "7:20 PM"
            deliveryCollection: "Collection"
            summaryLine: "Collection £12.00 Cash"
            customerLine: "Sam Okafor - 07700 900456"
            customerName: "Sam Okafor"
            customerTel: "07700 900456"
        }
        ListElement {
            orderId: "1043"
            orderStatus: "accepted"
            placedTime: "6:40 PM"
            dueTime: "7:25 PM"
            deliveryCollection: "Delivery"
            summaryLine: "Delivery £31.75 Card"
            customerLine: "Priya Shah - 07700 900789"
            customerName: "Priya Shah"
            customerTel: "07700 900789"
        }
        ListElement {
            orderId: "1042"
            orderStatus: "completed"
            placedTime: "6:12 PM"
            dueTime: "6:45 PM"
            deliveryCollection: "Collection"
            summaryLine: "Collection £8.40 Card"
            customerLine: "Tom Byrne - 07700 900321"
            customerName: "Tom Byrne"
            customerTel: "07700 900321"
        }
        ListElement {
            orderId: "1041"
            orderStatus: "completed"
            placedTime: "5:58 PM"
            dueTime: "6:40 PM"
            deliveryCollection: "Delivery"
            summaryLine: "Delivery £19.90 Cash"
            customerLine: "Ana Costa - 07700 900654"
            customerName: "Ana Costa"
            customerTel: "07700 900654"
        }
    }
    property string selectedOrderId: "1045"
    readonly property bool hasSelectedOrder: true
    property var selectedOrder: ({
            "orderId": "1045",
            "dateLine": "Fri 1st Mar, Delivery",
            "placedLine": "Placed: 7:02 PM",
            "dueLine": "Due: 7:45 PM",
            "customerLine": "Zoë Hart - 07700 900123",
            "addressLines": ["Flat 2", "14 Mill Lane", "Leeds LS1 4AB"],
            "note": "Please ring the bell twice, the knocker is broken.",
            "items": [
                { "left": "2 x Cheese Burger", "price": "£11.00" },
                { "left": "1 x Large Fries", "price": "£3.50" },
                { "left": "     Extra Mayo", "price": "" },
                { "left": "2 x Cola 330ml", "price": "£3.00" },
                { "left": "1 x Chocolate Brownie", "price": "£4.50" }
            ],
            "deliveryCollection": "Delivery",
            "discount": "£1.5",
            "totalLabel": "Total Paid :",
            "total": "£23.5"
        })

    function selectOrder(orderId) {
        selectedOrderId = orderId;
    }
    function updateOrder(orderId, action) {
        return { "then": function (callback) {} };
    }
    function postponeOrder(orderId, seconds) {
        return { "then": function (callback) {} };
    }
    function printOrder(orderId) {}
    function refreshToken() {}
}
