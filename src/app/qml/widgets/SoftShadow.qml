import QtQuick

// A soft grey shadow below a box of the same size, offset 5 downwards: rings of fading grey stand
// in for a blur. They are one picture for each radius (ShadowPictures), stretched along its
// middle, so that every card shares it.
Item {
    id: root

    property int radius: 5
    readonly property int widest: 10 // how far the outer ring reaches beyond the box
    readonly property int drop: 5

    BorderImage {
        x: -root.widest
        y: -root.widest
        width: root.width + 2 * root.widest
        height: root.height + 2 * root.widest + root.drop
        source: "image://shadow/" + root.radius + "/" + String(Theme.shadow).substring(1)
        border.left: root.widest + root.radius
        border.right: root.widest + root.radius
        border.top: root.widest + root.radius
        border.bottom: root.widest + root.radius + root.drop
    }
}
