import QtQuick
import Tarvo

// A check mark, drawn on a 24 by 24 grid.
Canvas {
    id: root

    property color color: Theme.selection

    implicitWidth: 24
    implicitHeight: 24
    onColorChanged: requestPaint()
    onPaint: {
        const ctx = getContext("2d");
        ctx.reset();
        ctx.scale(width / 24, height / 24);
        ctx.strokeStyle = root.color;
        ctx.lineWidth = 2.5;
        ctx.lineCap = "round";
        ctx.lineJoin = "round";
        ctx.path = "M5 12.5 L10 17.5 L19 7";
        ctx.stroke();
    }
}
