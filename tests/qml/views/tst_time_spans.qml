import QtQuick
import QtTest
import Tarvo

Item {
    id: root

    width: 400
    height: 300

    TestCase {
        id: testCase

        name: "TimeSpans"
        when: windowShown

        Component {
            id: pickerComponent
            TimeSpans {
            }
        }

        SignalSpy {
            id: picked
            signalName: "picked"
        }

        function test_startsOnFifteenMinutesAndMovesTheMark() {
            const picker = createTemporaryObject(pickerComponent, root);
            picked.clear();
            picked.target = picker;
            compare(picker.selectedSeconds, 900);
            verify(findChild(findChild(picker, "span 15 minutes"), "check").visible);
            const list = findChild(picker, "spanList");
            list.positionViewAtEnd();
            const last = findChild(picker, "span 2 hour");
            mouseClick(last);
            mouseClick(last);
            compare(picked.count, 2);
            compare(picked.signalArguments[1][0], 7200);
            compare(picker.selectedSeconds, 7200);
            verify(findChild(last, "check").visible);

            // The selection stays while the list scrolls back.
            list.positionViewAtBeginning();
            verify(!findChild(findChild(picker, "span 15 minutes"), "check").visible);
            compare(picker.selectedSeconds, 7200);
        }
    }
}
