import QtQuick
import QtTest
import Tarvo
import TarvoTest

Item {
    id: root

    width: 800
    height: 700

    TestCase {
        id: testCase

        name: "PrinterSettings"
        when: windowShown

        readonly property string defaultsFile: '{"printerSetting":{"fontSize":10.0,"pageFormat":"Page size 80mm",'
            + '"copies":1.0,"showUnderLine":false,"fontBold":false}}'

        SignalSpy {
            id: messages
            target: DialogService
            signalName: "messageRequested"
        }

        Component {
            id: panelComponent
            PrinterSettings {
                width: root.width
                height: root.height
            }
        }

        // Listed kitchen first: the panel offers the customer receipt first all the same.
        readonly property string threePrinters: "[printer.Kitchen]\nkind = kitchen\nfolder = /tmp/tarvo-kitchen\n"
            + "except = cola\n[printer.Bar]\nkind = kitchen\nfolder = /tmp/tarvo-bar\npaper = 52mm\n"
            + "only = cola\n[printer.Counter]\nfolder = /tmp/tarvo-counter\n"

        function init() {
            TestBench.resetData();
            messages.clear();
        }

        function cleanup() {
            TestBench.restoreInstallationSettings();
        }

        function openPanel() {
            const panel = createTemporaryObject(panelComponent, root);
            tryVerify(() => !findChild(panel, "printerSettingsSpinner").visible);
            verify(findChild(panel, "printerSettingsForm").visible);
            return panel;
        }

        // Picks an entry the way the operator does: open the list, click the entry.
        function choose(list, entry) {
            mouseClick(list);
            tryVerify(() => list.popup.opened);
            const index = list.find(entry);
            verify(index >= 0, entry);
            const item = list.popup.contentItem.itemAtIndex(index);
            compare(item.text, entry);
            // The open list reads in the same size as the shown value.
            compare(item.font.pixelSize, list.font.pixelSize);
            mouseClick(item);
            tryVerify(() => !list.popup.visible);
            compare(list.displayText, entry);
        }

        function shown(panel) {
            return {
                "pageFormat": findChild(panel, "pageFormatList").displayText,
                "fontSize": findChild(panel, "fontSizeList").displayText,
                "copies": findChild(panel, "copiesList").displayText,
                "underline": findChild(panel, "underlineBox").checked,
                "bold": findChild(panel, "boldBox").checked,
                "fit": findChild(panel, "fitPageBox").checked
            };
        }

        function test_defaultsWithoutAFileAreSavedAsShown() {
            const panel = openPanel();
            compare(shown(panel), {
                    "pageFormat": "Page size 80mm",
                    "fontSize": "10.0",
                    "copies": "1.0",
                    "underline": false,
                    "bold": false,
                    "fit": false
                });
            verify(!findChild(panel, "loadError").visible);
            compare(findChild(panel, "pageFormatList").model, ["Page size 80mm", "Page size 52mm"]);
            compare(findChild(panel, "fontSizeList").model,
                    ["8.0", "10.0", "11.0", "12.0", "13.0", "14.0", "15.0", "16.0", "18.0"]);
            compare(findChild(panel, "copiesList").model, ["1.0", "2.0", "3.0"]);
            verify(!TestBench.dataFileExists("settings.json"));

            mouseClick(findChild(panel, "saveButton"));
            compare(TestBench.readDataFile("settings.json"), defaultsFile);
            compare(messages.count, 1);
            compare(Array.from(messages.signalArguments[0]), ["Success", "Settings Saved"]);
        }

        function test_choicesAreSavedAndTheRestKept() {
            TestBench.writeDataFile("settings.json", '{"printerSetting":{"fontSize":14.0,'
                                    + '"pageFormat":"Page size 80mm","copies":3.0,"showUnderLine":false,"fontBold":true}}');
            const panel = openPanel();
            compare(shown(panel), {
                    "pageFormat": "Page size 80mm",
                    "fontSize": "14.0",
                    "copies": "3.0",
                    "underline": false,
                    "bold": true,
                    "fit": false
                });

            choose(findChild(panel, "pageFormatList"), "Page size 52mm");
            choose(findChild(panel, "fontSizeList"), "12.0");
            choose(findChild(panel, "copiesList"), "2.0");
            mouseClick(findChild(panel, "underlineBox"));
            verify(findChild(panel, "underlineBox").checked);
            mouseClick(findChild(panel, "saveButton"));

            compare(JSON.parse(TestBench.readDataFile("settings.json")), {
                    "printerSetting": {
                        "fontSize": 12,
                        "pageFormat": "Page size 52mm",
                        "copies": 2,
                        "showUnderLine": true,
                        "fontBold": true
                    }
                });
            compare(Array.from(messages.signalArguments[0]), ["Success", "Settings Saved"]);
        }

        function test_fitPageIsSavedOnlyWhenOn() {
            TestBench.writeDataFile("settings.json", defaultsFile);
            const panel = openPanel();
            const box = findChild(panel, "fitPageBox");
            compare(box.text, "Fit page to receipt");
            mouseClick(box);
            mouseClick(findChild(panel, "saveButton"));
            compare(TestBench.readDataFile("settings.json"),
                    defaultsFile.replace("}}", ',"fitPageToReceipt":true}}'));

            mouseClick(box);
            verify(!box.checked);
            mouseClick(findChild(panel, "saveButton"));
            compare(TestBench.readDataFile("settings.json"), defaultsFile);
        }

        // Every choice shows in the preview at once, before Save, and nothing is written for it.
        function test_previewFollowsEveryChoiceBeforeSave() {
            const panel = openPanel();
            const preview = findChild(panel, "receiptPreview");
            const caption = findChild(panel, "previewCaption");
            compare(preview.error, "");
            verify(caption.text.indexOf("Sample receipt") >= 0, caption.text);
            verify(caption.text.indexOf("74.08 mm wide") >= 0, caption.text);
            compare(preview.width / preview.height, preview.pageWidthMm / preview.pageHeightMm);

            choose(findChild(panel, "pageFormatList"), "Page size 52mm");
            verify(caption.text.indexOf("52.58 mm wide") >= 0, caption.text);
            compare(preview.width / preview.height, preview.pageWidthMm / preview.pageHeightMm);

            choose(findChild(panel, "fontSizeList"), "14.0");
            compare(preview.fontSize, 14);
            mouseClick(findChild(panel, "boldBox"));
            verify(preview.fontBold);
            mouseClick(findChild(panel, "underlineBox"));
            verify(preview.showUnderLine);
            mouseClick(findChild(panel, "fitPageBox"));
            verify(preview.fitPageToReceipt);
            verify(preview.pageHeightMm < 297, preview.pageHeightMm); // shorter than the full page
            compare(preview.width / preview.height, preview.pageWidthMm / preview.pageHeightMm);
            verify(!TestBench.dataFileExists("settings.json"));
        }

        function test_leavingWithoutSaveKeepsTheFile() {
            TestBench.writeDataFile("settings.json", defaultsFile);
            let panel = openPanel();
            choose(findChild(panel, "fontSizeList"), "18.0");
            mouseClick(findChild(panel, "boldBox"));
            panel.destroy();
            wait(0);
            compare(TestBench.readDataFile("settings.json"), defaultsFile);

            panel = openPanel();
            compare(shown(panel).fontSize, "10.0");
            compare(shown(panel).bold, false);
            compare(messages.count, 0);
        }

        function test_unusableFileSaysWhyInsteadOfSpinning_data() {
            return [
                {
                    "tag": "not JSON",
                    "text": "{\"printerSetting\":"
                },
                {
                    "tag": "font size as text",
                    "text": '{"printerSetting":{"fontSize":"big","pageFormat":"Page size 80mm",'
                        + '"copies":1.0,"showUnderLine":false,"fontBold":false}}'
                },
                {
                    "tag": "no printer record",
                    "text": "{}"
                }
            ];
        }

        function test_unusableFileSaysWhyInsteadOfSpinning(data) {
            TestBench.writeDataFile("settings.json", data.text);
            const panel = openPanel();
            const reason = findChild(panel, "loadError");
            verify(reason.visible);
            verify(reason.text.indexOf("settings.json") >= 0, reason.text);
            compare(shown(panel).fontSize, "10.0");
            verify(findChild(panel, "saveButton").enabled);
            compare(messages.count, 0);
        }

        // One printer, as an installation without [printer.NAME] groups has: nothing to choose.
        function test_onePrinterOffersNoChoice() {
            const panel = openPanel();
            verify(!findChild(panel, "printerList").visible);
            verify(!findChild(panel, "kitchenNote").visible);
            const preview = findChild(panel, "receiptPreview");
            verify(preview.text.indexOf("£44.14") >= 0, preview.text);
            compare(findChild(panel, "previewCaption").text.split("\n")[0], "Sample receipt");
        }

        // Each printer's ticket of the sample order as it will print: the customer's receipt with its
        // prices, the kitchen's ticket without them and without the drinks, the bar's drinks on its
        // narrow paper, each naming where the rest is.
        function test_eachPrinterPreviewsItsTicket() {
            TestBench.useInstallationSettings(threePrinters);
            const panel = openPanel();
            const list = findChild(panel, "printerList");
            const preview = findChild(panel, "receiptPreview");
            const caption = findChild(panel, "previewCaption");
            verify(list.visible);
            compare(list.model, ["Counter", "Kitchen", "Bar"]);
            compare(list.displayText, "Counter");
            verify(preview.text.indexOf("£44.14") >= 0, preview.text);
            verify(!findChild(panel, "kitchenNote").visible);

            choose(list, "Kitchen");
            compare(caption.text, "Kitchen ticket of the sample order\n74.08 mm wide, " + preview.pageHeightMm.toFixed(2)
                    + " mm long");
            verify(findChild(panel, "kitchenNote").visible);
            verify(preview.text.indexOf("also at: Bar") >= 0, preview.text);
            verify(preview.text.indexOf("Margherita") >= 0, preview.text);
            verify(preview.text.indexOf("Cola") < 0, preview.text);
            verify(preview.text.indexOf("£") < 0, preview.text);
            compare(preview.width / preview.height, preview.pageWidthMm / preview.pageHeightMm);

            // The panel's choices are the receipt's: the kitchen ticket stays as it prints.
            const kitchenText = preview.text;
            const kitchenHeight = preview.pageHeightMm;
            choose(findChild(panel, "fontSizeList"), "18.0");
            compare(preview.text, kitchenText);
            compare(preview.pageHeightMm, kitchenHeight);

            choose(list, "Bar");
            verify(caption.text.indexOf("52.58 mm wide") >= 0, caption.text);
            verify(preview.text.indexOf("Cola") >= 0, preview.text);
            verify(preview.text.indexOf("also at: Kitchen") >= 0, preview.text);
            verify(preview.text.indexOf("Margherita") < 0, preview.text);

            choose(list, "Counter");
            compare(caption.text.split("\n")[0], "Sample receipt");
            verify(preview.text.indexOf("£44.14") >= 0, preview.text);
            verify(preview.text.indexOf("also at") < 0, preview.text);
            verify(!TestBench.dataFileExists("settings.json"));
        }

        function test_aPrinterTakingNoneOfTheItemsSaysSo() {
            TestBench.useInstallationSettings(threePrinters.replace("only = cola", "only = beer"));
            const panel = openPanel();
            choose(findChild(panel, "printerList"), "Bar");
            const preview = findChild(panel, "receiptPreview");
            const nothing = findChild(panel, "previewNothingToPrint");
            verify(nothing.visible);
            compare(nothing.text, "Bar prints nothing of this order: it takes none of its items.");
            compare(findChild(panel, "previewCaption").text, "Kitchen ticket of the sample order");
            compare(preview.pageCount, 0);
            compare(preview.text, "");
            verify(!findChild(panel, "previewError").visible);

            // The kitchen's ticket no longer sends anyone to the bar.
            choose(findChild(panel, "printerList"), "Kitchen");
            verify(!nothing.visible);
            verify(preview.text.indexOf("also at") < 0, preview.text);
        }
    }
}
