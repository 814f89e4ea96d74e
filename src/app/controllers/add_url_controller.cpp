#include "controllers/add_url_controller.h"

#include <QPointer>

#include "controllers/settings_controller.h"
#include "errors.h"
#include "models/server_url.h"
#include "reporting/log_service.h"
#include "services/dialog_service.h"
#include "station.h"
#include "storage/data_file.h"

namespace tarvo {

AddUrlController::AddUrlController(QObject *parent)
    : AddUrlController(AuthService(), UrlService(), Station::instance().dialogs(), parent) {}

AddUrlController::AddUrlController(AuthService auth, UrlService urls, DialogService *dialogs, QObject *parent)
    : QObject(parent)
    , m_auth(std::move(auth))
    , m_urls(std::move(urls))
    , m_dialogs(dialogs) {}

void AddUrlController::setUrlText(const QString &text) {
    if (text == m_urlText)
        return;
    m_urlText = text;
    emit urlTextChanged();
}

void AddUrlController::save() {
    // Enter in the field while a login is under way starts no second one.
    if (m_isLoading)
        return;
    saveTask();
}

QCoro::Task<> AddUrlController::saveTask() {
    QPointer<AddUrlController> self(this);
    setLoading(true);
    const QString typed = m_urlText.trimmed();
    try {
        const RemoteSource candidate{RemoteSource::randomId(), SettingsController::normalisedUrl(typed),
                                     QString(), 0};
        const Result login = co_await m_auth.newLogin(candidate);
        if (!self)
            co_return;
        if (!login.success) {
            setLoading(false);
            m_dialogs->showErrorDialog(QStringLiteral("Cannot access to : ") + ServerUrl::shown(typed));
            co_return;
        }
        // An unreadable register is kept aside, never silently overwritten.
        try {
            std::ignore = m_urls.get();
        } catch (const TarvoError &) {
            DataFile::keepAside(m_urls.path());
        }
        m_urls.save({*login.dataAs<RemoteSource>()});
        LogService::save(QStringLiteral("Url Saved"));
        setLoading(false);
        emit registered();
    } catch (const TarvoError &error) {
        if (!self)
            co_return;
        setLoading(false);
        m_dialogs->showErrorDialog(QStringLiteral("Cannot access to : ") + ServerUrl::shown(typed) +
                                   QStringLiteral(" (") + error.text() + QLatin1Char(')'));
    }
}

void AddUrlController::setLoading(bool loading) {
    if (loading == m_isLoading)
        return;
    m_isLoading = loading;
    emit isLoadingChanged();
}

} // namespace tarvo
