pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarvo

// One order of the list: when it was placed, who ordered what, when it is due, and the action that
// its status allows. A click anywhere else selects the order.
Item {
    id: root

    required property var controller
    required property string orderId
    required property string orderStatus
    required property string placedTime
    required property string dueTime
    required property string deliveryCollection
    required property string summaryLine
    required property string customerName
    required property string customerTel

    /// From a tap on "Accept" until the controller reports the update done.
    property bool busy: false

    /// The operator clicked the card to select its order (sent just before the selection).
    signal picked

    readonly property bool selected: root.controller.selectedOrderId !== "" && root.controller.selectedOrderId === root.orderId
    readonly property string actionLabel: orderStatus === "accepted" ? "Progress" : orderStatus === "completed" ? "Completed" : "Accept"
    readonly property color actionColor: orderStatus === "accepted" ? "#17A2B8" : orderStatus === "completed" ? "#0B8047" : "#3CD441"
    readonly property bool actionEnabled: !busy && actionLabel !== "Completed"

    function accept() {
        root.busy = true;
        root.controller.updateOrder(root.orderId, "accept").then(function () {
                root.busy = false;
            });
    }

    function openTimeDialog() {
        timeDialog.createObject(Overlay.overlay).open();
    }

    SoftShadow {
        anchors.fill: parent
    }

    Rectangle {
        id: card
        objectName: "card"
        anchors.fill: parent
        radius: 5
        color: "white"
        border.width: 2
        border.color: root.selected ? "green" : "white"

        MouseArea {
            objectName: "cardArea"
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: {
                root.picked();
                root.controller.selectOrder(root.orderId);
            }
        }

        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 10
            spacing: 8

            RowLayout {
                Layout.fillWidth: true
                spacing: 0

                Rectangle {
                    implicitWidth: 75
                    implicitHeight: 35
                    radius: 5
                    color: "black"

                    Label {
                        objectName: "placedTime"
                        anchors.centerIn: parent
                        text: root.placedTime
                        color: "white"
                        font.pixelSize: 14
                        font.bold: true
                    }
                }

                Column {
                    Layout.leftMargin: 20
                    Layout.fillWidth: true

                    Label {
                        objectName: "summaryLine"
                        width: parent.width
                        text: root.summaryLine
                        elide: Text.ElideRight
                        font.pixelSize: 18
                        font.weight: Font.Medium
                    }
                    // A long name gives way before the telephone number does.
                    Row {
                        objectName: "customerLine"
                        width: parent.width

                        Label {
                            objectName: "customerName"
                            width: Math.max(0, Math.min(implicitWidth, parent.width - customerTel.implicitWidth))
                            text: root.customerName
                            elide: Text.ElideRight
                            font.pixelSize: 16
                            font.bold: true
                        }
                        Label {
                            id: customerTel
                            objectName: "customerTel"
                            text: " - " + root.customerTel
                            font.pixelSize: 16
                            font.bold: true
                        }
                    }
                }

                Rectangle {
                    implicitWidth: 120
                    implicitHeight: 35
                    radius: 5
                    color: "orange"

                    Label {
                        objectName: "dueTime"
                        anchors.centerIn: parent
                        // A long clock text shrinks to fit the box rather than spilling out of it.
                        width: parent.width - 8
                        horizontalAlignment: Text.AlignHCenter
                        fontSizeMode: Text.HorizontalFit
                        minimumPixelSize: 11
                        text: "Due : " + root.dueTime
                        color: "black"
                        font.pixelSize: 16
                        font.bold: true
                    }
                }
            }

            Rectangle {
                id: actionButton
                objectName: "actionButton"
                Layout.fillWidth: true
                implicitHeight: 35
                radius: 5
                color: root.actionColor

                Label {
                    objectName: "actionLabel"
                    anchors.centerIn: parent
                    visible: !root.busy
                    text: root.actionLabel
                    color: "white"
                    font.pixelSize: 16
                }

                Spinner {
                    objectName: "actionSpinner"
                    anchors.centerIn: parent
                    width: 28
                    height: 28
                    color: Theme.textOnPrimary
                    visible: root.busy
                    running: visible
                }

                // Disabled, it lets the click through to the card, which selects the order.
                MouseArea {
                    objectName: "actionArea"
                    anchors.fill: parent
                    enabled: root.actionEnabled
                    cursorShape: Qt.PointingHandCursor
                    onClicked: root.actionLabel === "Progress" ? root.openTimeDialog() : root.accept()
                }
            }
        }
    }

    Component {
        id: timeDialog
        TimeDialog {
            controller: root.controller
            orderId: root.orderId
            deliveryCollection: root.deliveryCollection
        }
    }
}
