import QtQuick
import TarvoTest

// Stands in for the history controller: a list with the real list's roles, figures for one day,
// and a record of every call.
QtObject {
    id: root

    property ListModel orders: ListModel {}
    property string query: ""
    property bool available: true
    property string selectedOrderKey: ""
    readonly property bool hasSelectedOrder: selectedOrderKey !== ""
    /// Typed as the controller gives it (Orders.detailsView).
    property var selectedOrder: Orders.detailsView({})
    property var selectedReceipts: []
    property string day: "2024-03-01"
    property string dayLabel: "Fri 1st Mar 2024"
    property var dayTotals: ({})
    property string dayTotalsProblem: ""
    /// Every call, as [name, arguments...], in order.
    property var calls: []

    function reset() {
        orders.clear();
        query = "";
        available = true;
        selectedOrderKey = "";
        selectedOrder = Orders.detailsView({});
        dayTotals = {};
        dayTotalsProblem = "";
        calls = [];
    }

    function addOrder(id, day, status) {
        orders.append({
            "orderKey": JSON.stringify(["https://a.example", id]),
            "orderId": id,
            "day": day,
            "placedTime": "6:05 PM",
            "customerLine": "Ann Lee - 0700",
            "summaryLine": "Delivery £12.50 card",
            "status": status,
            "serverLabel": "a.example",
            "reprints": 0,
            "ended": status === "cancelled"
        });
    }

    function selectOrder(key) {
        calls.push(["selectOrder", key]);
        selectedOrderKey = key;
        selectedOrder = Orders.detailsView({
            "orderKey": key,
            "orderId": JSON.parse(key)[1],
            "serverLabel": "a.example",
            "total": "£12.50",
            "totalLabel": "Total Paid :"
        });
    }
    signal reprintAsked(var choice)

    function printOrderOn(orderKey, printers) {
        calls.push(["printOrderOn", orderKey, printers]);
    }

    function printOrder(key) {
        calls.push(["printOrder", key]);
    }
    function previousDay() {
        calls.push(["previousDay"]);
    }
    function nextDay() {
        calls.push(["nextDay"]);
    }
    function printDaySummary() {
        calls.push(["printDaySummary"]);
    }
    function exportDayCsv() {
        calls.push(["exportDayCsv"]);
        return "";
    }
}
