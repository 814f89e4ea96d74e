import QtQuick
import QtQuick.Window
import Tarvo

// The printer settings panel alone, at the size of a small counter screen's page area.
Window {
    width: 1000
    height: 720
    visible: true
    color: "#F5F5F5"

    PrinterSettings {
        anchors.fill: parent
    }
}
