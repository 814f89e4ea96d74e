#pragma once

#include <functional>
#include <optional>

#include <QList>
#include <QString>

#include "config/data_directory.h"
#include "models/remote_source.h"
#include "models/result.h"
#include "storage/local_data_service.h"

namespace tarvo {

/// The register of order servers, "urls.json": a compact JSON array in polling order.
///
/// Every change is a read-modify-write of the file as it is now, run without a suspension point, so
/// a token renewal and a settings change that overlap never drop each other's change.
/// The file holds tokens and is readable by its owner only.
class UrlService {
public:
    explicit UrlService(QString path = DataDirectory::urlsFile());

    /// Success with the sources in file order; "No URL Saved" and an empty list when the file is
    /// absent or empty. Throws FormatError or TypeError for a damaged register.
    [[nodiscard]] Result get() const;
    /// The sources, or an empty list for an absent register. Throws like get().
    [[nodiscard]] QList<RemoteSource> sources() const;
    /// Replaces the whole register. Throws IoError.
    void save(const QList<RemoteSource> &sources) const;
    /// True only for a readable register that holds at least one source.
    [[nodiscard]] bool urlExists() const;

    /// Appends a source; an id already registered is replaced by a free one. Returns what was stored.
    RemoteSource add(RemoteSource source) const;
    /// Removes every entry with `id` and appends `edited` at the end: an edited server is polled last.
    void replaceById(int id, const RemoteSource &edited) const;
    /// Gives the entries with `id` another spelling of their server's URL. They keep their place,
    /// their token and everything else: the server is the same.
    void respell(int id, const QString &baseUrl) const;
    /// Removes every entry with `id`.
    void removeById(int id) const;

    /// The operator's answer to an edit that names another server than the entry had.
    enum class NewAddress {
        SameServerMoved, ///< the entry's server is reached there now: its printed orders stay printed
        AnotherServer,   ///< another server took the entry's place: its orders print as they come
    };
    /// Records that the server once at `formerUrl` is reached at `newUrl`; throws IoError when it
    /// cannot (the print journal's recordServerMoved).
    using MoveRecorder = std::function<void(const QString &formerUrl, const QString &newUrl)>;
    /// Puts the login just made to a new address (`loggedIn`: its URL and token) in the place of the
    /// entry `edited`, which moves to the end. A moved server keeps the entry's id, and its move is
    /// recorded before the register changes, so no poll sees the new address without it; a move
    /// that cannot be recorded changes nothing and is a failure with the recorder's reason. Another
    /// server gets an id that no entry had. Success holds the stored entry. Throws like get(), and
    /// IoError when the register cannot be written.
    [[nodiscard]] Result readdress(const RemoteSource &edited, const RemoteSource &loggedIn,
                                   NewAddress answer, const MoveRecorder &recordMove) const;
    /// Stores the tokens of freshly logged-in sources into the entries that still have the same id
    /// and base URL; entries added, edited or removed meanwhile are left as they are now.
    void updateTokens(const QList<RemoteSource> &loggedIn) const;

    /// Gives every entry read without an "id" (or with a null one), and every entry whose id an
    /// earlier entry has, an id that no other entry has and writes the register back, so that each
    /// entry keeps one id of its own from read to read. True when it wrote. Throws like get(), and
    /// IoError when the register cannot be written.
    bool storeDrawnIds() const;

    /// A random id from 0 to 999 that no entry of `taken` has.
    [[nodiscard]] static int freeId(const QList<RemoteSource> &taken);

    /// Whether the entry at `index` names the same server as an earlier entry (another spelling of
    /// its URL). Both stay registered, but they are one server: polled and printed once, as the
    /// earlier entry.
    [[nodiscard]] static bool isDuplicate(const QList<RemoteSource> &sources, qsizetype index);
    /// The entries that are no duplicate, in register order: one for each server.
    [[nodiscard]] static QList<RemoteSource> distinctServers(const QList<RemoteSource> &sources);
    /// The first entry, other than those with `ignoredId`, that names the same server as `url`.
    [[nodiscard]] static std::optional<RemoteSource>
    entryOf(const QList<RemoteSource> &sources, const QString &url, std::optional<int> ignoredId = {});

    /// The short name of the server at `baseUrl` among the registered ones (ServerLabel); empty for
    /// no URL. A register that cannot be read only costs the name its port, never throws.
    [[nodiscard]] QString serverLabel(const QString &baseUrl) const;

    [[nodiscard]] const QString &path() const { return m_path; }

private:
    void change(const std::function<void(QList<RemoteSource> &)> &edit) const;

    LocalDataService m_files;
    QString m_path;
};

} // namespace tarvo
