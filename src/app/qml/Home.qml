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
        sourceComponent: root.controller.isLoading ? null : root.controller.hasRemoteSource ? mainLayout : addUrl
    }

    Component {
        id: mainLayout
        MainLayout {}
    }

    Component {
        id: addUrl
        // The first server is registered: the main layout opens on top of the gate, which stays below.
        AddUrl {
            onRegistered: root.StackView.view.push(mainLayout) // qmllint disable unqualified
        }
    }
}
