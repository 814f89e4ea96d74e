import QtQuick
import QtTest
import Tarvo

Item {
    id: root

    width: 800
    height: 600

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
                }, {
                    "tag": "click outside",
                    "button": "",
                    "calls": []
                }];
        }

        function test_refreshDialog(data) {
            DialogService.refreshRequested("On stand by mode press to login again");
            const dialog = topDialog();
            compare(dialog.message, "On stand by mode press to login again");
            data.button ? mouseClick(findChild(dialog, data.button)) : clickOutside();
            // "Refresh" closes at once, before any login is answered.
            tryVerify(() => host.openDialogs.length === 0);
            compare(fake.calls, data.calls);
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
