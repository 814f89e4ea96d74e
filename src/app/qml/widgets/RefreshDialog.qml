pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarvo

// The notice that an order server refused the station's login (its token was refused, and so was
// the login the station then tried by itself); "Refresh" logs the refused servers in again. It is not
// modal and sits in the window's lower right corner: the other servers' orders stay at hand.
AlertDialog {
    id: root

    required property string message
    property bool isLoading: false

    objectName: "refreshDialog"
    modal: false
    dim: false
    closePolicy: Popup.CloseOnEscape
    anchors.centerIn: undefined
    x: parent ? parent.width - width - 24 : 0
    y: parent ? parent.height - height - 24 : 0
    defaultButton: refreshButton

    /// "Refresh" was pressed: log the refused servers in again.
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
