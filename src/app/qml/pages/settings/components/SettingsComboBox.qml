pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Tarvo

// A drop-down list of the settings panels: a plain filled box, no frame or underline. The open
// list's entries use the same font as the shown value, and a ring marks the keyboard focus.
ComboBox {
    id: root

    implicitWidth: 200
    font.pixelSize: 16

    delegate: ItemDelegate {
        required property int index
        required property var modelData

        width: ListView.view.width
        text: modelData
        font.pixelSize: root.font.pixelSize
        font.weight: root.currentIndex === index ? Font.DemiBold : Font.Normal
        highlighted: root.highlightedIndex === index
        hoverEnabled: root.hoverEnabled
    }

    background: Rectangle {
        implicitWidth: 200
        implicitHeight: 40
        radius: 6
        color: root.down ? Theme.controlSurfacePressed : Theme.controlSurface

        FocusRing {
            target: root
        }
    }
}
