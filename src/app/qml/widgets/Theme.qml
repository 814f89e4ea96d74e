pragma Singleton
import QtQuick

// The station's colours, the one place a view takes them from, each named for what it paints.
// Generated from the orange primary swatch: text and spinners on a filled orange surface are
// near-black, since white on this orange would be too faint to read at a glance.
QtObject {
    readonly property color primary: "#FF9F0F"
    /// Text, icons and spinners drawn on the primary colour.
    readonly property color textOnPrimary: "#1F1F1F"
    /// A darker shade of the primary colour that stands out on white (spinners on pages).
    readonly property color primaryDark: "#B86200"
    /// Filled buttons that cannot be pressed.
    readonly property color primaryDisabled: "#FFD9A3"
    /// A pale tint of the primary colour: a server being edited, a hovered text button, the
    /// re-login dialog.
    readonly property color primaryTint: "#FFF3E0"
    /// A text button while it is pressed.
    readonly property color primaryTintPressed: "#FFE7C4"
    /// The ring around the control that has the keyboard focus.
    readonly property color focusRing: "#1F1F1F"

    /// Cards, panels, dialogs and fields.
    readonly property color surface: "white"
    /// A chosen history row or page tab.
    readonly property color selectedSurface: "#FFF1DB"
    /// A card under the pointer.
    readonly property color hoveredSurface: "#F4F4F4"
    /// Drop-down lists, and their pressed shade.
    readonly property color controlSurface: "#F2F2F2"
    readonly property color controlSurfacePressed: "#E6E6E6"
    /// The hairline around cards, rows and unchosen tabs.
    readonly property color outline: "#E0E0E0"
    /// The line around text fields and the receipt preview.
    readonly property color fieldOutline: "#9E9E9E"
    /// The rule between the blocks of the order details.
    readonly property color divider: "black"
    /// The soft shadow under raised panels, and the frame round the settings panel.
    readonly property color shadow: "#E6E3E3"
    readonly property color panelShadow: "#DDDDDD"
    /// The window behind a modal dialog.
    readonly property color modalDim: Qt.rgba(0, 0, 0, 0.54)

    /// Body text at full strength, and the darker text of history rows.
    readonly property color textStrong: "black"
    readonly property color textBody: "#3F3F3F"
    /// Text beside the main text: details, an order's parts, the health strip's details.
    readonly property color textSecondary: "#424242"
    /// Hints and quiet words: empty lists, unchosen tabs, what a time span does; muted icons.
    readonly property color textMuted: "#5F5F5F"
    /// Explanations under a form field.
    readonly property color textHint: "#616161"
    /// A mark that only informs ("Duplicate").
    readonly property color textFaint: "#757575"
    /// The labels of the settings page's navigation.
    readonly property color navigationText: "#333333"
    /// Text and icons on dark or coloured fills (buttons, the placed-time badge).
    readonly property color textOnDark: "white"
    /// Text that warns: a failure, a time moved earlier, an order that ended without completing.
    readonly property color warningText: "#C62828"
    /// The lines of an order the counter must not miss: delivery or collection, and the total.
    readonly property color emphasis: "red"

    /// The side bar's icons, and the box under a hovered entry.
    readonly property color sideBarIcon: "white"
    readonly property color sideBarHover: "white"
    /// The dot on the orders entry while something on the health strip is not ok.
    readonly property color alarmDot: "#C62828"

    /// The health strip's marks and words: it works; it fails; it waits for a login; not known yet.
    readonly property color statusFine: "#2E7D32"
    readonly property color statusFailing: "#C62828"
    readonly property color statusNeedsLogin: "#E65100"
    readonly property color statusUnknown: "#757575"

    /// An order card's action button, by what it offers: accept, progress, completed, ended, and
    /// an action the server refused.
    readonly property color actionAccept: "#3CD441"
    readonly property color actionProgress: "#17A2B8"
    readonly property color actionCompleted: "#0B8047"
    readonly property color actionEnded: "#9E9E9E"
    readonly property color actionFailed: "#C62828"
    /// The border of the selected card, the chosen time span and its tick.
    readonly property color selection: "green"
    /// The time an order was placed, and when it is due.
    readonly property color placedBadge: "black"
    readonly property color dueBadge: "orange"
    /// The details panel's Print button, and its pressed shade.
    readonly property color printButton: "black"
    readonly property color printButtonPressed: "#424242"
    /// "Ready for delivery" or "Ready for collection".
    readonly property color readyButton: "green"
    /// The pulsing dot while no order is selected.
    readonly property color waitingDot: "#69F0AE"
    /// A time span under the pointer; the icon of a span not chosen, and other quiet icons.
    readonly property color spanHovered: "#A1F6B5"
    readonly property color iconMuted: "#8C938C"

    /// The settings page's navigation panel and its buttons.
    readonly property color settingsNavigation: "#F5F2C6"
    readonly property color printerSettingsButton: "#B6E086"
    readonly property color alertSettingsButton: "#F2A7A7"
    readonly property color urlSettingsButton: "#F5C17D"
    /// Removing a server: the icon, and its button pressed.
    readonly property color deleteIcon: "#E53935"
    readonly property color deletePressed: "#FDE3E3"
    /// Closing a dialog: the cross, and its button pressed.
    readonly property color close: "red"
    readonly property color closePressed: "#FFE0E0"
}
