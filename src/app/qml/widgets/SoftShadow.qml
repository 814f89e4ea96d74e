pragma ComponentBehavior: Bound
import QtQuick

// A soft grey shadow below a box of the same size, offset 5 downwards: rings of fading grey stand
// in for a blur.
Item {
    id: root

    property real radius: 5

    Repeater {
        model: 5

        Rectangle {
            required property int index
            readonly property real grow: 2 + index * 2

            x: -grow
            y: 5 - grow
            width: root.width + 2 * grow
            height: root.height + 2 * grow
            radius: root.radius + grow
            color: Theme.shadow
            opacity: 0.7 * (5 - index) / 15
        }
    }
}
