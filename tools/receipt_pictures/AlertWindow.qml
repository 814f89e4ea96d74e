import QtQuick
import QtQuick.Window
import Tarvo

// The settings page on its alert panel, at the size of a small counter screen's page area.
Window {
    width: 960
    height: 680
    visible: true
    color: "#F5F5F5"

    SettingsPage {
        anchors.fill: parent
        currentView: "alert"
    }
}
