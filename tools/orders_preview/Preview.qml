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

    MainLayout {
        anchors.fill: parent
        orderController: orders
    }
}
