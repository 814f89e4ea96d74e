pragma ComponentBehavior: Bound
import QtQuick
import Tarvo

// A soft grey shadow below a box of the same size, offset 5 downwards: rings of fading grey stand
// in for a blur.
Item {
    id: root

    property real radius: 5

    ShadowRingsItem {
        id: rings

        anchors.fill: parent
        radius: root.radius
        color: Theme.shadow
    }

    // Where the rings item does not paint them, one rounded rectangle a ring.
    Repeater {
        model: rings.ringsLeftToView ? rings.ringCount : 0

        Rectangle {
            required property int index
            readonly property rect area: rings.ringArea(index, root.width, root.height)

            x: area.x
            y: area.y
            width: area.width
            height: area.height
            radius: rings.ringRadius(index)
            color: Theme.shadow
            opacity: rings.ringOpacity(index)
        }
    }
}
