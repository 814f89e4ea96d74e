import QtQuick

// Empty space between the blocks of the details panel.
Item {
    width: 1
    height: 10
}
