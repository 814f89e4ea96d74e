#include "controllers/home_controller.h"

#include <QTimer>

#include "errors.h"
#include "models/server_url.h"
#include "platform/window_control.h"
#include "reporting/log_service.h"
#include "services/dialog_service.h"
#include "system/data_file.h"

namespace tarvo {

HomeController::HomeController(UrlService urls, TokenRenewal renewTokens, AutoLaunch autoLaunch,
                               WindowControl *window, DialogService *dialogs, QObject *parent)
    : QObject(parent)
    , m_urls(std::move(urls))
    , m_renewTokens(std::move(renewTokens))
    , m_autoLaunch(std::move(autoLaunch))
    , m_window(window)
    , m_dialogs(dialogs) {}

void HomeController::start() {
    if (m_started)
        return;
    m_started = true;
    windowSetup();
    // One turn later, so that an error dialog of the check finds the window's dialog host listening.
    QTimer::singleShot(0, this, [this] { [[maybe_unused]] auto check = handleRemoteSource(); });
    enableAutoLaunch();
}

void HomeController::windowSetup() {
    if (!m_window)
        return;
    m_window->maximize();
    m_window->setTitle(QStringLiteral("Tarvo"));
}

QCoro::Task<void> HomeController::handleRemoteSource() {
    QPointer<HomeController> self(this);
    bool exists = false;
    QList<RemoteSource> sources;
    try {
        exists = m_urls.urlExists();
        if (exists) {
            storeDrawnIds();
            const Result result = m_urls.get();
            if (result.success)
                sources = *result.dataAs<QList<RemoteSource>>();
        }
    } catch (const std::exception &error) {
        reportUnreadableRegister(QString::fromUtf8(error.what()));
        settle(false);
        co_return;
    }
    if (!sources.isEmpty() && m_renewTokens) {
        try {
            // Named first: GCC 12 destroys a temporary built inside a co_await's arguments twice.
            const Progress progress = [self](const QString &baseUrl) {
                if (self)
                    self->setWaitingFor(baseUrl);
            };
            co_await m_renewTokens(sources, progress);
        } catch (const std::exception &error) {
            // A login reply that cannot be read does not hold the gate: the orders page offers a
            // re-login when a server refuses the old token.
            LogService::save(QString::fromUtf8(error.what()));
        }
    }
    if (self)
        settle(exists);
}

void HomeController::storeDrawnIds() {
    // An entry without an id gets a new one at every read, and the login's token, stored by id,
    // would then find no entry: fix the ids first.
    try {
        m_urls.storeDrawnIds();
    } catch (const IoError &error) {
        LogService::save(error.text());
    }
}

void HomeController::setWaitingFor(const QString &baseUrl) {
    // The start page names the server: never with the password its URL may hold.
    const QString shown = ServerUrl::shown(baseUrl);
    if (m_waitingFor == shown)
        return;
    m_waitingFor = shown;
    emit waitingForChanged();
}

void HomeController::settle(bool exists) {
    // Both flags change before the page looks again, so it goes from the spinner straight to its
    // final content.
    if (m_hasRemoteSource != exists) {
        m_hasRemoteSource = exists;
        emit hasRemoteSourceChanged();
    }
    setWaitingFor(QString());
    m_isLoading = false;
    emit isLoadingChanged();
}

void HomeController::reportUnreadableRegister(const QString &reason) {
    const QString path = m_urls.path();
    QString message = QStringLiteral("Cannot read %1: %2").arg(path, reason);
    LogService::save(message);
    try {
        const QString keptAs = DataFile::keepAside(path);
        message += QStringLiteral("\nIt was kept as %1. Please add the order server again.").arg(keptAs);
    } catch (const IoError &) {
        message += QStringLiteral("\nIt could not be kept aside either; saving a new URL replaces it.");
    }
    if (m_dialogs)
        m_dialogs->showErrorDialog(message);
}

void HomeController::enableAutoLaunch() {
    // A failing registration is not the operator's concern; the next start tries again.
    try {
        if (!m_autoLaunch.isEnabled())
            m_autoLaunch.enable();
    } catch (const std::exception &) {
    }
}

} // namespace tarvo
