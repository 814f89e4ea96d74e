import QtQuick
import QtQuick.Controls
import Tarvo

// A one-line field for an order server's address: framed, with its label "URL" on the frame and,
// when asked, a globe at its start.
TextField {
    id: root

    property bool showIcon: true

    objectName: "urlField"
    Accessible.name: "Order server URL"
    leftPadding: root.showIcon ? 44 : 12
    rightPadding: 12
    verticalAlignment: TextInput.AlignVCenter
    font.pixelSize: 16
    selectByMouse: true
    inputMethodHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoAutoUppercase

    background: Rectangle {
        implicitWidth: 300
        implicitHeight: 50
        radius: 4
        color: Theme.surface
        border.width: root.activeFocus ? 2 : 1
        border.color: root.activeFocus ? root.palette.highlight : Theme.fieldOutline

        Label {
            x: 10
            y: -height / 2
            leftPadding: 4
            rightPadding: 4
            text: "URL"
            font.pixelSize: 12
            color: root.activeFocus ? root.palette.highlight : Theme.textHint
            background: Rectangle {
                color: Theme.surface
            }
        }
    }

    GlobeIcon {
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        width: 22
        height: 22
        visible: root.showIcon
    }
}
