import QtQuick
import Tarvo

// A clock face inside a turning arrow, drawn on a 24 by 24 grid.
Canvas {
    id: root

    property color color: Theme.iconMuted

    implicitWidth: 24
    implicitHeight: 24
    onColorChanged: requestPaint()
    onPaint: {
        const ctx = getContext("2d");
        ctx.reset();
        ctx.scale(width / 24, height / 24);
        ctx.strokeStyle = root.color;
        ctx.fillStyle = root.color;
        ctx.lineWidth = 2;
        ctx.lineCap = "round";
        ctx.beginPath();
        ctx.arc(13, 12, 8, Math.PI * 0.95, Math.PI * 2.75, false);
        ctx.stroke();
        ctx.beginPath();
        ctx.path = "M1.5 11 L5 15 L8.5 11 Z";
        ctx.fill();
        ctx.beginPath();
        ctx.path = "M13 7.5 V12 L16.5 14";
        ctx.stroke();
    }
}
