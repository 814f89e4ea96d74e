import QtQuick
import QtTest
import Tarvo

Item {
    id: root

    width: 400
    height: 200

    TestCase {
        id: testCase

        name: "BusyButton"
        when: windowShown

        ColourProbe {
            id: probe
        }

        Component {
            id: buttonComponent
            BusyButton {
                x: 20
                y: 20
                width: 80
                height: 50
                text: "Save"
            }
        }

        // While a login ran, the button was a blank dark box: its spinner had the fill's own colour.
        function test_spinnerShowsOnTheBusyButton() {
            const button = createTemporaryObject(buttonComponent, root, {
                    "busy": true
                });
            const spinner = findChild(button, "busySpinner");
            verify(spinner.visible && spinner.running);
            verify(!button.enabled);
            const fill = button.background.color;
            verify(probe.contrast(spinner.color, fill) >= 4.5, "spinner " + spinner.color + " on " + fill);
            waitForRendering(button);
            const seen = probe.count(grabImage(button), spinner.color, 0.12);
            verify(seen > 40, seen + " pixels of the spinner's colour");
        }
    }
}
