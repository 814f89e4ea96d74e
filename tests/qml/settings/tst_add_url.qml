import QtQuick
import QtTest
import Tarvo
import TarvoTest

Item {
    id: root

    width: 800
    height: 600

    DialogHost {
        id: host
        anchors.fill: parent
        z: 1
    }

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

        function cleanup() {
            for (const dialog of host.openDialogs)
                dialog.close();
            tryVerify(() => host.openDialogs.length === 0);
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
            compare(messages.signalArguments[0][0], "Error");
            // Which it was, and why: the server took the login and gave no answer in time.
            const start = "No order server could be reached at https://" + host + ": ";
            const message = messages.signalArguments[0][1];
            verify(message.startsWith(start) && message.length > start.length, message);
            compare(ui.field.text, " " + host + "  ");
            compare(ui.registered.count, 0);
            verify(!TestBench.dataFileExists("urls.json"));
        }

        function test_loggedInServerBecomesTheOnlyOne() {
            TestBench.writeDataFile("urls.json", '[{"id":3,"baseUrl":"https://stale.example","jwt":"","expireAt":0}]');
            const ui = openForm();
            const url = TestBench.serverUrl();
            typeInto(ui.field, url.replace("https://", ""));
            // Enter in the field saves, as the button does.
            keyClick(Qt.Key_Return);
            tryCompare(ui.registered, "count", 1, 10000);
            verify(ui.button.enabled);
            compare(messages.count, 0);
            const stored = JSON.parse(TestBench.readDataFile("urls.json"));
            compare(stored.length, 1);
            compare(stored[0].baseUrl, url);
            compare(stored[0].jwt, "fresh-token");
        }

        function test_failureSaysWhichItWas_data() {
            const example = "It looks like https://orders.example.com";
            return [{
                    "tag": "empty",
                    "typed": "",
                    "message": "Type the order server's URL first. " + example
                }, {
                    "tag": "blanks only",
                    "typed": "   ",
                    "message": "Type the order server's URL first. " + example
                }, {
                    "tag": "hello world",
                    "typed": "hello world",
                    "message": "\u201Chello world\u201D is not an order server's URL. " + example
                }, {
                    "tag": "another scheme",
                    "typed": "ftp://orders.example.com",
                    "message": "\u201Cftp://orders.example.com\u201D is not an order server's URL. " + example
                }, {
                    "tag": "closed port",
                    "typed": "127.0.0.1:1",
                    "message": "No order server could be reached at https://127.0.0.1:1: Connection refused"
                }, {
                    "tag": "refused login",
                    "server": "refusing",
                    "message": "The order server at %1 refused the login: check the login name and secret in the station's settings file"
                }, {
                    "tag": "http",
                    "server": "http",
                    "message": "%1 is not a secure connection: the station logs in to order servers only over https://, as in https://orders.example.com"
                }, {
                    "tag": "HTTP in capitals, with a password",
                    "server": "HTTP with user-info",
                    "message": "%1 is not a secure connection: the station logs in to order servers only over https://, as in https://orders.example.com"
                }];
        }

        // Every failure read "Cannot access to : <url>", and an http:// address was sent to
        // "https://http//…" with the login secret.
        function test_failureSaysWhichItWas(data) {
            const ui = openForm();
            let typed = data.typed;
            let shown = "";
            if (data.server === "refusing") {
                typed = TestBench.refusingServerUrl();
                shown = typed;
            } else if (data.server === "http") {
                typed = TestBench.serverUrl().replace("https://", "http://");
                shown = typed;
            } else if (data.server === "HTTP with user-info") {
                const address = TestBench.serverUrl().replace("https://", "");
                typed = "HTTP://station:hunter2@" + address;
                shown = "http://" + address;
            }
            const loginsBefore = TestBench.loginCount();
            if (typed !== "")
                typeInto(ui.field, typed);
            mouseClick(ui.button);
            tryCompare(messages, "count", 1, 10000);
            compare(Array.from(messages.signalArguments[0]), ["Error", data.message.replace("%1", shown)]);
            verify(!messages.signalArguments[0][1].includes("hunter2"));
            tryVerify(() => ui.button.enabled);
            compare(ui.field.text, typed);
            compare(ui.registered.count, 0);
            verify(!TestBench.dataFileExists("urls.json"));
            // Nothing reached the server behind an http:// address.
            compare(TestBench.loginCount(), loginsBefore);
        }

        function test_formSaysWhatAUrlLooksLike() {
            const ui = openForm();
            verify(findChild(ui.form, "urlHint").text.includes("https://orders.example.com"));
            compare(ui.field.placeholderText, "https://orders.example.com");
        }

        function test_keyboardOnly_data() {
            return [{
                    "tag": "Enter on OK",
                    "key": Qt.Key_Return
                }, {
                    "tag": "Escape",
                    "key": Qt.Key_Escape
                }];
        }

        // Typing, Enter, and Enter or Escape on the error: the field is ready for the next try.
        function test_keyboardOnly(data) {
            const ui = openForm();
            verify(ui.field.activeFocus, "the form opens ready to type");
            // Nothing listens on port 1: the login is refused at once.
            for (const character of "127.0.0.1:1")
                keyClick(character);
            keyClick(Qt.Key_Return);
            tryCompare(messages, "count", 1, 10000);
            compare(Array.from(messages.signalArguments[0]), ["Error", "No order server could be reached at https://127.0.0.1:1: Connection refused"]);
            const dialog = host.openDialogs[0];
            tryVerify(() => dialog.opened);
            verify(findChild(dialog, "okButton").activeFocus);
            keyClick(data.key);
            tryVerify(() => host.openDialogs.length === 0);
            verify(ui.field.activeFocus, "the focus is back in the field");
            compare(ui.field.text, "127.0.0.1:1");
            compare(ui.registered.count, 0);
        }
    }
}
