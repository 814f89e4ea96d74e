import QtQuick
import QtQuick.Controls
import Tarvo

// A red summary line: a label at the start, an amount at the far end.
Item {
    id: root

    required property string label
    required property string amount

    width: parent ? parent.width : 500
    height: labelText.implicitHeight

    Label {
        id: labelText
        objectName: "amountLabel"
        text: root.label
        color: Theme.emphasis
        font.pixelSize: 18
        font.weight: Font.DemiBold
    }
    Label {
        objectName: "amountValue"
        anchors.right: parent.right
        text: root.amount
        color: Theme.emphasis
        font.pixelSize: 18
        font.weight: Font.DemiBold
    }
}
