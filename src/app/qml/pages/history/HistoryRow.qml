pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Tarvo

// One kept order in the history list: which order of which server, when, its last status, the
// customer and the amount. A click shows it in the details panel.
Rectangle {
    id: root

    required property string orderKey
    required property string orderId
    required property string placedTime
    required property string customerLine
    required property string summaryLine
    required property string status
    required property string serverLabel
    required property int reprints
    required property bool ended
    property bool selected: false

    signal chosen

    objectName: "historyRow" + orderId
    height: lines.height + 16
    radius: 8
    color: root.selected ? Theme.selectedSurface : Theme.surface
    border.color: root.selected ? Theme.primary : Theme.outline
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: "Order " + root.orderId + ", " + root.customerLine
    Keys.onReturnPressed: root.chosen()
    Keys.onSpacePressed: root.chosen()

    FocusRing {
        target: root
    }

    Column {
        id: lines
        x: 12
        y: 8
        width: root.width - 24

        Label {
            width: parent.width
            elide: Text.ElideRight
            font.bold: true
            text: "#" + root.orderId + " · " + root.serverLabel + "   " + root.placedTime
        }
        Label {
            width: parent.width
            elide: Text.ElideRight
            text: root.customerLine
        }
        Label {
            width: parent.width
            elide: Text.ElideRight
            color: root.ended ? Theme.warningText : Theme.textBody
            text: root.summaryLine + (root.status === "" ? "" : "  ·  " + root.status)
                  + (root.reprints > 0 ? "  ·  reprinted " + root.reprints + "x" : "")
        }
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: root.chosen()
    }
}
