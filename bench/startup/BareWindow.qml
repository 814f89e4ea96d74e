import QtQuick
import QtQuick.Controls

// The floor of the start-up bench: a bare Qt Quick window with a list of 500 buttons.
ApplicationWindow {
    id: root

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
            text: "Order " + index
        }
    }
}
