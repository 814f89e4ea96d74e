pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarvo

// The alert and hands-free accepting as the installation settings choose them, and "Test sound",
// which plays the alert's sound once at its volume. They are changed under [alert] and [orders] of
// the settings file, which a restart reads.
Item {
    id: root

    objectName: "alertSettings"

    AlertSettingsController {
        id: controller
    }

    ColumnLayout {
        anchors.centerIn: parent
        width: 520
        spacing: 14

        component Line: RowLayout {
            id: line
            required property string name
            required property string value
            Layout.fillWidth: true
            spacing: 12

            Label {
                Layout.preferredWidth: 150
                text: line.name
                font.pixelSize: 16
                font.bold: true
            }
            Label {
                Layout.fillWidth: true
                text: line.value
                wrapMode: Text.Wrap
                font.pixelSize: 16
            }
        }

        Line {
            objectName: "alertSound"
            name: "Sound"
            value: controller.sound
        }
        Line {
            objectName: "alertVolume"
            name: "Volume"
            value: controller.volume + " %"
        }
        Line {
            objectName: "alertEscalation"
            name: "Waiting too long"
            value: controller.escalation
        }
        Line {
            objectName: "autoAccept"
            name: "Accept by itself"
            value: controller.autoAccept
        }

        RowLayout {
            spacing: 16

            FilledButton {
                objectName: "testSoundButton"
                Layout.preferredWidth: 160
                Layout.preferredHeight: 40
                text: "Test sound"
                onClicked: controller.testSound()
            }
            Label {
                objectName: "testResult"
                Layout.fillWidth: true
                text: controller.testResult
                wrapMode: Text.Wrap
                font.pixelSize: 14
            }
        }

        Label {
            Layout.fillWidth: true
            text: "Changed under [alert] and [orders] in " + (controller.settingsFile === "" ? "the settings file" : controller.settingsFile) + "; a restart reads them."
            wrapMode: Text.Wrap
            color: Theme.textHint
            font.pixelSize: 13
        }
    }
}
