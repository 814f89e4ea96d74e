pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarvo

// The alert's sound, volume and escalation, written by Save into the installation settings file,
// where they take effect at once and the next start reads them; "Test sound" plays the sound on the
// panel once at its volume, saved or not. Hands-free accepting is shown as that file sets it.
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

        component Name: Label {
            Layout.preferredWidth: 150
            font.pixelSize: 16
            font.bold: true
        }

        RowLayout {
            spacing: 12
            Name {
                text: "Sound"
            }
            SettingsComboBox {
                objectName: "soundList"
                Accessible.name: "Sound"
                Layout.fillWidth: true
                model: controller.soundChoices
                currentIndex: controller.soundChoice
                onActivated: index => controller.soundChoice = index
            }
        }

        RowLayout {
            spacing: 12
            visible: controller.soundChoice === controller.soundChoices.length - 1
            Name {
                text: "Sound file"
            }
            TextField {
                objectName: "soundFileField"
                Accessible.name: "Sound file"
                Layout.fillWidth: true
                font.pixelSize: 15
                placeholderText: "Path of an mp3, wav or ogg file"
                text: controller.soundFile
                onTextEdited: controller.soundFile = text
            }
        }

        RowLayout {
            spacing: 12
            Name {
                text: "Volume"
            }
            Slider {
                objectName: "volumeSlider"
                Accessible.name: "Volume"
                Layout.fillWidth: true
                from: 1
                to: 100
                stepSize: 1
                value: controller.volume
                onMoved: controller.volume = Math.round(value)
            }
            Label {
                objectName: "volumeText"
                Layout.preferredWidth: 50
                text: controller.volume + " %"
                font.pixelSize: 16
            }
        }

        RowLayout {
            spacing: 12
            Name {
                text: "Waiting too long"
            }
            SpinBox {
                objectName: "escalationBox"
                Accessible.name: "Waiting too long, in minutes"
                from: 0
                to: controller.maxEscalateMinutes
                editable: true
                value: controller.escalateAfterMinutes
                onValueModified: controller.escalateAfterMinutes = value
            }
            Label {
                objectName: "escalationText"
                Layout.fillWidth: true
                text: controller.escalateAfterMinutes === 0 ? "min: off" : "min: then the beeper at full volume, the window to the front"
                wrapMode: Text.Wrap
                font.pixelSize: 14
            }
        }

        RowLayout {
            spacing: 12
            Name {
                text: "Accept by itself"
            }
            Label {
                objectName: "autoAccept"
                Layout.fillWidth: true
                text: controller.autoAccept + " ([orders] autoAccept in the file)"
                wrapMode: Text.Wrap
                font.pixelSize: 16
            }
        }

        Label {
            objectName: "saveError"
            Layout.fillWidth: true
            visible: text !== ""
            text: controller.saveError
            wrapMode: Text.Wrap
            color: Theme.warningText
            font.pixelSize: 14
        }

        RowLayout {
            spacing: 16

            FilledButton {
                objectName: "saveButton"
                Layout.preferredWidth: 120
                Layout.preferredHeight: 40
                text: "Save"
                onClicked: controller.save()
            }
            FilledButton {
                objectName: "testSoundButton"
                Layout.preferredWidth: 140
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
            objectName: "settingsFile"
            Layout.fillWidth: true
            text: "Save writes them into " + controller.settingsFile + "; they ring at once and after a restart."
            wrapMode: Text.Wrap
            color: Theme.textHint
            font.pixelSize: 13
        }
    }
}
