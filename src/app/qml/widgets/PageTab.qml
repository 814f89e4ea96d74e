import QtQuick
import QtQuick.Controls
import Tarvo

// A tab whose look says which page is open: the open one bold, tinted and underlined in the
// station's colour, the others plain. The Basic style draws the open tab lighter than the others,
// which reads the wrong way round.
TabButton {
    id: root

    font.bold: root.checked
    Accessible.name: root.text + (root.checked ? ", shown" : "")

    contentItem: Label {
        text: root.text
        font: root.font
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        color: root.checked ? Theme.textStrong : Theme.textMuted
    }

    background: Rectangle {
        objectName: "tabBackground"
        implicitHeight: 40
        color: root.checked ? Theme.selectedSurface : Theme.surface

        Rectangle {
            objectName: "tabUnderline"
            anchors.bottom: parent.bottom
            width: parent.width
            height: root.checked ? 3 : 1
            color: root.checked ? Theme.primary : Theme.outline
        }
    }
}
