#include "controllers/settings_controller.h"

#include <QPointer>

#include "errors.h"
#include "reporting/log_service.h"
#include "services/dialog_service.h"

namespace tarvo {

SettingsController::SettingsController(AuthService auth, UrlService urls, DialogService *dialogs,
                                       QObject *parent)
    : QObject(parent)
    , m_auth(std::move(auth))
    , m_urls(std::move(urls))
    , m_dialogs(dialogs) {
    loadSources();
}

QString SettingsController::normalisedUrl(const QString &typed) {
    const QString trimmed = typed.trimmed();
    return trimmed.contains(QLatin1String("https://")) ? trimmed : QStringLiteral("https://") + trimmed;
}

QVariantList SettingsController::sourcesView() const {
    QVariantList view;
    for (const RemoteSource &source : m_sources)
        view.append(
            QVariantMap{{QStringLiteral("id"), source.id}, {QStringLiteral("baseUrl"), source.baseUrl}});
    return view;
}

void SettingsController::setUrlText(const QString &text) {
    if (text == m_urlText)
        return;
    m_urlText = text;
    emit urlTextChanged();
}

void SettingsController::loadSources() {
    try {
        m_sources = m_urls.sources();
    } catch (const TarvoError &error) {
        m_sources.clear();
        m_dialogs->showErrorDialog(error.text());
    }
    emit sourcesChanged();
}

void SettingsController::selectSource(int id) {
    for (const RemoteSource &source : m_sources) {
        if (source.id == id) {
            m_selectedSource = source;
            setUrlText(source.baseUrl);
            emit selectedSourceChanged();
            return;
        }
    }
}

void SettingsController::requestRemoval(int id) {
    requestRemovalTask(id);
}

QCoro::Task<> SettingsController::requestRemovalTask(int id) {
    QPointer<SettingsController> self(this);
    // The question names the server, so the operator sees which one goes.
    QString baseUrl;
    for (const RemoteSource &source : m_sources) {
        if (source.id == id)
            baseUrl = source.baseUrl;
    }
    const bool confirmed = co_await m_dialogs->showConfirmationDialog(baseUrl);
    if (self && confirmed)
        removeUrl(id);
}

void SettingsController::removeUrl(int id) {
    try {
        m_urls.removeById(id);
    } catch (const TarvoError &error) {
        m_dialogs->showErrorDialog(error.text());
    }
    loadSources();
}

void SettingsController::save() {
    // Enter in the field while a login is under way starts no second one.
    if (m_isLoading)
        return;
    saveTask();
}

QCoro::Task<> SettingsController::saveTask() {
    QPointer<SettingsController> self(this);
    setLoading(true);
    const QString typed = m_urlText.trimmed();
    try {
        const RemoteSource candidate{UrlService::freeId(m_sources), normalisedUrl(typed), QString(), 0};
        const Result login = co_await m_auth.newLogin(candidate);
        if (!self)
            co_return;
        if (login.success) {
            store(*login.dataAs<RemoteSource>());
            m_dialogs->showSuccess(QStringLiteral("URL saved successfully"));
            LogService::save(QStringLiteral("Url Saved"));
            setUrlText(QString());
        } else {
            m_dialogs->showErrorDialog(QStringLiteral("Cannot access to : ") + typed);
        }
    } catch (const TarvoError &error) {
        if (!self)
            co_return;
        m_dialogs->showErrorDialog(QStringLiteral("Cannot access to : ") + typed + QStringLiteral(" (") +
                                   error.text() + QLatin1Char(')'));
    }
    setLoading(false);
}

void SettingsController::store(const RemoteSource &loggedIn) {
    if (m_selectedSource) {
        // The edited entry keeps its id and moves to the end. It takes the token of the login just
        // made: its old token belongs to the old URL's server and must not be sent to another one.
        RemoteSource edited = *m_selectedSource;
        edited.baseUrl = loggedIn.baseUrl;
        edited.jwt = loggedIn.jwt;
        edited.expireAt = loggedIn.expireAt;
        m_urls.replaceById(edited.id, edited);
        m_selectedSource.reset();
        emit selectedSourceChanged();
    } else {
        m_urls.add(loggedIn);
    }
    loadSources();
}

void SettingsController::setLoading(bool loading) {
    if (loading == m_isLoading)
        return;
    m_isLoading = loading;
    emit isLoadingChanged();
}

} // namespace tarvo
