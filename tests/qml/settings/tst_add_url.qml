import QtQuick
import QtTest
import Tarvo
import TarvoTest

Item {
    id: root

    width: 800
    height: 600

    TestCase {
        id: testCase

        name: "AddUrl"
        when: windowShown

        SignalSpy {
            id: messages
            target: DialogService
            signalName: "messageRequested"
        }

        Component {
            id: formComponent
            AddUrl {
                width: root.width
                height: root.height
            }
        }

        function init() {
            TestBench.resetData();
            messages.clear();
        }

        function openForm() {
            const form = createTemporaryObject(formComponent, root);
            const registered = createTemporaryObject(spyComponent, testCase, {
                    "target": form
                });
            return {
                "form": form,
                "field": findChild(form, "urlField"),
                "button": findChild(form, "saveButton"),
                "registered": registered
            };
        }

        Component {
            id: spyComponent
            SignalSpy {
                signalName: "registered"
            }
        }

        function typeInto(field, text) {
            mouseClick(field);
            for (const character of text)
                keyClick(character);
            compare(field.text, text);
        }

        function test_failedLoginKeepsTheFormAndStoresNothing() {
            const ui = openForm();
            compare(ui.button.text, "Save");
            const host = TestBench.silentServerUrl().replace("https://", "");
            const before = TestBench.silentLoginCount();
            typeInto(ui.field, " " + host + "  ");
            mouseClick(ui.button);
            tryVerify(() => TestBench.silentLoginCount() === before + 1);
            verify(!ui.button.enabled);
            verify(findChild(ui.button, "busySpinner").visible);
            mouseClick(ui.button);

            tryVerify(() => ui.button.enabled, 10000);
            verify(!findChild(ui.button, "busySpinner").visible);
            compare(TestBench.silentLoginCount(), before + 1);
            compare(messages.count, 1);
            compare(Array.from(messages.signalArguments[0]), ["Error", "Cannot access to : " + host]);
            compare(ui.field.text, " " + host + "  ");
            compare(ui.registered.count, 0);
            verify(!TestBench.dataFileExists("urls.json"));
        }

        function test_loggedInServerBecomesTheOnlyOne() {
            TestBench.writeDataFile("urls.json", '[{"id":3,"baseUrl":"https://stale.example","jwt":"","expireAt":0}]');
            const ui = openForm();
            const url = TestBench.serverUrl();
            typeInto(ui.field, url.replace("https://", ""));
            mouseClick(ui.button);
            tryCompare(ui.registered, "count", 1, 10000);
            verify(ui.button.enabled);
            compare(messages.count, 0);
            const stored = JSON.parse(TestBench.readDataFile("urls.json"));
            compare(stored.length, 1);
            compare(stored[0].baseUrl, url);
            compare(stored[0].jwt, "fresh-token");
        }
    }
}
