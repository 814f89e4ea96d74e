pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarvo

// "Choose new time" for an accepted order: mark it ready, or move its due time by the picked span.
// Only the two actions send anything; the cross or a click outside just closes.
AlertDialog {
    id: root

    required property var controller
    required property string orderKey
    required property string deliveryCollection

    objectName: "timeDialog"
    onClosed: destroy()

    header: RowLayout {
        Label {
            text: "Choose new time"
            font.pixelSize: 20
            font.bold: true
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.topMargin: 12
        }
        CloseButton {
            Layout.rightMargin: 12
            Layout.topMargin: 12
            onClicked: root.close()
        }
    }

    contentItem: TimeSpans {
        id: picker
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
            palette.button: "green"
            palette.buttonText: "white"
            Layout.bottomMargin: 12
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
            objectName: "updateTimeButton"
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
