import QtQuick
import Tarvo

// A gear wheel with eight teeth, drawn on a 24 by 24 grid.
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
        ctx.fillStyle = root.color;
        ctx.fillRule = Qt.OddEvenFill;
        ctx.beginPath();
        const teeth = 8;
        for (let i = 0; i < teeth * 4; ++i) {
            const angle = (i - 0.5) * Math.PI * 2 / (teeth * 4);
            const radius = (i % 4 < 2) ? 10.5 : 7.8;
            ctx.lineTo(12 + radius * Math.cos(angle), 12 + radius * Math.sin(angle));
        }
        ctx.closePath();
        ctx.moveTo(15.2, 12);
        ctx.arc(12, 12, 3.2, 0, Math.PI * 2, false);
        ctx.fill();
    }
}
