import QtQuick
import QtTest
import Tarvo

Item {
    id: root

    width: 800
    height: 600

    TestCase {
        id: testCase

        name: "Home"
        when: windowShown

        QtObject {
            id: gate
            property bool isLoading: true
            property bool hasRemoteSource: false
        }

        Component {
            id: homeComponent
            Home {
                width: root.width
                height: root.height
                controller: gate
            }
        }

        function test_spinnerThenFirstRunForm() {
            gate.isLoading = true;
            gate.hasRemoteSource = false;
            const home = createTemporaryObject(homeComponent, root);
            verify(findChild(home, "gateSpinner").visible);
            verify(!findChild(home, "addUrl"));
            gate.isLoading = false;
            verify(!findChild(home, "gateSpinner").visible);
            verify(findChild(home, "addUrl"));
        }
    }
}
