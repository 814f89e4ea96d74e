/*
 * Runs the first-run form from typed address to stored server. save() is the guard and saveTask()
 * the work, a coroutine that suspends while the login is under way and then either shows an error
 * dialog or writes the register and emits registered(). m_isLoading ties the two together: it is
 * set before the wait and cleared on each path where the controller still exists.
 */
#include "controllers/add_url_controller.h"

#include <QPointer>

#include "errors.h"
#include "intake/new_server_login.h"
#include "reporting/log_service.h"
#include "services/dialog_service.h"
#include "station.h"
#include "system/data_file.h"

namespace tarvo {

AddUrlController::AddUrlController(QObject *parent)
    : AddUrlController(UrlService(), Station::instance().dialogs(), parent) {}

AddUrlController::AddUrlController(UrlService urls, DialogService *dialogs, QObject *parent)
    : QObject(parent)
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
    // Closing the form during the login can delete this object, so the pointer is checked before
    // members are touched again.
    QPointer<AddUrlController> self(this);
    setLoading(true);
    // Named first: GCC 12 destroys a temporary built in a co_await call's arguments twice.
    const QString typed = m_urlText;
    const NewServerLogin login = co_await NewServerLogin::attempt(typed, RemoteSource::randomId());
    if (!self)
        co_return;
    if (login.outcome != NewServerLogin::Outcome::LoggedIn) {
        setLoading(false);
        m_dialogs->showErrorDialog(login.message());
        co_return;
    }
    // A failure to keep the old register aside or to save the new one ends in the outer catch:
    // registered() is not emitted and the form can be tried again.
    try {
        // An unreadable register is kept aside, never silently overwritten.
        try {
            // Read only to see whether it throws; the servers it returns are dropped.
            std::ignore = m_urls.get();
        } catch (const TarvoError &) {
            DataFile::keepAside(m_urls.path());
        }
        m_urls.save({login.source});
    } catch (const TarvoError &error) {
        setLoading(false);
        m_dialogs->showErrorDialog(QStringLiteral("The order server could not be registered: ") +
                                   error.text());
        co_return;
    }
    LogService::save(QStringLiteral("Url Saved"));
    // Cleared before registered(), so its listeners find the form idle.
    setLoading(false);
    emit registered();
}

void AddUrlController::setLoading(bool loading) {
    if (loading == m_isLoading)
        return;
    m_isLoading = loading;
    emit isLoadingChanged();
}

} // namespace tarvo
