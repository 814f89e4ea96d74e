#pragma once

#include <optional>

#include <QObject>
#include <QVariantList>

#include <QCoroTask>

#include "intake/auth_service.h"
#include "intake/url_service.h"
#include "models/remote_source.h"

namespace tarvo {

class DialogService;

/// The URL settings panel's state, shared by every panel of a run: the registered servers, the one
/// chosen for editing and the text field. A URL is stored only after a login to it succeeded.
class SettingsController : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantList sources READ sourcesView NOTIFY sourcesChanged)
    Q_PROPERTY(bool isEditing READ isEditing NOTIFY selectedSourceChanged)
    /// The id of the source picked for editing; -1 while adding.
    Q_PROPERTY(int selectedSourceId READ selectedSourceId NOTIFY selectedSourceChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(QString urlText READ urlText WRITE setUrlText NOTIFY urlTextChanged)

public:
    SettingsController(AuthService auth, UrlService urls, DialogService *dialogs, QObject *parent = nullptr);

    /// What the operator typed, trimmed, with "https://" put in front unless it holds it anywhere.
    [[nodiscard]] static QString normalisedUrl(const QString &typed);

    [[nodiscard]] const QList<RemoteSource> &sources() const { return m_sources; }
    [[nodiscard]] QVariantList sourcesView() const;
    [[nodiscard]] bool isEditing() const { return m_selectedSource.has_value(); }
    [[nodiscard]] int selectedSourceId() const { return m_selectedSource ? m_selectedSource->id : -1; }
    [[nodiscard]] bool isLoading() const { return m_isLoading; }
    [[nodiscard]] QString urlText() const { return m_urlText; }
    void setUrlText(const QString &text);

    /// Reads the register again; a register that cannot be read is reported, not hidden.
    Q_INVOKABLE void loadSources();
    /// Picks a source for editing: its URL goes into the text field.
    Q_INVOKABLE void selectSource(int id);
    /// Asks for confirmation, then removes the source.
    Q_INVOKABLE void requestRemoval(int id);
    /// Removes every source with this id.
    Q_INVOKABLE void removeUrl(int id);
    /// Logs the typed URL in and stores it (a new source, or the edited one).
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
    void store(const RemoteSource &loggedIn);

    AuthService m_auth;
    UrlService m_urls;
    DialogService *m_dialogs;
    QList<RemoteSource> m_sources;
    std::optional<RemoteSource> m_selectedSource;
    bool m_isLoading = false;
    QString m_urlText;
};

} // namespace tarvo
