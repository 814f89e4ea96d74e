import QtQuick
import QtQuick.Controls

// A filled button that turns into a spinner and cannot be pressed while its work is under way.
Button {
    id: root

    property bool busy: false

    enabled: !root.busy
    highlighted: true
    leftPadding: 2
    rightPadding: 2

    contentItem: Item {
        implicitWidth: label.implicitWidth
        implicitHeight: label.implicitHeight

        Label {
            id: label
            anchors.centerIn: parent
            visible: !root.busy
            text: root.text
            font: root.font
            color: root.palette.brightText
        }

        BusyIndicator {
            objectName: "busySpinner"
            anchors.centerIn: parent
            width: Math.min(parent.height, 32)
            height: width
            visible: root.busy
            running: visible
        }
    }
}
