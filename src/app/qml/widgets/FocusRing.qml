import QtQuick

// A ring just outside a control, shown while the control has the keyboard focus; it stays
// visible on white pages and on orange buttons alike. Placed inside the control's background.
Rectangle {
    id: root

    /// The control the ring surrounds.
    required property Item target

    objectName: "focusRing"
    anchors.fill: parent
    anchors.margins: -3
    radius: 8
    color: "transparent"
    border.width: 2
    border.color: Theme.focusRing
    visible: root.target.activeFocus
}
