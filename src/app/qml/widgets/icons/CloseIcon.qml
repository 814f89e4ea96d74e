import QtQuick
import Tarvo

// A cross, drawn on a 24 by 24 grid.
Canvas {
    id: root

    property color color: Theme.close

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
        ctx.path = "M6 6 L18 18 M18 6 L6 18";
        ctx.stroke();
    }
}
