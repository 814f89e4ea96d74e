/*
 * Edits the register of order servers and mirrors it for the panel. After a stored save or a
 * removal the list is read again from the register instead of being patched in memory. A save
 * takes one of three paths: respelling the edited server, refusing one that is already registered,
 * or logging in and then storing. The tasks can outlive the controller while they wait for a login
 * or an answer, so they hold a guarded pointer and check it before touching members again.
 */
#include "controllers/settings_controller.h"

#include <QPointer>

#include "errors.h"
#include "models/server_url.h"
#include "reporting/log_service.h"
#include "services/dialog_service.h"

namespace tarvo {

SettingsController::SettingsController(AuthService auth, UrlService urls, DialogService *dialogs,
                                       QObject *parent, PrintJournal journal)
    : QObject(parent)
    , m_auth(std::move(auth))
    , m_urls(std::move(urls))
    , m_journal(std::move(journal))
    , m_dialogs(dialogs) {
    // This can already show an error dialog, so the dialog service must be usable when the
    // controller is constructed.
    loadSources();
}

QString SettingsController::normalisedUrl(const QString &typed) {
    const QString trimmed = typed.trimmed();
    return trimmed.contains(QLatin1String("https://")) ? trimmed : QStringLiteral("https://") + trimmed;
}

QList<ServerEntryView> SettingsController::entriesView() const {
    QList<ServerEntryView> view;
    for (qsizetype index = 0; index < m_sources.size(); ++index) {
        const RemoteSource &source = m_sources.at(index);
        // Whether an entry is a duplicate depends on the whole list, so the check takes the list
        // and a position, not the entry alone.
        view.append({source.id, ServerUrl::shown(source.baseUrl), UrlService::isDuplicate(m_sources, index)});
    }
    return view;
}

QVariantList SettingsController::sourcesView() const {
    QVariantList view;
    for (const ServerEntryView &entry : entriesView())
        view.append(QVariant::fromValue(entry));
    return view;
}

// Signals only on a real change, so a bound text field that writes the same text back starts no
// loop.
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
        // After a failed read the list is empty rather than stale, and the signal below still goes
        // out so that the views drop their old rows.
        m_sources.clear();
        m_dialogs->showErrorDialog(error.text());
    }
    emit sourcesChanged();
}

