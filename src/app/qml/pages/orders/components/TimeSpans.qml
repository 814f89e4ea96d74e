pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Tarvo

// The spans by which an order's due time can move; starts on "15 minutes".
Item {
    id: root

    property int selectedIndex: 0
    readonly property int selectedSeconds: spans.secondsAt(selectedIndex)

    /// A row was tapped, also the one already selected.
    signal picked(int seconds)

    implicitWidth: 300
    implicitHeight: 200

    TimeSpanListModel {
        id: spans
    }

    ListView {
        id: list
        objectName: "spanList"
        anchors.fill: parent
        clip: true
        model: spans
        ScrollBar.vertical: ScrollBar {}

        delegate: Rectangle {
            id: row

            required property int index
            required property string label
            required property int seconds
            readonly property bool selected: index === root.selectedIndex

            objectName: "span " + label
            width: list.width
            height: 44
            color: mouse.containsMouse ? "#A1F6B5" : "transparent"

            HistoryIcon {
                x: 12
                width: 24
                height: 24
                anchors.verticalCenter: parent.verticalCenter
                color: row.selected ? "green" : "#8C938C"
            }

            Label {
                x: 48
                anchors.verticalCenter: parent.verticalCenter
                text: row.label
                color: row.selected ? "green" : "black"
                font.pixelSize: 16
            }

            CheckIcon {
                objectName: "check"
                x: row.width - width - 12
                width: 22
                height: 22
                anchors.verticalCenter: parent.verticalCenter
                visible: row.selected
                color: "green"
            }

            MouseArea {
                id: mouse
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: {
                    root.picked(row.seconds);
                    root.selectedIndex = row.index;
                }
            }
        }
    }
}
