import QtQuick
import QtQuick.Controls

// The look that every dialog of the station shares: modal over a dimmed window, centred, fading in,
// closed by a click outside it or by Escape. It opens with its default button focused, so Enter
// presses it, and gives the keyboard focus back to where it was when it closes.
Dialog {
    id: root

    /// The button that has the keyboard focus when the dialog opens.
    property Item defaultButton: null
    // Where the keyboard focus was before the dialog opened.
    property Item focusBefore: null

    modal: true
    dim: true
    focus: true
    anchors.centerIn: Overlay.overlay
    closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
    padding: 24
    // Long messages wrap instead of widening the dialog past the window.
    width: Math.min(implicitWidth, 560)

    onAboutToShow: {
        root.focusBefore = root.parent ? root.parent.Window.activeFocusItem : null;
        if (root.defaultButton)
            root.defaultButton.focus = true;
    }
    onOpened: {
        if (root.defaultButton)
            root.defaultButton.forceActiveFocus();
    }
    onClosed: {
        const before = root.focusBefore;
        root.focusBefore = null;
        if (before && before.visible && before.enabled)
            before.forceActiveFocus();
    }

    header: Label {
        text: root.title
        visible: text !== ""
        font.pixelSize: 20
        font.bold: true
        padding: 24
        bottomPadding: 0
    }

    // Our own background in place of the style's: assigned at once, as qmllint says, is what it wants.
    background: Rectangle { // qmllint disable deferred-property-id
        id: frame
        radius: 6
        color: Theme.surface
    }

    Overlay.modal: Rectangle {
        color: Theme.modalDim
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
