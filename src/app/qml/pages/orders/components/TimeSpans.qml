pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Tarvo

// The spans by which an order's due time can move; starts on "15 minutes". One stop of the Tab
// order: Up and Down pick the span above or below. Each row can tell what its span would do.
Item {
    id: root

    property int selectedIndex: 0
    readonly property int selectedSeconds: spans.secondsAt(selectedIndex)
    /// What takes the keyboard focus: the list, whose selected row then has it.
    readonly property Item focusTarget: list

    /// What a span of these seconds would do: {text, earlier}; a row shows its text under its label.
    property var effectOf: seconds => ({})

    /// A row was tapped (also the one already selected) or stepped to with the arrow keys.
    signal picked(int seconds)

    implicitWidth: 300
    implicitHeight: 260

    TimeSpanListModel {
        id: spans
    }

    FocusRing {
        target: list
    }

    ListView {
        id: list
        objectName: "spanList"
        anchors.fill: parent
        clip: true
        model: spans
        activeFocusOnTab: true
        // The selected span's row has the focus inside the list, so a screen reader names it.
        currentIndex: root.selectedIndex
        ScrollBar.vertical: ScrollBar {}
        Accessible.role: Accessible.List
        Accessible.name: "New time"
        Keys.onUpPressed: list.pick(root.selectedIndex - 1)
        Keys.onDownPressed: list.pick(root.selectedIndex + 1)

        function pick(row: int) {
            if (row < 0 || row >= list.count)
                return;
            root.selectedIndex = row;
            root.picked(spans.secondsAt(row));
            list.positionViewAtIndex(row, ListView.Contain);
        }

        delegate: Rectangle {
            id: row

            required property int index
            required property string label
            required property int seconds
            readonly property bool selected: index === root.selectedIndex

            // The dialog hands in a function: qmllint 6.4 cannot tell a function held by a property.
            readonly property var effect: root.effectOf(row.seconds) ?? {} // qmllint disable type

            objectName: "span " + label
            width: list.width
            height: 52
            Accessible.role: Accessible.ListItem
            Accessible.name: row.label + (row.effect.text ? ", " + row.effect.text : "")
            Accessible.selected: row.selected
            color: mouse.containsMouse ? Theme.spanHovered : "transparent"

            HistoryIcon {
                x: 12
                width: 24
                height: 24
                anchors.verticalCenter: parent.verticalCenter
                color: row.selected ? Theme.selection : Theme.iconMuted
            }

            Column {
                x: 48
                width: row.width - x - 46
                anchors.verticalCenter: parent.verticalCenter

                Label {
                    text: row.label
                    color: row.selected ? Theme.selection : Theme.textStrong
                    font.pixelSize: 16
                }
                // "ready at 1:43 PM, was 2:04 PM"; a span that moves the due time earlier stands out.
                Label {
                    objectName: "effect"
                    width: parent.width
                    visible: text !== ""
                    text: row.effect.text ?? ""
                    elide: Text.ElideRight
                    color: row.effect.earlier ? Theme.warningText : Theme.textMuted
                    font.pixelSize: 13
                    font.bold: row.effect.earlier ?? false
                }
            }

            CheckIcon {
                objectName: "check"
                x: row.width - width - 12
                width: 22
                height: 22
                anchors.verticalCenter: parent.verticalCenter
                visible: row.selected
                color: Theme.selection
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
