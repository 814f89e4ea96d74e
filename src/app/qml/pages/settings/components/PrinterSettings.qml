pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarvo

// The receipt's print settings: page width, text size, copies, underlining and bold text. Changes
// reach the receipts once saved; leaving the panel without Save drops them, and the next opening
// reads the file again.
Item {
    id: root

    objectName: "printerSettings"

    PrinterSettingsController {
        id: controller
    }

    Spinner {
        objectName: "printerSettingsSpinner"
        anchors.centerIn: parent
        visible: controller.isLoading
        running: visible
    }

    ColumnLayout {
        objectName: "printerSettingsForm"
        anchors.centerIn: parent
        width: 400
        height: 500
        spacing: 16
        visible: !controller.isLoading

        Label {
            objectName: "loadError"
            Layout.fillWidth: true
            visible: text !== ""
            text: controller.loadError
            wrapMode: Text.Wrap
            color: "#C62828"
            font.pixelSize: 14
        }

        SettingsComboBox {
            objectName: "pageFormatList"
            model: controller.pageFormats
            currentIndex: controller.pageFormats.indexOf(controller.selectedPageFormat)
            displayText: controller.selectedPageFormat
            onActivated: index => controller.selectedPageFormat = controller.pageFormats[index]
        }

        ColumnLayout {
            spacing: 4

            Label {
                text: "Font size :"
                font.pixelSize: 16
            }

            SettingsComboBox {
                objectName: "fontSizeList"
                model: controller.fontSizes.map(size => controller.numberText(size))
                currentIndex: controller.fontSizes.indexOf(controller.selectedFontSize)
                displayText: controller.numberText(controller.selectedFontSize)
                onActivated: index => controller.selectedFontSize = controller.fontSizes[index]
            }
        }

        ColumnLayout {
            spacing: 4

            Label {
                text: "Print copy :"
                font.pixelSize: 16
            }

            SettingsComboBox {
                objectName: "copiesList"
                model: controller.copyCounts.map(count => controller.numberText(count))
                currentIndex: controller.copyCounts.indexOf(controller.selectedCopies)
                displayText: controller.numberText(controller.selectedCopies)
                onActivated: index => controller.selectedCopies = controller.copyCounts[index]
            }
        }

        RowLayout {
            spacing: 50

            CheckBox {
                objectName: "underlineBox"
                text: "Show Underline"
                font.pixelSize: 16
                checked: controller.showUnderLine
                onToggled: controller.showUnderLine = checked
            }

            CheckBox {
                objectName: "boldBox"
                text: "Font bold"
                font.pixelSize: 16
                checked: controller.fontBold
                onToggled: controller.fontBold = checked
            }
        }

        FilledButton {
            objectName: "saveButton"
            Layout.preferredWidth: 100
            Layout.preferredHeight: 40
            text: "Save"
            onClicked: controller.save()
        }

        Item {
            Layout.fillHeight: true
        }
    }
}
