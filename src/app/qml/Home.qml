import QtQuick
import QtQuick.Controls
import Tarvo

// The start gate: a spinner while the station finds out whether any order server is registered,
// then the main layout, or the first-run form when none is.
// Left unbound: in Qt 6.4 a loader cannot create a bound component.
Page {
    id: root

    property var controller: HomeController

    Spinner {
        id: spinner
        objectName: "gateSpinner"
        anchors.centerIn: parent
        visible: root.controller.isLoading
        running: visible
    }

    Label {
        objectName: "gateWaitingFor"
        anchors.top: spinner.bottom
        anchors.topMargin: 12
        anchors.horizontalCenter: parent.horizontalCenter
        visible: spinner.visible && text !== ""
        text: root.controller.waitingFor === "" ? "" : "Logging in to " + root.controller.waitingFor
        font.pixelSize: 16
    }

    Loader {
        anchors.fill: parent
        active: !root.controller.isLoading && root.controller.hasRemoteSource
        sourceComponent: mainLayout
    }

    // Only a station without a server asks for one: its type is read then.
    Loader {
        id: addUrl
        anchors.fill: parent
        active: !root.controller.isLoading && !root.controller.hasRemoteSource
        source: "widgets/AddUrl.qml"
    }

    Connections {
        target: addUrl.item
        function onRegistered() {
            root.StackView.view.push(mainLayout); // qmllint disable unqualified
        }
    }

    Component {
        id: mainLayout
        MainLayout {}
    }
}
