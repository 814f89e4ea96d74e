import QtQuick
import QtTest
import Tarvo

// The health strip binds to the station's health model: each state shows its word beside its
// mark in the state's Theme colour, and the side bar's orders entry carries a dot while anything
// is not ok. (The servers' rows
// are fed by the poller; their words are tested with it.)
Item {
    id: root

    width: 1200
    height: 300

    TestCase {
        id: testCase

        name: "HealthStrip"
        when: windowShown

        Component {
            id: stripComponent
            HealthStrip {
                width: root.width
                model: HealthModel
            }
        }

        Component {
            id: sideBarComponent
            SideBar {
                width: 80
                height: root.height
            }
        }

        function cleanup() {
            HealthModel.printerReady("");
        }

        // Each entry's mark colour, by label.
        function marks(strip) {
            const found = {};
            const walk = item => {
                for (let i = 0; i < item.children.length; ++i) {
                    const child = item.children[i];
                    if (child.objectName === "healthEntry")
                        found[child.label] = findChild(child, "healthMark").color;
                    else
                        walk(child);
                }
            };
            walk(strip);
            return found;
        }

        function shown(strip) {
            const words = {};
            const walk = item => {
                for (let i = 0; i < item.children.length; ++i) {
                    const child = item.children[i];
                    if (child.objectName === "healthEntry")
                        words[child.label] = child.word + (child.detail === "" ? "" : " | " + child.detail);
                    else
                        walk(child);
                }
            };
            walk(strip);
            return words;
        }

        function test_eachStateShowsItsWord_data() {
            return [{
                    "tag": "all well",
                    "feed": () => HealthModel.printerReady("Counter printer"),
                    "words": {
                        "Printer": "ready | Counter printer",
                        "Alert": "silent"
                    },
                    "marks": {
                        "Printer": Theme.statusFine,
                        "Alert": Theme.statusFine
                    }
                }, {
                    "tag": "printer failing",
                    "feed": () => HealthModel.printerFailed("No default printer"),
                    "words": {
                        "Printer": "failing | since",
                        "Alert": "silent"
                    },
                    "marks": {
                        "Printer": Theme.statusFailing,
                        "Alert": Theme.statusFine
                    }
                }];
        }

        function test_eachStateShowsItsWord(data) {
            const strip = createTemporaryObject(stripComponent, root);
            data.feed();
            const words = shown(strip);
            for (const label in data.words) {
                const expected = data.words[label];
                // Failures carry their time: compare the word and the start of the detail.
                verify(words[label] !== undefined, label + " is shown");
                compare(words[label].slice(0, expected.length), expected);
            }
            const colours = marks(strip);
            for (const label in data.marks)
                verify(Qt.colorEqual(colours[label], data.marks[label]), label + " is marked " + colours[label]);
            const sideBar = createTemporaryObject(sideBarComponent, root);
            const dot = findChild(findChild(sideBar, "menuItemHome"), "alarmDot");
            compare(dot.visible, data.tag !== "all well");
            verify(!findChild(findChild(sideBar, "menuItemSettings"), "alarmDot").visible);
        }
    }
}
