pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls

// One line that says what works: each order server, the printer and the alert, each entry with the
// word of its status beside its coloured mark. Nothing here takes focus or opens a dialog.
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

            HealthEntry {}
        }
    }
}
