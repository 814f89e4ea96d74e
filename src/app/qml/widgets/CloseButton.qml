import QtQuick
import QtQuick.Controls
import Tarvo

// The red cross in a dialog's title row: closes the dialog and does nothing else.
ToolButton {
    id: root

    objectName: "closeButton"
    Accessible.name: "Close"
    implicitWidth: 40
    implicitHeight: 40
    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()

    contentItem: CloseIcon {
        color: Theme.close
    }

    background: Rectangle {
        radius: 5
        color: root.down ? Theme.closePressed : "transparent"

        FocusRing {
            target: root
        }
    }
}
