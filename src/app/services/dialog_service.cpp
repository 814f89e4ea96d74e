#include "services/dialog_service.h"

#include <QCoroSignal>

#include "models/server_url.h"
#include "reporting/failure_reporter.h"
#include "services/confirmation_request.h"

namespace tarvo {

namespace {

QString messageKey(const QString &title, const QString &message) {
    return title + QLatin1Char('\n') + message;
}

// Every text a dialog shows passes here: a URL in it loses its user-info.
QString shown(const QString &text) {
    return ServerUrl::withoutUserInfo(text);
}

} // namespace

DialogService::DialogService(QObject *parent)
    : QObject(parent) {
    // Failures found below the views (printing, damaged files) reach the operator here.
    connect(&FailureReporter::instance(), &FailureReporter::operatorMustSee, this,
            &DialogService::showFailure);
    connect(&FailureReporter::instance(), &FailureReporter::operatorNeedNotSee, this,
            &DialogService::withdrawFailure);
}

void DialogService::showErrorDialog(const QString &message) {
    emit messageRequested(QStringLiteral("Error"), shown(message));
}

void DialogService::showFailure(const QString &failure) {
    // A failure that ends and comes back while its first dialog is still open stacks no second.
    const QString message = shown(failure);
    const QString key = messageKey(QStringLiteral("Error"), message);
    if (m_openMessages.contains(key))
        return;
    m_openMessages.insert(key);
    emit messageRequested(QStringLiteral("Error"), message);
}

void DialogService::withdrawFailure(const QString &failure) {
    const QString message = shown(failure);
    if (m_openMessages.remove(messageKey(QStringLiteral("Error"), message)))
        emit messageWithdrawn(QStringLiteral("Error"), message);
}

void DialogService::showSuccess(const QString &message) {
    // Each success answers an action of the operator's own: it is always told.
    emit messageRequested(QStringLiteral("Success"), shown(message));
}

void DialogService::messageClosed(const QString &title, const QString &message) {
    m_openMessages.remove(messageKey(title, message));
}

QCoro::Task<bool> DialogService::showConfirmationDialog(QString subject) {
    const int requestId = m_nextRequestId++;
    QString message = QStringLiteral("Are you sure to delete ?");
    if (!subject.isEmpty())
        message += QLatin1Char('\n') + shown(subject);
    // Waiting starts before the request goes out: a view may answer while the signal is handled.
    QCoro::Task<bool> answer = answerOf(requestId);
    emit confirmationRequested(requestId, QStringLiteral("Confirmation"), message);
    co_return co_await std::move(answer);
}

QCoro::Task<bool> DialogService::ask(QString title, QString question, QString yes, QString no) {
    const int requestId = m_nextRequestId++;
    QCoro::Task<bool> answer = answerOf(requestId);
    emit questionRequested(requestId, shown(title), shown(question), yes, no);
    co_return co_await std::move(answer);
}

QCoro::Task<bool> DialogService::answerOf(int requestId) {
    auto *request = new ConfirmationRequest(this);
    m_openConfirmations.insert(requestId, request);
    const bool confirmed = co_await qCoro(request, &ConfirmationRequest::answered);
    request->deleteLater();
    co_return confirmed;
}

void DialogService::showRefreshDialog(const QString &message) {
    if (m_refreshOpen)
        return;
    m_refreshOpen = true;
    emit refreshRequested(shown(message));
}

void DialogService::refreshClosed() {
    m_refreshOpen = false;
}

void DialogService::answerConfirmation(int requestId, bool confirmed) {
    if (const QPointer<ConfirmationRequest> request = m_openConfirmations.take(requestId))
        emit request->answered(confirmed);
    emit confirmationAnswered(requestId, confirmed);
}

} // namespace tarvo
