import QtQuick
import QtTest
import Tarvo
import TarvoTest

Item {
    id: root

    width: 1000
    height: 800

    TestCase {
        id: testCase

        name: "SettingsPage"
        when: windowShown

        Component {
            id: pageComponent
            SettingsPage {}
        }

        function init() {
            TestBench.resetData();
            TestBench.writeDataFile("urls.json", '[{"id":5,"baseUrl":"https://a.example","jwt":"","expireAt":0}]');
            SettingsController.loadSources();
        }

        function panel(page) {
            return findChild(page, "settingsPanel").item;
        }

        function test_opensOnUrlSettingsAndSwitchesPanels() {
            const page = createTemporaryObject(pageComponent, root);
            compare(panel(page).objectName, "urlSettings");
            SettingsController.urlText = "half typed";

            mouseClick(findChild(page, "printerSettingsButton"));
            compare(panel(page).objectName, "printerSettings");
            verify(!findChild(panel(page), "urlField"));

            // The URL panel comes back as it was: its state lives in the shared controller.
            mouseClick(findChild(page, "urlSettingsButton"));
            compare(panel(page).objectName, "urlSettings");
            compare(findChild(panel(page), "sourceList").count, 1);
            compare(findChild(panel(page), "urlField").text, "half typed");
            SettingsController.urlText = "";
        }

        function test_aNewPageStartsOnUrlSettings() {
            let page = createTemporaryObject(pageComponent, root);
            mouseClick(findChild(page, "printerSettingsButton"));
            compare(panel(page).objectName, "printerSettings");
            page.destroy();
            page = createTemporaryObject(pageComponent, root);
            compare(panel(page).objectName, "urlSettings");
        }
    }
}
