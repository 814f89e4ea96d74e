#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <QCoroTask>

namespace tarvo {

class ConfirmationRequest;

/// Lets C++ open the station's dialogs without a view. Each request is a signal that the root
/// window's dialog host turns into a modal dialog, stacked above every dialog already open.
/// No dialog shows the user-info of a URL: a password may be written there.
class DialogService : public QObject {
    Q_OBJECT

public:
    explicit DialogService(QObject *parent = nullptr);

    /// A message dialog titled "Error"; returns at once.
    void showErrorDialog(const QString &message);
    /// An "Error" dialog for a failure found in the background (printing, a damaged file). While
    /// a dialog with the same message is open, a second one is not stacked on it (a different
    /// message still is). The failure reporter's requests come here.
    void showFailure(const QString &message);
    /// Closes the dialog that showFailure() opened with this message, if it is still open: the
    /// failure is over.
    void withdrawFailure(const QString &message);
    /// A message dialog titled "Success"; returns at once.
    void showSuccess(const QString &message);
    /// "Are you sure to delete ?", with `subject` (what would be deleted) on the line below when it
    /// is given: true only for "Confirm"; "Cancel" or a click outside give false.
    QCoro::Task<bool> showConfirmationDialog(QString subject = {});
    /// A question with two answers, on buttons named `yes` and `no`: true only for `yes`; `no` or a
    /// click outside give false, so `no` must be the answer that loses nothing.
    QCoro::Task<bool> ask(QString title, QString question, QString yes, QString no);
    /// The re-login dialog with its message; its Refresh button calls the order controller. Not
    /// repeated while one is open.
    void showRefreshDialog(const QString &message);

    /// The dialog host answers a confirmation request.
    Q_INVOKABLE void answerConfirmation(int requestId, bool confirmed);
    /// The dialog host closed a message dialog.
    Q_INVOKABLE void messageClosed(const QString &title, const QString &message);
    /// The dialog host closed the re-login dialog.
    Q_INVOKABLE void refreshClosed();

signals:
    void messageRequested(const QString &title, const QString &message);
    void confirmationRequested(int requestId, const QString &title, const QString &message);
    /// A question of ask(); answered through answerConfirmation() like a confirmation.
    void questionRequested(int requestId, const QString &title, const QString &message, const QString &yes,
                           const QString &no);
    void refreshRequested(const QString &message);
    /// The message dialog with this title and message should close, if one is open.
    void messageWithdrawn(const QString &title, const QString &message);
    /// A confirmation was answered (after the waiting code got its answer).
    void confirmationAnswered(int requestId, bool confirmed);

private:
    QCoro::Task<bool> answerOf(int requestId);

    int m_nextRequestId = 1;
    QSet<QString> m_openMessages; ///< title and message of each message dialog open now
    bool m_refreshOpen = false;
    QHash<int, QPointer<ConfirmationRequest>> m_openConfirmations;
};

} // namespace tarvo
