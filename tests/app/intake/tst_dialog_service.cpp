/*
 * Checks which signals DialogService emits and what its confirmation tasks return, without any
 * window. Each test plays the view: it records the requests with a QSignalSpy, reports a dialog
 * closed or answers a confirmation by its id, and then looks at what the service does next. A new
 * service per test keeps open dialogs from carrying over.
 */
#include <QtTest>

#include "run_task.h"
#include "services/dialog_service.h"

using namespace tarvo;

class TestDialogService : public QObject {
    Q_OBJECT

private slots:
    void messagesCarryTheirTitles() {
        DialogService dialogs(nullptr);
        QSignalSpy spy(&dialogs, &DialogService::messageRequested);
        dialogs.showErrorDialog(QStringLiteral("This order has formating issue"));
        dialogs.showSuccess(QString());
        QCOMPARE(spy.size(), 2);
        QCOMPARE(spy[0], (QVariantList{"Error", "This order has formating issue"}));
        QCOMPARE(spy[1], (QVariantList{"Success", ""}));
    }

    void sameFailureIsNotStackedWhileItIsOpen() {
        DialogService dialogs(nullptr);
        QSignalSpy shown(&dialogs, &DialogService::messageRequested);
        QSignalSpy relogin(&dialogs, &DialogService::refreshRequested);
        // The fifteen rounds repeat one failure and one login request while both count as open, so
        // each is announced once.
        for (int poll = 0; poll < 15; ++poll) {
            dialogs.showFailure(QStringLiteral("Receipts cannot be printed"));
            dialogs.showRefreshDialog(QStringLiteral("On stand by mode press to login again"));
        }
        dialogs.showFailure(QStringLiteral("The printed-order register was damaged"));
        QCOMPARE(shown.size(), 2); // a different failure still stacks
        QCOMPARE(relogin.size(), 1);

        // The view hands back title and text of the closed message. From then on the same failure
        // is announced again, taking the count from 2 to 3.
        dialogs.messageClosed(QStringLiteral("Error"), QStringLiteral("Receipts cannot be printed"));
        dialogs.refreshClosed();
        dialogs.showFailure(QStringLiteral("Receipts cannot be printed"));
        dialogs.showRefreshDialog(QStringLiteral("On stand by mode press to login again"));
        QCOMPARE(shown.size(), 3);
        QCOMPARE(relogin.size(), 2);
    }

    void eachConfirmationGetsItsOwnAnswer() {
        DialogService dialogs(nullptr);
        QSignalSpy asked(&dialogs, &DialogService::confirmationRequested);
        // Both requests are emitted before either task is awaited, which is why their ids can be
        // read first.
        auto first = dialogs.showConfirmationDialog();
        auto second = dialogs.showConfirmationDialog();
        QCOMPARE(asked.size(), 2);
        QCOMPARE(asked[0].at(1).toString(), QStringLiteral("Confirmation"));
        QCOMPARE(asked[0].at(2).toString(), QStringLiteral("Are you sure to delete ?"));
        const int firstId = asked[0].at(0).toInt();
        const int secondId = asked[1].at(0).toInt();
        QVERIFY(firstId != secondId);

        // Answered out of order: the later dialog is on top and closes first.
        QTimer::singleShot(0, &dialogs, [&] {
            // A zero timer fires only in a running event loop, so the answers come while the
            // second task is awaited.
            dialogs.answerConfirmation(secondId, true);
            dialogs.answerConfirmation(firstId, false);
        });
        QCOMPARE(test::runTask(std::move(second)), true);
        QCOMPARE(test::runTask(std::move(first)), false);
    }
};

QTEST_GUILESS_MAIN(TestDialogService)
#include "tst_dialog_service.moc"
