pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarvo

// "Choose new time" for an accepted order: mark it ready, or move its due time by the picked span.
// Only the two actions send anything; the cross, Escape or a click outside just closes. It opens
// with the spans focused, so the arrows pick one at once; Tab goes on in reading order.
AlertDialog {
    id: root

    required property var controller
    required property string orderKey
    required property string deliveryCollection
    /// "#1045 · orders.example, Ann Lee": which order the new time is for.
    required property string whichOrder
    /// Moves on now and then, so the times each span would set follow the clock while it is open.
    property int clockTick: 0

    objectName: "timeDialog"
    defaultButton: picker.focusTarget
    onClosed: destroy()

    Timer {
        interval: 10000
        repeat: true
        running: root.visible
        onTriggered: root.clockTick += 1
    }

    header: RowLayout {
        ColumnLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.topMargin: 12
            spacing: 2

            Label {
                text: "Choose new time"
                font.pixelSize: 20
                font.bold: true
            }
            Label {
                objectName: "whichOrder"
                Layout.fillWidth: true
                text: "Order " + root.whichOrder
                elide: Text.ElideRight
                font.pixelSize: 14
            }
        }
        CloseButton {
            id: closeButton
            KeyNavigation.tab: picker.focusTarget
            KeyNavigation.backtab: updateTimeButton
            Layout.rightMargin: 12
            Layout.topMargin: 12
            onClicked: root.close()
        }
    }

    // Our own content in place of the style's: assigned at once, as qmllint says, is what it wants.
    contentItem: TimeSpans { // qmllint disable deferred-property-id
        id: picker
        effectOf: seconds => root.clockTick >= 0 ? root.controller.newTimeEffect(root.orderKey, seconds) : ({})
        KeyNavigation.tab: readyButton
        KeyNavigation.backtab: closeButton
    }

    footer: RowLayout {
        spacing: 8

        Item {
            Layout.fillWidth: true
        }
        Button {
            id: readyButton
            objectName: "readyButton"
            text: root.deliveryCollection === "Delivery" ? "Ready for delivery" : "Ready for collection"
            palette.button: Theme.readyButton
            palette.buttonText: Theme.textOnDark
            Layout.bottomMargin: 12
            Accessible.name: readyButton.text
            KeyNavigation.tab: updateTimeButton
            KeyNavigation.backtab: picker.focusTarget
            Keys.onReturnPressed: readyButton.clicked()
            Keys.onEnterPressed: readyButton.clicked()
            onClicked: {
                root.controller.updateOrder(root.orderKey, "complete");
                root.close();
            }

            FocusRing {
                target: readyButton
            }
        }
        FilledButton {
            id: updateTimeButton
            objectName: "updateTimeButton"
            KeyNavigation.tab: closeButton
            KeyNavigation.backtab: readyButton
            text: "Update time"
            Layout.bottomMargin: 12
            Layout.rightMargin: 24
            onClicked: {
                root.controller.postponeOrder(root.orderKey, picker.selectedSeconds);
                root.close();
            }
        }
    }
}
