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

        name: "AlertSettings"
        when: windowShown

        readonly property string installed: "# from the installer\n[login]\nname = counter\n"

        SignalSpy {
            id: messages
            target: DialogService
            signalName: "messageRequested"
        }

        Component {
            id: panelComponent
            AlertSettings {
                width: root.width
                height: root.height
            }
        }

        function init() {
            TestBench.resetData();
            TestBench.writeSettingsFile(testCase.installed);
            messages.clear();
        }

        function test_saveWritesTheChoicesIntoTheSettingsFile() {
            const panel = createTemporaryObject(panelComponent, root);
            findChild(panel, "soundList").activated(1);
            const volume = findChild(panel, "volumeSlider");
            volume.value = 40;
            volume.moved();
            const wait = findChild(panel, "escalationBox");
            wait.value = 5;
            wait.valueModified();
            compare(findChild(panel, "volumeText").text, "40 %");
            mouseClick(findChild(panel, "saveButton"));
            compare(TestBench.readSettingsFile(), testCase.installed + "\n[alert]\nsound = bell\nvolume = 40\nescalateAfterMinutes = 5\n");
            compare(messages.count, 1);
            compare(messages.signalArguments[0][1], "Settings Saved");
            verify(!findChild(panel, "saveError").visible);
        }

        function test_aSoundFileThatCannotRingIsRefusedOnThePanel() {
            const panel = createTemporaryObject(panelComponent, root);
            findChild(panel, "soundList").activated(3);
            const field = findChild(panel, "soundFileField");
            verify(field.visible);
            field.text = "/nowhere/ding.wav";
            field.textEdited();
            mouseClick(findChild(panel, "saveButton"));
            const error = findChild(panel, "saveError");
            verify(error.visible);
            compare(error.text, "Not saved: The sound file /nowhere/ding.wav does not exist");
            compare(TestBench.readSettingsFile(), testCase.installed);
            compare(messages.count, 0);
            // Nothing the operator chose is lost.
            compare(field.text, "/nowhere/ding.wav");
            compare(findChild(panel, "soundList").currentIndex, 3);
        }
    }
}