void SettingsController::selectSource(int id) {
    for (const RemoteSource &source : m_sources) {
        if (source.id == id) {
            // Kept as a copy, so reloading the list doesn't change or invalidate the entry being
            // edited. An id that isn't listed leaves the choice and the text as they were.
            m_selectedSource = source;
            setUrlText(ServerUrl::shown(source.baseUrl));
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
            baseUrl = ServerUrl::shown(source.baseUrl);
    }
    const bool confirmed = co_await m_dialogs->showConfirmationDialog(baseUrl);
    // The pointer is tested first: the panel's controller may have gone while the question was
    // open.
    if (self && confirmed)
        removeUrl(id);
}

void SettingsController::removeUrl(int id) {
    try {
        m_urls.removeById(id);
    } catch (const TarvoError &error) {
        m_dialogs->showErrorDialog(error.text());
    }
    // Runs after a failure as well, so the list shows what the register really holds.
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
    // Set before the first wait, which is what lets save() turn away a second call. Each path that
    // leaves the controller alive must reach the reset at the end.
    setLoading(true);
    const QString typed = m_urlText.trimmed();
    const QString url = normalisedUrl(typed);
    // The choice as it is now: the operator may pick another card while a login is under way.
    const std::optional<RemoteSource> edited = m_selectedSource;
    try {
        // Tested before the search for registered servers, because an edit that only changes the
        // spelling must not go through a login. While adding there is no edited entry and this
        // path is skipped.
        if (edited && ServerUrl::sameServer(url, edited->baseUrl)) {
            // The same server spelled another way keeps its token, its place and its printed orders:
            // no login, no question.
            respell(*edited, url);
            // Also reached when the text was left unchanged: nothing is written then, but the
            // operator still gets the success message.
            saved();
        } else if (const std::optional<RemoteSource> registered = UrlService::entryOf(
                       m_sources, url, edited ? std::optional(edited->id) : std::nullopt)) {
            m_dialogs->showErrorDialog(QStringLiteral("This server is already registered: %1")
                                           .arg(ServerUrl::shown(registered->baseUrl)));
        } else {
            // The candidate has an empty token and isn't in the register yet, so a failed login
            // leaves nothing to undo. What gets stored is the source the login returns, not this
            // one.
            const RemoteSource candidate{UrlService::freeId(m_sources), url, QString(), 0};
            const Result login = co_await m_auth.newLogin(candidate);
            if (!self)
                co_return;
            if (!login.success) {
                // A refused login keeps the typed text and the choice, so the operator can correct
                // the address and save again.
                m_dialogs->showErrorDialog(QStringLiteral("Cannot access to : ") + ServerUrl::shown(typed));
            } else if (co_await storeTask(edited, *login.dataAs<RemoteSource>())) {
                if (!self)
                    co_return;
                saved();
            }
        }
    } catch (const TarvoError &error) {
        // The exception may come from a step after a wait, so the controller has to be checked
        // here too.
        if (!self)
            co_return;
        m_dialogs->showErrorDialog(QStringLiteral("Cannot access to : ") + ServerUrl::shown(typed) +
                                   QStringLiteral(" (") + error.text() + QLatin1Char(')'));
    }
    if (self)
        setLoading(false);
}

// Returns true only when the register took the source. On false the caller skips saved(), which
// leaves the text and the choice in place. Both sources are taken by value because the coroutine
// keeps using them after the question, whatever happens to the caller's copies.
QCoro::Task<bool> SettingsController::storeTask(std::optional<RemoteSource> edited, RemoteSource loggedIn) {
    if (!edited) {
        m_urls.add(loggedIn);
        co_return true;
    }
    QPointer<SettingsController> self(this);
    // Only the operator knows whether a new address is the old server moved (its printed orders
    // must not print again) or another server (whose orders must all print). A click outside
    // answers "another server": a receipt printed twice beats one never printed.
    const bool sameServer = co_await m_dialogs->ask(
        QStringLiteral("Same server?"),
        QStringLiteral("%1 replaces %2.\nIs it the same server at a new address (its printed orders stay "
                       "printed), or another server (its orders print as they come)?")
            .arg(ServerUrl::shown(loggedIn.baseUrl), ServerUrl::shown(edited->baseUrl)),
        QStringLiteral("Same server"), QStringLiteral("Another server"));
    if (!self)
        co_return false;
    // The journal entry is made through the callback, so readdress() can report a move that
    // couldn't be recorded as a failed result, and the dialog below tells the operator.
    const Result stored = m_urls.readdress(*edited, loggedIn,
                                           sameServer ? UrlService::NewAddress::SameServerMoved
                                                      : UrlService::NewAddress::AnotherServer,
                                           [this](const QString &formerUrl, const QString &newUrl) {
                                               m_journal.recordServerMoved(formerUrl, newUrl);
                                           });
    if (!stored.success) {
        m_dialogs->showErrorDialog(
            QStringLiteral("The new address is not saved: the print journal cannot record the move, "
                           "and the server's orders would print again (%1)")
                .arg(stored.messageText()));
        co_return false;
    }
    co_return true;
}

void SettingsController::respell(const RemoteSource &edited, const QString &url) {
    // The field shows the URL without its user-info: saving it unchanged keeps the stored one.
    if (url != ServerUrl::shown(edited.baseUrl))
        m_urls.respell(edited.id, url);
}

// Shared end of both successful paths. Editing ends before the reload, and the field is emptied
// last, ready for the next address.
void SettingsController::saved() {
    stopEditing();
    loadSources();
    m_dialogs->showSuccess(QStringLiteral("URL saved successfully"));
    LogService::save(QStringLiteral("Url Saved"));
    setUrlText(QString());
}

void SettingsController::stopEditing() {
    if (!m_selectedSource)
        return;
    m_selectedSource.reset();
    emit selectedSourceChanged();
}

void SettingsController::setLoading(bool loading) {
    if (loading == m_isLoading)
        return;
    m_isLoading = loading;
    emit isLoadingChanged();
}

} // namespace tarvo
