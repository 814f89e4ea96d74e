import QtQuick
import QtQuick.Controls
import Tarvo

// The station's window: the start gate, and above every page the dialog host, where the dialogs that
// C++ asks for stand; its notices take their own room below the pages. The gate's component is left unbound: the stack view, not this file, creates it.
ApplicationWindow {
    id: root

    // The start gate's window set-up shows the window, maximised, once it is attached.
    visible: false
    width: 1280
    height: 800
    // The theme of the orange swatch: the controls' own highlighted buttons, spinners and marks
    // take it as well as the station's widgets.
    palette.highlight: Theme.primary
    palette.dark: Theme.primary
    palette.brightText: Theme.textOnPrimary

    Component {
        id: home
        Home {}
    }

    // The pages end above the notices that the dialog host keeps at the window's foot.
    StackView {
        id: stack
        anchors.fill: parent
        anchors.bottomMargin: dialogs.noticeHeight
        initialItem: home
    }

    DialogHost {
        id: dialogs
        anchors.fill: parent
    }
}
