pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Tarvo

// One card per order, newest first, in a column that scrolls when the cards do not fit.
Item {
    id: root

    required property var controller

    width: Window.width * 0.45
    height: Window.height * 0.9

    ListView {
        id: list
        objectName: "orderList"
        anchors.fill: parent
        clip: true
        spacing: 10
        model: root.controller.orders
        ScrollBar.vertical: ScrollBar {}

        delegate: OrderCard {
            controller: root.controller
            width: list.width
            height: list.width / 5
        }
    }
}
