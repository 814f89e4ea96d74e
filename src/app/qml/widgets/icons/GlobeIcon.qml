import QtQuick
import Tarvo

// An outlined globe: a circle with a meridian and two parallels, drawn on a 24 by 24 grid.
Canvas {
    id: root

    property color color: Theme.textMuted

    implicitWidth: 24
    implicitHeight: 24
    onColorChanged: requestPaint()
    onPaint: {
        const ctx = getContext("2d");
        ctx.reset();
        ctx.scale(width / 24, height / 24);
        ctx.strokeStyle = root.color;
        ctx.lineWidth = 1.6;
        ctx.beginPath();
        ctx.arc(12, 12, 9, 0, 2 * Math.PI);
        ctx.stroke();
        ctx.beginPath();
        ctx.ellipse(8, 3, 8, 18);
        ctx.stroke();
        ctx.path = "M3 12 H21 M4.5 7.5 H19.5 M4.5 16.5 H19.5";
        ctx.stroke();
    }
}
