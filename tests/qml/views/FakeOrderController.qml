import QtQuick
import TarvoTest

// Stands in for the order controller: lists orders in the station's own list model (so cards show
// what the real presenter makes of them), records every call, and lets a test decide when an
// update is answered.
QtObject {
    id: root

    readonly property var orders: Orders.newList()
    /// The listed orders as their server sent them, in list order.
    property var listed: []
    /// The registered servers, which the short server labels tell apart.
    property var servers: ["https://a.example"]
    property string selectedOrderId: ""
    /// Follows the id, on the fake's own server, unless a test sets it itself.
    property string selectedOrderKey: ""
    readonly property bool hasSelectedOrder: selectedOrderId !== ""
    /// Typed as the controller gives it (Orders.details, Orders.detailsView).
    property var selectedOrder: Orders.detailsView({})
    property int newOrderCount: 0
    property string newOrdersNotice: ""
    property bool pointerOverOrders: false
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
        servers = ["https://a.example"];
        clearOrders();
        selectedOrderId = "";
        selectedOrder = Orders.detailsView({});
        newOrderCount = 0;
        newOrdersNotice = "";
        calls = [];
        pending = [];
    }

    function relist() {
        Orders.list(orders, listed, servers);
    }

    function clearOrders() {
        listed = [];
        relist();
    }

    /// An order as a server sends it; `fields` add to or replace the usual ones.
    function serverOrder(id, status, deliveryCollection, fields) {
        const order = {
            "order_id": id,
            "order_status": status,
            "order_time": "2024-03-01 14:05:00",
            "order_for_time": "2024-03-01 19:30:00",
            "delivery_collection": deliveryCollection ?? "Delivery",
            "order_total": "23.50",
            "payment_method": "Card",
            "customer_name": "Ann Lee",
            "customer_tel": "07700 900123",
            "items": "2 x Burger - 11.00",
            "delAdd": "1 High Street<br>AB1 2CD"
        };
        for (const key in fields ?? {})
            order[key] = fields[key];
        return order;
    }

    function addOrder(id, status, deliveryCollection, fields) {
        insertOrder(listed.length, id, status, deliveryCollection, fields);
    }

    function insertOrder(row, id, status, deliveryCollection, fields) {
        const copy = listed.slice();
        copy.splice(row, 0, serverOrder(id, status, deliveryCollection, fields));
        listed = copy;
        relist();
    }

    /// Selects a listed order as the controller does: its key, and the details the presenter makes.
    function show(row) {
        const order = listed[row];
        selectedOrderId = order.order_id;
        selectedOrderKey = keyOf(order.order_id, order.url);
        selectedOrder = Orders.details(order, servers);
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

    signal orderBroughtIntoView(string orderKey)

    function showNewOrders() {
        calls.push(["showNewOrders"]);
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

    function newTimeEffect(orderKey, seconds) {
        const order = listed.find(entry => keyOf(entry.order_id, entry.url) === orderKey);
        return order ? Orders.newTimeEffect(order, seconds) : {};
    }

    signal reprintAsked(var choice)

    function printOrderOn(orderKey, printers) {
        calls.push(["printOrderOn", orderKey, printers]);
    }

    function printOrder(orderKey) {
        calls.push(["printOrder", orderKey]);
    }

    function refreshToken() {
        calls.push(["refreshToken"]);
    }
}
