import QtQuick

// Stands in for the order controller: the orders of main.cpp's three servers, the newest selected.
QtObject {
    id: root

    readonly property var orders: previewOrders.orders
    property string selectedOrderKey: '["https://north.orders.example","1045"]'
    readonly property string selectedOrderId: JSON.parse(selectedOrderKey)[1]
    readonly property bool hasSelectedOrder: true
    readonly property var selectedOrder: previewOrders.details(selectedOrderKey)
    property bool pointerOverOrders: false

    function selectOrder(orderKey) {
        selectedOrderKey = orderKey;
    }
    function updateOrder(orderKey, action) {
        return {
            "then": function (callback) {}
        };
    }
    function postponeOrder(orderKey, seconds) {
        return {
            "then": function (callback) {}
        };
    }
    function printOrder(orderKey) {}
    function refreshToken() {}
}
