pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls

// One line that says what works: each order server, the printer and the alert, with a state word
// beside its coloured mark (the colour never speaks alone). Nothing here takes focus or opens a dialog.
// The line keeps its height however many entries it holds: what does not fit scrolls sideways, so
// the page below never moves down.
Flickable {
    id: root

    required property var model

    objectName: "healthStrip"
    // Room for the scroll bar always, so the page below never shifts when one appears.
    height: 28 + 8
    contentWidth: entries.implicitWidth
    contentHeight: 28
    clip: true
    flickableDirection: Flickable.HorizontalFlick
    boundsBehavior: Flickable.StopAtBounds

    ScrollBar.horizontal: ScrollBar {
        id: scrollBar
        objectName: "healthStripScrollBar"
        policy: root.contentWidth > root.width ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
        visible: root.contentWidth > root.width
    }

    Row {
        id: entries
        spacing: 8

        Repeater {
            model: root.model

            Rectangle {
                id: entry

                required property string label
                required property string word
                required property string detail
                required property string tone

                objectName: "healthEntry"
                width: content.implicitWidth + 16
                height: 28
                radius: 6
                color: "white"
                border.color: entry.tone

                Row {
                    id: content
                    x: 8
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 6

                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 10
                        height: 10
                        radius: 5
                        color: entry.tone
                    }
                    Label {
                        text: entry.label
                        font.bold: true
                        font.pixelSize: 13
                    }
                    Label {
                        objectName: "healthWord"
                        text: entry.word
                        color: entry.tone
                        font.bold: true
                        font.pixelSize: 13
                    }
                    Label {
                        objectName: "healthDetail"
                        visible: text !== ""
                        text: entry.detail
                        color: "#424242"
                        font.pixelSize: 13
                        width: Math.min(implicitWidth, 360)
                        elide: Text.ElideRight
                    }
                }
            }
        }
    }
}
