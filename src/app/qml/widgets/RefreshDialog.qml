pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarvo

// The stand-by notice after an order server refused the station's token; "Refresh" logs in again.
AlertDialog {
    id: root

    required property string message
    property bool isLoading: false

    defaultButton: refreshButton

    /// "Refresh" was pressed: log every source in again.
    signal refresh

    header: Item {
        implicitHeight: 56

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 24
            anchors.rightMargin: 12
            visible: !root.isLoading

            Label {
                text: "Refresh token"
                font.pixelSize: 20
                font.bold: true
                Layout.fillWidth: true
            }
            CloseButton {
                onClicked: root.close()
            }
        }

        Spinner {
            anchors.centerIn: parent
            visible: root.isLoading
            running: visible
        }
    }

    contentItem: Label {
        text: root.message
        wrapMode: Text.Wrap
        font.pixelSize: 16
    }

    footer: RowLayout {
        Item {
            Layout.fillWidth: true
        }
        FilledButton {
            id: refreshButton
            objectName: "refreshButton"
            text: "Refresh"
            enabled: !root.isLoading
            Layout.margins: 8
            onClicked: {
                root.isLoading = true;
                root.refresh();
                root.close();
            }
        }
    }
}
