import QtQuick
import Tarvo

// A black rule across the details panel, between its blocks.
Rectangle {
    width: parent ? parent.width : 500
    height: 1
    color: Theme.divider
}
