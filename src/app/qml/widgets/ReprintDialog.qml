pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarvo

// "Print again on": the installation's printers with a check each, as the controller's question
// lists them (customer receipt printers first and checked). A printer that cannot print the order
// shows why and cannot be checked. "Print" sends the checked printers back; "Cancel" prints nothing.
AlertDialog {
    id: root

    /// The controller's question (ReprintChoiceView).
    property var choice: ({})
    // The names checked now, in the question's order.
    property var checkedNames: []

    /// The operator chose: print `orderKey` again on `printers`.
    signal chosen(string orderKey, var printers)

    objectName: "reprintDialog"
    title: "Print again on"
    defaultButton: printButton

    function ask(question) {
        root.choice = question;
        const names = [];
        for (const printer of question.printers) {
            if (printer.enabled && printer.checked)
                names.push(printer.name);
        }
        root.checkedNames = names;
        root.open();
    }

    function setChecked(name, on) {
        const names = [];
        for (const printer of root.choice.printers) {
            const keep = printer.name === name ? on : root.checkedNames.indexOf(printer.name) >= 0;
            if (keep)
                names.push(printer.name);
        }
        root.checkedNames = names;
    }

    contentItem: Column { // qmllint disable deferred-property-id
        spacing: 4

        Label {
            text: root.choice.orderLabel ?? ""
            font.pixelSize: 16
            bottomPadding: 8
        }

        Repeater {
            model: root.choice.printers ?? []

            delegate: Column {
                id: row
                required property var modelData

                CheckBox {
                    objectName: "reprintPrinter_" + row.modelData.name
                    text: row.modelData.name + " · " + row.modelData.kind
                    enabled: row.modelData.enabled
                    checked: root.checkedNames.indexOf(row.modelData.name) >= 0
                    font.pixelSize: 16
                    onToggled: root.setChecked(row.modelData.name, checked)
                }
                Label {
                    visible: row.modelData.reason !== ""
                    text: row.modelData.reason
                    leftPadding: 40
                    color: Theme.textMuted
                }
            }
        }
    }

    footer: RowLayout {
        Item {
            Layout.fillWidth: true
        }
        TextButton {
            objectName: "reprintCancelButton"
            text: "Cancel"
            Layout.margins: 8
            onClicked: root.close()
        }
        TextButton {
            id: printButton
            objectName: "reprintPrintButton"
            text: "Print"
            enabled: root.checkedNames.length > 0
            Layout.margins: 8
            onClicked: {
                root.chosen(root.choice.orderKey, root.checkedNames);
                root.close();
            }
        }
    }
}
