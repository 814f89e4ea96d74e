import QtQuick
import QtQuick.Controls
import Tarvo

ApplicationWindow {
    id: root

    width: 1366
    height: 768
    visible: true
    title: "Tarvo"

    SimulatedOrders {
        id: orders
    }

    // The strip as the station shows it while its three servers answer: main.cpp's orders come from
    // servers this picture never polls.
    ListModel {
        id: strip
        ListElement { label: "north.orders.example"; word: "ok"; detail: "last good poll 19:05"; tone: "#2E7D32" }
        ListElement { label: "south.orders.example"; word: "ok"; detail: "last good poll 19:05"; tone: "#2E7D32" }
        ListElement { label: "east.orders.example"; word: "ok"; detail: "last good poll 19:05"; tone: "#2E7D32" }
        ListElement { label: "Printer"; word: "ready"; detail: ""; tone: "#757575" }
        ListElement { label: "Alert"; word: "ringing"; detail: ""; tone: "#2E7D32" }
    }

    MainLayout {
        anchors.fill: parent
        orderController: orders
        healthModel: strip
    }
}
