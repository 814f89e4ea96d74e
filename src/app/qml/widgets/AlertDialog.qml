import QtQuick
import QtQuick.Controls

// The look that every dialog of the station shares: modal over a dimmed window, centred, fading in,
// closed by a click outside it.
Dialog {
    id: root

    modal: true
    dim: true
    anchors.centerIn: Overlay.overlay
    closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
    padding: 24
    // Long messages wrap instead of widening the dialog past the window.
    width: Math.min(implicitWidth, 560)

    header: Label {
        text: root.title
        visible: text !== ""
        font.pixelSize: 20
        font.bold: true
        padding: 24
        bottomPadding: 0
    }

    Overlay.modal: Rectangle {
        color: Qt.rgba(0, 0, 0, 0.54)
    }

    enter: Transition {
        NumberAnimation {
            property: "opacity"
            from: 0
            to: 1
            duration: 300
            easing.type: Easing.OutCubic
        }
    }
}
