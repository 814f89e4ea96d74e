import QtQuick
import Tarvo

// An outlined house, drawn on a 24 by 24 grid.
Canvas {
    id: root

    property color color: Theme.sideBarIcon

    implicitWidth: 24
    implicitHeight: 24
    onColorChanged: requestPaint()
    onPaint: {
        const ctx = getContext("2d");
        ctx.reset();
        ctx.scale(width / 24, height / 24);
        ctx.strokeStyle = root.color;
        ctx.lineWidth = 2;
        ctx.lineJoin = "round";
        ctx.path = "M3 11.5 L12 3.5 L21 11.5 M5.5 9.5 V20.5 H10 V14.5 H14 V20.5 H18.5 V9.5";
        ctx.stroke();
    }
}
