pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Tarvo

// The notice that an order server refused the station's login (its token was refused, and so was
// the login the station then tried by itself); "Refresh" logs the refused servers in again. It is not
// modal: a band along the window's foot, whose room the pages give up (see DialogHost.noticeHeight),
// so it covers no total, button or card, and the other servers' orders stay at hand.
AlertDialog {
    id: root

    required property string message
    property bool isLoading: false

    objectName: "refreshDialog"
    modal: false
    dim: false
    closePolicy: Popup.CloseOnEscape
    anchors.centerIn: undefined
    x: 0
    y: parent ? parent.height - height : 0
    width: parent ? parent.width : implicitWidth
    topPadding: 8
    bottomPadding: 8
    leftPadding: 24
    rightPadding: 12
    defaultButton: refreshButton

    /// "Refresh" was pressed: log the refused servers in again.
    signal refresh

    header: null

    background: Rectangle {
        color: Theme.primaryTint

        Rectangle {
            width: parent.width
            height: 2
            color: Theme.primary
        }
    }

    // The message wraps in the width the buttons leave it, and the band is as high as its lines.
    // Our own content in place of the style's: assigned at once, as qmllint says, is what it wants.
    contentItem: Item { // qmllint disable deferred-property-id
        implicitHeight: Math.max(message.implicitHeight, buttons.implicitHeight)

        Label {
            id: message
            objectName: "refreshMessage"
            width: parent.width - buttons.width - 12
            anchors.verticalCenter: parent.verticalCenter
            text: root.message
            wrapMode: Text.Wrap
            font.pixelSize: 15
        }

        Row {
            id: buttons
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: 12

            Spinner {
                anchors.verticalCenter: parent.verticalCenter
                width: 28
                height: 28
                visible: root.isLoading
                running: visible
            }
            FilledButton {
                id: refreshButton
                objectName: "refreshButton"
                anchors.verticalCenter: parent.verticalCenter
                text: "Refresh"
                enabled: !root.isLoading
                onClicked: {
                    root.isLoading = true;
                    root.refresh();
                    root.close();
                }
            }
            CloseButton {
                anchors.verticalCenter: parent.verticalCenter
                onClicked: root.close()
            }
        }
    }
}
