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

        name: "UrlSettings"
        when: windowShown

        SignalSpy {
            id: messages
            target: DialogService
            signalName: "messageRequested"
        }

        SignalSpy {
            id: confirmations
            target: DialogService
            signalName: "confirmationRequested"
        }

        SignalSpy {
            id: questions
            target: DialogService
            signalName: "questionRequested"
        }

        Component {
            id: panelComponent
            UrlSettings {
                width: root.width
                height: root.height
            }
        }

        function init() {
            TestBench.resetData();
            SettingsController.loadSources();
            SettingsController.urlText = "";
            messages.clear();
            confirmations.clear();
            questions.clear();
        }

        function register(sources) {
            TestBench.writeDataFile("urls.json", JSON.stringify(sources.map(source => ({
                                "id": source.id,
                                "baseUrl": source.baseUrl,
                                "jwt": "old-token",
                                "expireAt": 0
                            }))));
            SettingsController.loadSources();
        }

        function openPanel() {
            return createTemporaryObject(panelComponent, root);
        }

        function cardTitles(panel) {
            const list = findChild(panel, "sourceList");
            waitForItemPolished(list);
            const titles = [];
            for (let i = 0; i < list.count; ++i)
                titles.push(findChild(list.itemAtIndex(i), "sourceTitle").text);
            return titles;
        }

        function card(panel, index) {
            const list = findChild(panel, "sourceList");
            waitForItemPolished(list);
            return list.itemAtIndex(index);
        }

        function typeInto(field, text) {
            mouseClick(field);
            field.selectAll();
            keyClick(Qt.Key_Delete);
            for (const character of text)
                keyClick(character);
            compare(field.text, text);
        }

        function storedUrls() {
            return JSON.parse(TestBench.readDataFile("urls.json")).map(source => source.id + " " + source.baseUrl);
        }

        function test_editingAServer() {
            register([{
                        "id": 7,
                        "baseUrl": "https://a.example"
                    }, {
                        "id": 9,
                        "baseUrl": "https://b.example"
                    }]);
            const panel = openPanel();
            const field = findChild(panel, "urlField");
            const button = findChild(panel, "saveButton");
            compare(cardTitles(panel), ["https://a.example", "https://b.example"]);
            compare(button.text, "Save");

            // Tapping a card (away from its bin) picks it for editing, and the card shows it.
            verify(!findChild(card(panel, 0), "editingMark").visible);
            mouseClick(card(panel, 0), 60, card(panel, 0).height / 2);
            compare(field.text, "https://a.example");
            compare(button.text, "Update");
            verify(findChild(card(panel, 0), "editingMark").visible);
            verify(!findChild(card(panel, 1), "editingMark").visible);
            compare(confirmations.count, 0);

            // A login that is still under way shows the spinner and cannot be started twice; once it
            // fails, the typed text and the choice stay for another try.
            const silentHost = TestBench.silentServerUrl().replace("https://", "");
            const before = TestBench.silentLoginCount();
            typeInto(field, "  " + silentHost + " ");
            mouseClick(button);
            tryVerify(() => TestBench.silentLoginCount() === before + 1);
            verify(!button.enabled);
            verify(findChild(button, "busySpinner").visible);
            mouseClick(button);
            tryVerify(() => button.enabled, 10000);
            verify(!findChild(button, "busySpinner").visible);
            compare(TestBench.silentLoginCount(), before + 1);
            compare(messages.count, 1);
            compare(Array.from(messages.signalArguments[0]), ["Error", "Cannot access to : " + silentHost]);
            compare(field.text, "  " + silentHost + " ");
            compare(button.text, "Update");
            compare(storedUrls(), ["7 https://a.example", "9 https://b.example"]);

            // A successful update to a new address asks whether the server moved; as the same
            // server it keeps the id, moves to the end and the panel goes back to adding.
            const url = TestBench.serverUrl();
            typeInto(field, url.replace("https://", ""));
            // Enter in the field saves, as the button does.
            keyClick(Qt.Key_Return);
            tryVerify(() => questions.count === 1, 10000);
            compare(questions.signalArguments[0][3], "Same server");
            compare(questions.signalArguments[0][4], "Another server");
            compare(messages.count, 1);
            DialogService.answerConfirmation(questions.signalArguments[0][0], true);
            tryVerify(() => messages.count === 2, 10000);
            compare(Array.from(messages.signalArguments[1]), ["Success", "URL saved successfully"]);
            compare(button.text, "Save");
            compare(field.text, "");
            compare(cardTitles(panel), ["https://b.example", url]);
            compare(storedUrls(), ["9 https://b.example", "7 " + url]);
            verify(!findChild(card(panel, 1), "editingMark").visible);
        }

        function test_removalWaitsForTheAnswer_data() {
            return [
                {
                    "tag": "confirmed",
                    "confirmed": true,
                    "left": ["https://b.example"]
                },
                {
                    "tag": "cancelled",
                    "confirmed": false,
                    "left": ["https://a.example", "https://b.example"]
                }
            ];
        }

        function test_removalWaitsForTheAnswer(data) {
            register([{
                        "id": 7,
                        "baseUrl": "https://a.example"
                    }, {
                        "id": 9,
                        "baseUrl": "https://b.example"
                    }]);
            const panel = openPanel();
            mouseClick(findChild(card(panel, 0), "deleteButton"));
            compare(confirmations.count, 1);
            const request = Array.from(confirmations.signalArguments[0]);
            // The question names the server that would go.
            compare(request.slice(1), ["Confirmation", "Are you sure to delete ?\nhttps://a.example"]);
            // Nothing is removed, and no server is picked, before the answer.
            compare(cardTitles(panel), ["https://a.example", "https://b.example"]);
            compare(findChild(panel, "saveButton").text, "Save");

            DialogService.answerConfirmation(request[0], data.confirmed);
            tryVerify(() => cardTitles(panel).length === data.left.length);
            compare(cardTitles(panel), data.left);
            compare(JSON.parse(TestBench.readDataFile("urls.json")).map(source => source.baseUrl), data.left);
        }

        // Two entries of one server: the later one says so, and no card shows a URL's password.
        function test_secondEntryOfAServerIsMarked() {
            register([{
                        "id": 7,
                        "baseUrl": "https://a.example"
                    }, {
                        "id": 9,
                        "baseUrl": "https://counter:secret@A.example/"
                    }]);
            const panel = openPanel();
            compare(cardTitles(panel), ["https://a.example", "https://a.example/"]);
            verify(!findChild(card(panel, 0), "duplicateMark").visible);
            verify(findChild(card(panel, 1), "duplicateMark").visible);
        }

        // The drop-downs, the bin and the buttons showed no focus: Tab went nowhere visible.
        function test_tabShowsWhereTheFocusIsAndEnterUsesIt() {
            register([{
                        "id": 7,
                        "baseUrl": "https://a.example"
                    }]);
            const panel = openPanel();
            const field = findChild(panel, "urlField");
            mouseClick(field);
            verify(field.activeFocus);
            const bin = findChild(card(panel, 0), "deleteButton");
            const save = findChild(panel, "saveButton");
            const ring = control => findChild(control, "focusRing");
            keyClick(Qt.Key_Tab);
            verify(save.activeFocus);
            verify(ring(save).visible);
            // The server's row, then its bin.
            keyClick(Qt.Key_Tab);
            verify(card(panel, 0).activeFocus);
            verify(ring(card(panel, 0)).visible);
            keyClick(Qt.Key_Tab);
            verify(bin.activeFocus);
            verify(ring(bin).visible);
            verify(!ring(save).visible);
            keyClick(Qt.Key_Return);
            compare(confirmations.count, 1);
            compare(confirmations.signalArguments[0][2], "Are you sure to delete ?\nhttps://a.example");
            DialogService.answerConfirmation(confirmations.signalArguments[0][0], false);
        }
    }
}
