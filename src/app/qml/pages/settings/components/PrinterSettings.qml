pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarvo

// The receipt's print settings: page width, text size, copies, underlining and bold text. Changes
// reach the receipts once saved; leaving the panel without Save drops them, and the next opening
// reads the file again. An installation with several printers offers each for the preview and the
// test page.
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
        id: form

        objectName: "printerSettingsForm"
        // Form and preview stand side by side, centred together.
        anchors.verticalCenter: parent.verticalCenter
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.horizontalCenterOffset: -(previewPane.width + previewPane.anchors.leftMargin) / 2
        width: 400
        height: Math.max(560, implicitHeight)
        spacing: 16
        visible: !controller.isLoading

        Label {
            objectName: "loadError"
            Layout.fillWidth: true
            visible: text !== ""
            text: controller.loadError
            wrapMode: Text.Wrap
            color: Theme.warningText
            font.pixelSize: 14
        }

        // With one printer there is nothing to choose: the panel is the receipt's alone.
        ColumnLayout {
            spacing: 4
            visible: controller.printerNames.length > 1

            Label {
                text: "Printer :"
                font.pixelSize: 16
            }

            SettingsComboBox {
                objectName: "printerList"
                Accessible.name: "Printer"
                model: controller.printerNames
                currentIndex: controller.printerIndex
                displayText: controller.printerNames[controller.printerIndex]
                onActivated: index => controller.printerIndex = index
            }
        }

        Label {
            objectName: "printerDevice"
            Layout.fillWidth: true
            text: "Prints on: " + controller.printerDevice
            wrapMode: Text.Wrap
            font.pixelSize: 14
        }

        Label {
            objectName: "kitchenNote"
            Layout.fillWidth: true
            visible: controller.kitchenTicket
            text: "A kitchen ticket is laid out for its printer's paper: the choices below are the customer receipt's."
            wrapMode: Text.Wrap
            font.pixelSize: 14
        }

        SettingsComboBox {
            objectName: "pageFormatList"
            Accessible.name: "Page size"
            model: controller.pageFormats
            // Qt 6.4's qmllint knows none of the JavaScript methods of a list from C++ (indexOf, map).
            currentIndex: controller.pageFormats.indexOf(controller.selectedPageFormat) // qmllint disable type
            displayText: controller.selectedPageFormat
            onActivated: index => controller.selectedPageFormat = controller.pageFormats[index]
        }

        // A receipt printer's head: a 58 mm printer left on the 80 mm width would lose the right
        // side of every receipt.
        ColumnLayout {
            spacing: 4
            visible: controller.headWidths.length > 0

            Label {
                text: "Printer head width :"
                font.pixelSize: 16
            }

            SettingsComboBox {
                objectName: "headWidthList"
                Accessible.name: "Printer head width"
                model: controller.headWidths.map(dots => dots + " dots") // qmllint disable type
                currentIndex: controller.headWidths.indexOf(controller.printerDots) // qmllint disable type
                displayText: controller.printerDots + " dots"
                onActivated: index => controller.printerDots = controller.headWidths[index]
            }
        }

        ColumnLayout {
            spacing: 4

            Label {
                text: "Font size :"
                font.pixelSize: 16
            }

            SettingsComboBox {
                objectName: "fontSizeList"
                Accessible.name: "Font size"
                model: controller.fontSizes.map(size => controller.numberText(size)) // qmllint disable type
                currentIndex: controller.fontSizes.indexOf(controller.selectedFontSize) // qmllint disable type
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
                Accessible.name: "Print copies"
                model: controller.copyCounts.map(count => controller.numberText(count)) // qmllint disable type
                currentIndex: controller.copyCounts.indexOf(controller.selectedCopies) // qmllint disable type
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

        CheckBox {
            objectName: "fitPageBox"
            text: "Fit page to receipt"
            font.pixelSize: 16
            checked: controller.fitPageToReceipt
            onToggled: controller.fitPageToReceipt = checked
        }

        RowLayout {
            spacing: 16

            FilledButton {
                objectName: "saveButton"
                Layout.preferredWidth: 100
                Layout.preferredHeight: 40
                text: "Save"
                onClicked: controller.save()
            }

            // The chosen printer's ticket of the sample order, receipts with the choices on screen.
            BusyButton {
                objectName: "testPageButton"
                Layout.preferredWidth: 160
                Layout.preferredHeight: 40
                text: "Print test page"
                busy: controller.testPagePrinting
                onClicked: controller.printTestPage()
            }
        }

        Item {
            Layout.fillHeight: true
        }
    }

    // The receipt as it will print with the choices on screen, saved or not.
    ColumnLayout {
        id: previewPane

        objectName: "receiptPreviewPane"
        anchors.left: form.right
        anchors.leftMargin: 32
        anchors.verticalCenter: parent.verticalCenter
        width: preview.width + 16
        height: root.height - 32
        spacing: 8
        visible: !controller.isLoading

        Label {
            objectName: "previewCaption"
            Layout.fillWidth: true
            text: preview.nothingToPrint !== "" ? controller.previewTitle
                  : controller.previewTitle + "\n" + preview.pageWidthMm.toFixed(2) + " mm wide, "
                    + preview.pageHeightMm.toFixed(2) + " mm long"
            font.pixelSize: 14
            wrapMode: Text.Wrap
        }

        Label {
            objectName: "previewError"
            Layout.fillWidth: true
            visible: preview.error !== ""
            text: preview.error
            wrapMode: Text.Wrap
            color: Theme.warningText
            font.pixelSize: 14
        }

        Label {
            objectName: "previewNothingToPrint"
            Layout.fillWidth: true
            visible: text !== ""
            text: preview.nothingToPrint
            wrapMode: Text.Wrap
            font.pixelSize: 14
        }

        Flickable {
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            contentWidth: width
            contentHeight: preview.height + 8
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            Rectangle {
                x: 3
                y: 3
                width: preview.width + 2
                height: preview.height + 2
                color: Theme.surface
                border.color: Theme.fieldOutline

                ReceiptPreview {
                    id: preview

                    objectName: "receiptPreview"
                    x: 1
                    y: 1
                    width: implicitWidth
                    height: implicitHeight
                    // True proportions; narrow windows get a smaller picture rather than a cut one,
                    // wide ones a picture that reads as well as the paper.
                    pixelsPerPoint: Math.max(0.8, Math.min(2.4, (root.width - 400 - 96) / 210))
                    order: controller.previewOrder
                    pageFormat: controller.selectedPageFormat
                    fontSize: controller.selectedFontSize
                    fontBold: controller.fontBold
                    showUnderLine: controller.showUnderLine
                    fitPageToReceipt: controller.fitPageToReceipt
                    printerDots: controller.printerDots
                    printer: controller.previewPrinter
                    printers: controller.previewPrinters
                    Accessible.role: Accessible.Graphic
                    Accessible.name: controller.previewTitle
                    Accessible.description: preview.text
                }
            }
        }
    }
}
