import QtQuick
import QtQuick.Controls
import Tarvo

// What the orders page shows while there are no orders.
Rectangle {
    id: root

    objectName: "waitingForOrder"
    width: 600
    height: 100
    color: Theme.surface

    Column {
        x: 16
        width: 510
        anchors.verticalCenter: parent.verticalCenter
        spacing: 15

        Label {
            text: "Waiting for Orders"
            font.pixelSize: 22
            font.bold: true
        }
        Label {
            width: parent.width
            text: "Screen will update automatically when a new orders arrives"
            font.pixelSize: 18
            wrapMode: Text.Wrap
        }
    }

    Rectangle {
        id: pulse
        x: 16 + 510 + 16
        anchors.verticalCenter: parent.verticalCenter
        width: 35
        height: 35
        radius: width / 2
        color: Theme.waitingDot

        SequentialAnimation on scale {
            loops: Animation.Infinite
            running: root.visible
            NumberAnimation {
                from: 0.4
                to: 1
                duration: 600
                easing.type: Easing.OutQuad
            }
            NumberAnimation {
                from: 1
                to: 0.4
                duration: 600
                easing.type: Easing.InQuad
            }
        }
    }
}
