import QtQuick

// Stands in for the order controller: records every call, and lets a test decide when an update
// is answered.
QtObject {
    id: root

    property ListModel orders: ListModel {}
    property string selectedOrderId: ""
    readonly property bool hasSelectedOrder: selectedOrderId !== ""
    property var selectedOrder: ({})
    /// Every call, as [name, arguments...], in order.
    property var calls: []
    /// The callbacks that updates are waiting to run, oldest first.
    property var pending: []

    function reset() {
        orders.clear();
        selectedOrderId = "";
        selectedOrder = {};
        calls = [];
        pending = [];
    }

    function addOrder(id, status, deliveryCollection) {
        insertOrder(orders.count, id, status, deliveryCollection);
    }

    function insertOrder(row, id, status, deliveryCollection) {
        orders.insert(row, {
                "orderId": id,
                "orderStatus": status,
                "placedTime": "2:05 PM",
                "dueTime": "7:30 PM",
                "deliveryCollection": deliveryCollection ?? "Delivery",
                "summaryLine": (deliveryCollection ?? "Delivery") + " £23.50 Card",
                "customerLine": "Ann Lee - 07700 900123",
                "customerName": "Ann Lee",
                "customerTel": "07700 900123"
            });
    }

    function task() {
        return {
            "then": function (callback) {
                root.pending.push(callback);
            }
        };
    }

    /// Answers every update sent so far.
    function answerAll() {
        const callbacks = pending;
        pending = [];
        callbacks.forEach(callback => callback());
    }

    function selectOrder(orderId) {
        calls.push(["selectOrder", orderId]);
        selectedOrderId = orderId;
    }

    function updateOrder(orderId, action) {
        calls.push(["updateOrder", orderId, action]);
        return task();
    }

    function postponeOrder(orderId, seconds) {
        calls.push(["postponeOrder", orderId, seconds]);
        return task();
    }

    function printOrder(orderId) {
        calls.push(["printOrder", orderId]);
    }

    function refreshToken() {
        calls.push(["refreshToken"]);
    }
}
