pragma Singleton
import QtQuick

// The station's colours, generated from its orange primary swatch. Text and spinners on a filled
// orange surface are near-black: white on this orange would be too faint to read at a glance.
QtObject {
    readonly property color primary: "#FF9F0F"
    /// Text, icons and spinners drawn on the primary colour.
    readonly property color textOnPrimary: "#1F1F1F"
    /// A darker shade of the primary colour that stands out on white (spinners on pages).
    readonly property color primaryDark: "#B86200"
    /// Filled buttons that cannot be pressed.
    readonly property color primaryDisabled: "#FFD9A3"
    /// The ring around the control that has the keyboard focus.
    readonly property color focusRing: "#1F1F1F"
}
