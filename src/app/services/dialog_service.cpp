#include "services/dialog_service.h"

#include <QCoroSignal>

#include "reporting/failure_reporter.h"
#include "services/confirmation_request.h"

namespace tarvo {

namespace {

QString messageKey(const QString &title, const QString &message) {
    return title + QLatin1Char('\n') + message;
}

} // namespace

DialogService::DialogService(QObject *parent)
    : QObject(parent) {
    // Failures found below the views (printing, damaged files) reach the operator here.
    connect(&FailureReporter::instance(), &FailureReporter::operatorMustSee, this,
            &DialogService::showFailure);
}

void DialogService::showErrorDialog(const QString &message) {
    emit messageRequested(QStringLiteral("Error"), message);
}

void DialogService::showFailure(const QString &message) {
    // A failure that ends and comes back while its first dialog is still open stacks no second.
    const QString key = messageKey(QStringLiteral("Error"), message);
    if (m_openMessages.contains(key))
        return;
    m_openMessages.insert(key);
    emit messageRequested(QStringLiteral("Error"), message);
}

void DialogService::showSuccess(const QString &message) {
    // Each success answers an action of the operator's own: it is always told.
    emit messageRequested(QStringLiteral("Success"), message);
}

void DialogService::messageClosed(const QString &title, const QString &message) {
    m_openMessages.remove(messageKey(title, message));
}

QCoro::Task<bool> DialogService::showConfirmationDialog(QString subject) {
    const int requestId = m_nextRequestId++;
    auto *request = new ConfirmationRequest(this);
    m_openConfirmations.insert(requestId, request);
    QString message = QStringLiteral("Are you sure to delete ?");
    if (!subject.isEmpty())
        message += QLatin1Char('\n') + subject;
    emit confirmationRequested(requestId, QStringLiteral("Confirmation"), message);
    const bool confirmed = co_await qCoro(request, &ConfirmationRequest::answered);
    request->deleteLater();
    co_return confirmed;
}

void DialogService::showRefreshDialog(const QString &message) {
    if (m_refreshOpen)
        return;
    m_refreshOpen = true;
    emit refreshRequested(message);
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
