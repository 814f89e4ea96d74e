import QtQuick
import QtQuick.Controls

// The first-run form: the first order server's URL and a Save button.
Item {
    id: root

    objectName: "addUrl"

    Label {
        anchors.centerIn: parent
        width: Math.min(400, root.width)
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: "Add the order server's URL to begin."
        font.pixelSize: 20
    }
}
