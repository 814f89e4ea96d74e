import QtQuick
import QtQuick.Controls
import Tarvo

// The station's window. Its pages come from the named routes; dialogs that C++ asks for stand above
// every page in the dialog host. The route components are left unbound: the stack view, not this
// file, creates the pages.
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

    readonly property var routes: ({
            "Home": homeRoute,
            "Settings": settingsRoute
        })

    Component {
        id: homeRoute
        Home {}
    }

    Component {
        id: settingsRoute
        SettingsPage {}
    }

    StackView {
        id: stack
        anchors.fill: parent
        initialItem: root.routes["Home"]
    }

    DialogHost {
        anchors.fill: parent
    }
}
