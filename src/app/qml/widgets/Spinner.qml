import QtQuick
import QtQuick.Controls

// A circular progress spinner: one solid turning arc, stroke 4. Whoever places it picks a colour
// that stands out from what it sits on.
BusyIndicator {
    id: root

    property color color: Theme.primaryDark

    padding: 0
    implicitWidth: 32
    implicitHeight: 32

    // Our own content in place of the style's: assigned at once, as qmllint says, is what it wants.
    contentItem: Canvas { // qmllint disable deferred-property-id
        id: arc

        visible: root.running
        onWidthChanged: requestPaint()
        onHeightChanged: requestPaint()
        onPaint: {
            const ctx = getContext("2d");
            ctx.reset();
            const radius = Math.min(width, height) / 2 - 2;
            if (radius <= 0)
                return;
            ctx.strokeStyle = root.color;
            ctx.lineWidth = 4;
            ctx.lineCap = "round";
            ctx.beginPath();
            ctx.arc(width / 2, height / 2, radius, 0, Math.PI * 1.5);
            ctx.stroke();
        }

        Connections {
            target: root
            function onColorChanged() {
                arc.requestPaint();
            }
        }

        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 900
            loops: Animation.Infinite
            running: root.running && root.visible
        }
    }
}
