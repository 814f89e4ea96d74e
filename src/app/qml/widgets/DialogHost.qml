pragma ComponentBehavior: Bound
import QtQuick
import Tarvo

// Turns the dialog requests of C++ code into dialogs over the whole window: each request opens a
// new dialog above those already open, and closing the top one uncovers the one below.
Item {
    id: root

    /// Its refreshToken() is what the re-login dialog's "Refresh" starts.
    // Tests hand in a fake. The station leaves it unset: the re-login dialog only opens once the
    // order controller exists, and naming the singleton in a binding would create it (and start
    // polling) before the start gate has logged the servers in again.
    property var orderController: null
    /// The dialogs open now, oldest first.
    property var openDialogs: []
    /// The room the open notices (the dialogs that are not modal) take at the window's foot: the
    /// pages end above it, so a notice covers nothing. A modal dialog asks for an answer first,
    /// and stands over the page.
    readonly property real noticeHeight: root.openDialogs.reduce((room, dialog) => dialog.modal ? room : room + dialog.height, 0)

    // The dialogs' types are read the first time one is shown: most starts show none.
    property var components: ({})

    // Opens the dialog of `file` (beside this one) with `properties` and returns it. `onGone`
    // tells the service that the dialog closed, so the same message may open again.
    function show(file, properties, onGone) {
        if (!root.components[file])
            root.components[file] = Qt.createComponent(file);
        const dialog = root.components[file].createObject(root, properties);
        root.openDialogs = root.openDialogs.concat([dialog]);
        dialog.closed.connect(function () {
            root.openDialogs = root.openDialogs.filter(d => d !== dialog);
            dialog.destroy();
            if (onGone)
                onGone();
        });
        dialog.open();
        return dialog;
    }

    // A yes-or-no question; its answer goes back to the service under `requestId`.
    function ask(requestId, properties) {
        const dialog = root.show("ConfirmationDialog.qml", properties);
        dialog.answered.connect(confirmed => DialogService.answerConfirmation(requestId, confirmed));
    }

    Connections {
        target: DialogService

        function onMessageRequested(title: string, message: string) {
            root.show("MessageDialog.qml", {
                    "title": title,
                    "message": message
                }, () => DialogService.messageClosed(title, message));
        }

        function onConfirmationRequested(requestId: int, title: string, message: string) {
            root.ask(requestId, {
                    "title": title,
                    "message": message
                });
        }

        function onQuestionRequested(requestId: int, title: string, message: string, yes: string, no: string) {
            root.ask(requestId, {
                    "title": title,
                    "message": message,
                    "yesText": yes,
                    "noText": no
                });
        }

        function onMessageWithdrawn(title: string, message: string) {
            for (const dialog of root.openDialogs) {
                if (dialog.title === title && dialog.message === message)
                    dialog.close();
            }
        }

        function onRefreshRequested(message: string) {
            const dialog = root.show("RefreshDialog.qml", {
                    "message": message
                }, () => DialogService.refreshClosed());
            dialog.refresh.connect(() => (root.orderController ?? OrderController).refreshToken());
        }
    }
}
