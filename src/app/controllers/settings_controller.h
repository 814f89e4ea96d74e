#pragma once

#include <optional>

#include <QObject>
#include <QVariantList>

#include <QCoroTask>

#include "intake/auth_service.h"
#include "models/remote_source.h"
#include "presentation/server_entry_view.h"
#include "printing/print_journal.h"
#include "storage/url_service.h"

namespace tarvo {

class DialogService;

/// The URL settings panel's state, shared by every panel of a run: the registered servers, the one
/// chosen for editing and the text field. A URL is stored only after a login to it succeeded.
///
/// A server is one server however its URL is spelled (ServerUrl::canonical): an edit to another
/// spelling keeps everything but the spelling, a server cannot be added twice, and an edit to
/// another server's URL asks whether it is the same server at a new address.
class SettingsController : public QObject {
    Q_OBJECT
    /// One `ServerEntryView` per entry, in register order.
    Q_PROPERTY(QVariantList sources READ sourcesView NOTIFY sourcesChanged)
    Q_PROPERTY(bool isEditing READ isEditing NOTIFY selectedSourceChanged)
    /// The id of the source picked for editing; -1 while adding.
    Q_PROPERTY(int selectedSourceId READ selectedSourceId NOTIFY selectedSourceChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(QString urlText READ urlText WRITE setUrlText NOTIFY urlTextChanged)

public:
    SettingsController(AuthService auth, UrlService urls, DialogService *dialogs, QObject *parent = nullptr,
                       PrintJournal journal = PrintJournal());

    /// What the operator typed, trimmed, with "https://" put in front unless it holds it anywhere.
    [[nodiscard]] static QString normalisedUrl(const QString &typed);

    [[nodiscard]] const QList<RemoteSource> &sources() const { return m_sources; }
    [[nodiscard]] QList<ServerEntryView> entriesView() const;
    [[nodiscard]] QVariantList sourcesView() const;
    [[nodiscard]] bool isEditing() const { return m_selectedSource.has_value(); }
    [[nodiscard]] int selectedSourceId() const { return m_selectedSource ? m_selectedSource->id : -1; }
    [[nodiscard]] bool isLoading() const { return m_isLoading; }
    [[nodiscard]] QString urlText() const { return m_urlText; }
    void setUrlText(const QString &text);

    /// Reads the register again; a register that cannot be read is reported, not hidden.
    Q_INVOKABLE void loadSources();
    /// Picks a source for editing: its URL, without user-info, goes into the text field.
    Q_INVOKABLE void selectSource(int id);
    /// Asks for confirmation, then removes the source.
    Q_INVOKABLE void requestRemoval(int id);
    /// Removes every source with this id.
    Q_INVOKABLE void removeUrl(int id);
    /// Stores the typed URL: a new source, or the edited one. A URL of another server is stored only
    /// after a login to it succeeded; another spelling of the edited server needs none.
    Q_INVOKABLE void save();

    QCoro::Task<> saveTask();
    QCoro::Task<> requestRemovalTask(int id);

signals:
    void sourcesChanged();
    void selectedSourceChanged();
    void isLoadingChanged();
    void urlTextChanged();

private:
    void setLoading(bool loading);
    [[nodiscard]] QCoro::Task<bool> storeTask(std::optional<RemoteSource> edited, RemoteSource loggedIn);
    void respell(const RemoteSource &edited, const QString &url);
    void saved();
    void stopEditing();

    AuthService m_auth;
    UrlService m_urls;
    PrintJournal m_journal;
    DialogService *m_dialogs;
    QList<RemoteSource> m_sources;
    std::optional<RemoteSource> m_selectedSource;
    bool m_isLoading = false;
    QString m_urlText;
};

} // namespace tarvo
