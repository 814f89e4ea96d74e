import QtQuick

// A black rule between the blocks of the details panel.
Rectangle {
    width: 500
    height: 1
    color: "black"
}
