#include "services/dialog_service.h"

#include <QCoroSignal>
#include <QQmlEngine>

#include "services/confirmation_request.h"
#include "station.h"

namespace tarvo {

DialogService::DialogService(QObject *parent)
    : QObject(parent) {}

DialogService *DialogService::create(QQmlEngine *, QJSEngine *) {
    DialogService *service = Station::instance().dialogs();
    QQmlEngine::setObjectOwnership(service, QQmlEngine::CppOwnership);
    return service;
}

void DialogService::showErrorDialog(const QString &message) {
    emit messageRequested(QStringLiteral("Error"), message);
}

void DialogService::showSuccess(const QString &message) {
    emit messageRequested(QStringLiteral("Success"), message);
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
    emit refreshRequested(message);
}

void DialogService::answerConfirmation(int requestId, bool confirmed) {
    if (const QPointer<ConfirmationRequest> request = m_openConfirmations.take(requestId))
        emit request->answered(confirmed);
    emit confirmationAnswered(requestId, confirmed);
}

} // namespace tarvo
