import QtQuick

// Stands in for the order controller: records every call, and lets a test decide when an update
// is answered.
QtObject {
    id: root

    property ListModel orders: ListModel {}
    property string selectedOrderId: ""
    /// Follows the id, on the fake's own server, unless a test sets it itself.
    property string selectedOrderKey: ""
    readonly property bool hasSelectedOrder: selectedOrderId !== ""
    property var selectedOrder: ({})
    /// Every call, as [name, arguments...], in order.
    property var calls: []
    /// The callbacks that updates are waiting to run, oldest first.
    property var pending: []

    onSelectedOrderIdChanged: selectedOrderKey = selectedOrderId === "" ? "" : keyOf(selectedOrderId)

    /// The key the real controller gives an order of this server (or of `server`) with this id.
    function keyOf(id, server) {
        return JSON.stringify([server ?? "https://a.example", id === "" ? null : id]);
    }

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
                "orderKey": keyOf(id),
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

    function selectOrder(orderKey) {
        calls.push(["selectOrder", orderKey]);
        selectedOrderId = JSON.parse(orderKey)[1] ?? "";
        selectedOrderKey = orderKey;
    }

    function updateOrder(orderKey, action) {
        calls.push(["updateOrder", orderKey, action]);
        return task();
    }

    function postponeOrder(orderKey, seconds) {
        calls.push(["postponeOrder", orderKey, seconds]);
        return task();
    }

    function printOrder(orderKey) {
        calls.push(["printOrder", orderKey]);
    }

    function refreshToken() {
        calls.push(["refreshToken"]);
    }
}
