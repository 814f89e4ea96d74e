import QtQuick
import QtQuick.Controls

// The settings page: print settings and order servers.
Item {
    id: root

    objectName: "settingsPage"
    implicitWidth: 600
    implicitHeight: 200

    Label {
        text: "Settings"
        font.pixelSize: 22
        font.bold: true
    }
}
