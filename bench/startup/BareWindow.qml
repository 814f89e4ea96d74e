import QtQuick
import QtQuick.Controls

// The floor of the start-up bench: a bare Qt Quick window with a list of 500 buttons, each named
// after a customer of the simulator's orders. A window that lists those orders must have the fonts
// that draw their names: Chinese and Japanese alone come from a font of their own.
ApplicationWindow {
    id: root

    // The names the simulator gives its orders' customers.
    readonly property var customers: ["Zoë Brontë", "José Álvarez", "Łukasz Nowak", "Siobhán Ó Briain", "Björn Ångström", "Aiko 田中", "Tom Smith", "Priya Patel"]

    width: 1280
    height: 800
    visible: true
    title: "Bare window"

    ListView {
        anchors.fill: parent
        model: 500
        delegate: Button {
            required property int index

            width: ListView.view.width
            text: "Order " + index + " " + root.customers[index % root.customers.length]
        }
    }
}
