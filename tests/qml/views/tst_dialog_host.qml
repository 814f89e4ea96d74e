import QtQuick
import QtQuick.Controls
import QtTest
import Tarvo

Item {
    id: root

    width: 800
    height: 600

    // Where the operator was typing when a dialog opened: clear of the notices' band at the foot.
    TextField {
        id: field
        x: 20
        y: 20
        width: 200
    }

    DialogHost {
        id: host
        anchors.fill: parent
        orderController: fake
    }

    TestCase {
        id: testCase

        name: "DialogHost"
        when: windowShown

        FakeOrderController {
            id: fake
        }

        SignalSpy {
            id: answers
            target: DialogService
            signalName: "confirmationAnswered"
        }

        function init() {
            fake.reset();
            answers.clear();
        }

        function cleanup() {
            for (const dialog of host.openDialogs)
                dialog.close();
            tryVerify(() => host.openDialogs.length === 0);
        }

        function topDialog() {
            const open = host.openDialogs;
            tryVerify(() => open[open.length - 1].opened);
            return open[open.length - 1];
        }

        function clickOutside() {
            mouseClick(root, 5, 5);
        }

        function test_messagesStackAndCloseInOrder_data() {
            return [{
                    "tag": "OK",
                    "byOk": true
                }, {
                    "tag": "click outside",
                    "byOk": false
                }];
        }

        function test_messagesStackAndCloseInOrder(data) {
            DialogService.messageRequested("Error", "first");
            DialogService.messageRequested("Success", "second");
            compare(host.openDialogs.length, 2);
            compare(topDialog().title, "Success");
            compare(topDialog().message, "second");
            data.byOk ? mouseClick(findChild(topDialog(), "okButton")) : clickOutside();
            tryVerify(() => host.openDialogs.length === 1);
            compare(topDialog().title, "Error");
            compare(topDialog().message, "first");
            data.byOk ? mouseClick(findChild(topDialog(), "okButton")) : clickOutside();
            tryVerify(() => host.openDialogs.length === 0);
        }

        // A failure that ended closes its own dialog, and only that one.
        function test_withdrawnMessageCloses() {
            DialogService.messageRequested("Error", "Receipts cannot be printed: gone.");
            DialogService.messageRequested("Error", "Another trouble.");
            compare(host.openDialogs.length, 2);
            DialogService.messageWithdrawn("Error", "Receipts cannot be printed: gone.");
            tryVerify(() => host.openDialogs.length === 1);
            compare(host.openDialogs[0].message, "Another trouble.");
        }

        function test_emptyMessageShowsTitleAndOk() {
            DialogService.messageRequested("Error", "");
            const dialog = topDialog();
            compare(dialog.title, "Error");
            verify(!findChild(dialog, "messageText").visible);
            verify(findChild(dialog, "okButton").visible);
        }

        function test_confirmation_data() {
            return [{
                    "tag": "Confirm",
                    "button": "confirmButton",
                    "answer": true
                }, {
                    "tag": "Cancel",
                    "button": "cancelButton",
                    "answer": false
                }, {
                    "tag": "click outside",
                    "button": "",
                    "answer": false
                }];
        }

        function test_confirmation(data) {
            DialogService.confirmationRequested(41, "Confirmation", "Are you sure to delete ?");
            const dialog = topDialog();
            compare(dialog.title, "Confirmation");
            compare(dialog.message, "Are you sure to delete ?");
            data.button ? mouseClick(findChild(dialog, data.button)) : clickOutside();
            tryCompare(answers, "count", 1);
            compare([answers.signalArguments[0][0], answers.signalArguments[0][1]], [41, data.answer]);
            tryVerify(() => host.openDialogs.length === 0);
        }

        function test_refreshDialog_data() {
            return [{
                    "tag": "Refresh",
                    "button": "refreshButton",
                    "calls": [["refreshToken"]]
                }, {
                    "tag": "close button",
                    "button": "closeButton",
                    "calls": []
                }];
        }

        function test_refreshDialog(data) {
            DialogService.refreshRequested("On stand by mode press to login again");
            const dialog = topDialog();
            compare(dialog.message, "On stand by mode press to login again");
            mouseClick(findChild(dialog, data.button));
            // "Refresh" closes at once, before any login is answered.
            tryVerify(() => host.openDialogs.length === 0);
            compare(fake.calls, data.calls);
        }

        // The re-login notice holds nothing up: what lies outside it still takes clicks, and it stays.
        function test_refreshDialogIsNotModal() {
            DialogService.refreshRequested("a.example refused the station's login");
            const dialog = topDialog();
            verify(!dialog.modal);
            mouseClick(field, 10, field.height / 2);
            verify(field.activeFocus, "the field beneath took the click");
            compare(host.openDialogs.length, 1);
            compare(fake.calls, []);
        }

        function open(kind) {
            if (kind === "message")
                DialogService.messageRequested("Error", "Cannot access to : a.example");
            else if (kind === "confirmation")
                DialogService.confirmationRequested(42, "Confirmation", "Are you sure to delete ?");
            else
                DialogService.refreshRequested("On stand by mode press to login again");
            return topDialog();
        }

        function test_keyboard_data() {
            return [{
                    "tag": "OK by Enter",
                    "kind": "message",
                    "key": Qt.Key_Return,
                    "defaultButton": "okButton"
                }, {
                    "tag": "message closed by Escape",
                    "kind": "message",
                    "key": Qt.Key_Escape,
                    "defaultButton": "okButton"
                }, {
                    "tag": "Confirm by Enter",
                    "kind": "confirmation",
                    "key": Qt.Key_Return,
                    "defaultButton": "confirmButton",
                    "answer": true
                }, {
                    "tag": "confirmation cancelled by Escape",
                    "kind": "confirmation",
                    "key": Qt.Key_Escape,
                    "defaultButton": "confirmButton",
                    "answer": false
                }, {
                    "tag": "Refresh by keypad Enter",
                    "kind": "refresh",
                    "key": Qt.Key_Enter,
                    "defaultButton": "refreshButton",
                    "calls": [["refreshToken"]]
                }, {
                    "tag": "re-login closed by Escape",
                    "kind": "refresh",
                    "key": Qt.Key_Escape,
                    "defaultButton": "refreshButton"
                }];
        }

        // Dialogs opened with no button focused, Enter did nothing, and the focus never came back.
        function test_keyboard(data) {
            field.forceActiveFocus();
            const dialog = open(data.kind);
            const button = findChild(dialog, data.defaultButton);
            verify(button.activeFocus, data.defaultButton + " has the focus");
            keyClick(data.key);
            tryVerify(() => host.openDialogs.length === 0);
            if (data.answer !== undefined) {
                tryCompare(answers, "count", 1);
                compare(answers.signalArguments[0][1], data.answer);
            }
            compare(fake.calls, data.calls ?? []);
            verify(field.activeFocus, "the focus is back in the field");
        }

        function test_tabReachesEveryChoice_data() {
            return [{
                    "tag": "message",
                    "kind": "message",
                    "choices": ["OK"]
                }, {
                    "tag": "confirmation",
                    "kind": "confirmation",
                    "choices": ["Cancel", "Confirm"]
                }];
            // The re-login notice is not modal: it leaves the keyboard focus in the page, where the
            // other servers' orders go on being handled.
        }

        // Tab goes round the dialog's choices in reading order, from the default one (the last),
        // and never leaves the dialog; a ring shows where the focus is.
        function test_tabReachesEveryChoice(data) {
            const dialog = open(data.kind);
            tryVerify(() => dialog.opened);
            const seen = [];
            for (let i = 0; i < data.choices.length; ++i) {
                keyClick(Qt.Key_Tab);
                const item = root.Window.activeFocusItem;
                seen.push(item.Accessible.name);
                verify(findChild(item, "focusRing").visible, item.Accessible.name + " shows its ring");
            }
            compare(seen, data.choices);
            keyClick(Qt.Key_Escape);
            tryVerify(() => host.openDialogs.length === 0);
        }

        function test_focusReturnsThroughStackedDialogs() {
            field.forceActiveFocus();
            const first = open("message");
            const second = open("confirmation");
            verify(findChild(second, "confirmButton").activeFocus);
            keyClick(Qt.Key_Escape);
            tryVerify(() => host.openDialogs.length === 1);
            verify(findChild(first, "okButton").activeFocus);
            keyClick(Qt.Key_Return);
            tryVerify(() => host.openDialogs.length === 0);
            verify(field.activeFocus);
        }

        function test_aMessageOverTheRefreshDialogClosesFirst() {
            DialogService.refreshRequested("On stand by mode press to login again");
            DialogService.messageRequested("Error", "Problem with refreshing. please try again");
            mouseClick(findChild(topDialog(), "okButton"));
            tryVerify(() => host.openDialogs.length === 1);
            mouseClick(findChild(topDialog(), "refreshButton"));
            tryVerify(() => host.openDialogs.length === 0);
            compare(fake.calls, [["refreshToken"]]);
        }
    }
}
