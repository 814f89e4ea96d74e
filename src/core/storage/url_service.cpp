/*
 * Keeps the list of order servers as a JSON array and answers questions about it. Reads go through
 * get(), which takes the file's text from RememberedFile and parses it anew on each call. The
 * editing methods hand a lambda to change(), which reads the list, edits that copy and writes all
 * of it back through save(). storeDrawnIds() stays off this path and reads the file itself,
 * because it needs the raw JSON. The static helpers work on a list the caller passes in and touch
 * no file.
 */
#include "storage/url_service.h"

#include <QSet>

#include "errors.h"
#include "models/server_label.h"
#include "models/server_url.h"
#include "storage/remembered_file.h"

namespace tarvo {

UrlService::UrlService(QString path)
    : m_path(std::move(path)) {}

Result UrlService::get() const {
    const std::optional<QString> text =
        RememberedFile::text(m_path, [this] { return m_files.readFromFile(m_path); });
    // The failure carries an empty list too, because sources() dereferences the data without
    // looking at success.
    if (!text || text->isEmpty())
        return Result::failure(QStringLiteral("No URL Saved"), QList<RemoteSource>{});
    const Json array = parseJson(text->toUtf8());
    if (!array.is_array())
        throw TypeError(QStringLiteral("%1 does not hold a JSON array").arg(m_path));
    QList<RemoteSource> sources;
    sources.reserve(static_cast<qsizetype>(array.size()));
    for (const Json &element : array)
        sources.append(RemoteSource::fromJson(element));
    return Result::ok(sources);
}

QList<RemoteSource> UrlService::sources() const {
    const Result result = get();
    return *result.dataAs<QList<RemoteSource>>();
}

void UrlService::save(const QList<RemoteSource> &sources) const {
    Json array = Json::array();
    for (const RemoteSource &source : sources)
        array.push_back(source.toMap());
    // Forgetting before the write means that a write that throws leaves no remembered text either:
    // the next get() goes back to what the file really holds.
    RememberedFile::forget(m_path);
    m_files.writeToFile(dumpJson(array), m_path, DataFile::Access::OwnerOnly);
}

bool UrlService::urlExists() const {
    // A damaged register throws out of here; false stands for one that is absent or empty.
    const Result result = get();
    return result.success && !result.dataAs<QList<RemoteSource>>()->isEmpty();
}

void UrlService::change(const std::function<void(QList<RemoteSource> &)> &edit) const {
    // A register that does not parse throws here, before save(), so an edit cannot overwrite it
    // with an almost empty list. An edit that throws, as freeId() can, leaves the file unchanged
    // as well.
    QList<RemoteSource> current = sources();
    edit(current);
    save(current);
}

RemoteSource UrlService::add(RemoteSource source) const {
    // source is captured by reference, so an id chosen inside the lambda is also in the copy
    // returned below.
    change([&source](QList<RemoteSource> &current) {
        const bool taken = std::any_of(current.cbegin(), current.cend(),
                                       [&](const RemoteSource &entry) { return entry.id == source.id; });
        if (taken)
            source.id = freeId(current);
        current.append(source);
    });
    return source;
}

void UrlService::replaceById(int id, const RemoteSource &edited) const {
    change([&](QList<RemoteSource> &current) {
        // Removing comes before appending, since `edited` may carry the same id and would be
        // removed with the old entry. When no entry has the id, `edited` is still appended.
        current.removeIf([id](const RemoteSource &entry) { return entry.id == id; });
        current.append(edited);
    });
}

void UrlService::respell(int id, const QString &baseUrl) const {
    change([&](QList<RemoteSource> &current) {
        for (RemoteSource &entry : current) {
            if (entry.id == id)
                entry.baseUrl = baseUrl;
        }
    });
}

void UrlService::removeById(int id) const {
    change([id](QList<RemoteSource> &current) {
        current.removeIf([id](const RemoteSource &entry) { return entry.id == id; });
    });
}

Result UrlService::readdress(const RemoteSource &edited, const RemoteSource &loggedIn, NewAddress answer,
                             const MoveRecorder &recordMove) const {
    // The entry takes the token of the login just made: the old token belongs to the old URL.
    RemoteSource entry = edited;
    entry.baseUrl = loggedIn.baseUrl;
    entry.jwt = loggedIn.jwt;
    entry.expireAt = loggedIn.expireAt;
    if (answer == NewAddress::SameServerMoved) {
        // A crash after this line and before the register's write leaves the old address polled
        // and the move known: nothing prints twice, nothing is lost.
        try {
            recordMove(edited.baseUrl, entry.baseUrl);
        } catch (const IoError &error) {
            return Result::failure(error.text());
        }
    }
    change([&](QList<RemoteSource> &current) {
        // Another server is a new entry: nothing of the old one's state belongs to it, not even
        // its id, which the register still holds here.
        if (answer == NewAddress::AnotherServer)
            entry.id = freeId(current);
        // The entry is removed by the id of `edited`, because entry.id may just have changed: with
        // 12 edited and 40 drawn, 12 goes and 40 is appended.
        current.removeIf([&edited](const RemoteSource &other) { return other.id == edited.id; });
        current.append(entry);
    });
    return Result::ok(entry);
}

void UrlService::updateTokens(const QList<RemoteSource> &loggedIn) const {
    change([&loggedIn](QList<RemoteSource> &current) {
        for (RemoteSource &entry : current) {
            for (const RemoteSource &fresh : loggedIn) {
                // Both must match, because the register may have changed during the login. If
                // entry 7 has moved to another URL meanwhile, a token from its former URL is not
                // put into it.
                if (fresh.id == entry.id && fresh.baseUrl == entry.baseUrl) {
                    entry.jwt = fresh.jwt;
                    entry.expireAt = fresh.expireAt;
                }
            }
        }
    });
}

bool UrlService::storeDrawnIds() const {
    // The raw JSON is needed here to tell an id that stands in the file from one that is absent or
    // null.
    const std::optional<QString> text = m_files.readFromFile(m_path);
    if (!text || text->isEmpty())
        return false;
    const Json array = parseJson(text->toUtf8());
    if (!array.is_array())
        throw TypeError(QStringLiteral("%1 does not hold a JSON array").arg(m_path));
    QList<RemoteSource> sources;
    QList<qsizetype> drawn;
    QSet<int> kept;
    for (const Json &element : array) {
        sources.append(RemoteSource::fromJson(element));
        // A copied entry repeats its id: tokens and printed orders are found by id, so the later
        // one gets an id of its own, and the earlier one keeps the id it had.
        const auto id = element.find("id");
        // With the ids 5, 5, none and 8, the entries at 1 and 2 are listed in drawn, while 5 and 8
        // go into kept.
        if (id == element.end() || id->is_null() || kept.contains(sources.last().id))
            drawn.append(sources.size() - 1);
        else
            kept.insert(sources.last().id);
    }
    if (drawn.isEmpty())
        return false;
    for (const qsizetype index : drawn) {
        // The others include entries that got their id earlier in this loop, so two drawn entries
        // cannot end up with the same one.
        QList<RemoteSource> others = sources;
        others.removeAt(index);
        sources[index].id = freeId(others);
    }
    save(sources);
    return true;
}

int UrlService::freeId(const QList<RemoteSource> &taken) {
    QSet<int> used;
    for (const RemoteSource &source : taken)
        used.insert(source.id);
    // With all ids from 0 to 999 in use, the loop below would never end. The set counts a repeated
    // id once, so copies do not use up the range.
    if (used.size() >= 1000)
        throw TypeError(QStringLiteral("no free server id left: a thousand servers are registered"));
    int id = RemoteSource::randomId();
    while (used.contains(id))
        id = RemoteSource::randomId();
    return id;
}

bool UrlService::isDuplicate(const QList<RemoteSource> &sources, qsizetype index) {
    const QString server = sources.at(index).server();
    // An empty server name identifies no server, so two such entries do not count as the same one.
    if (server.isEmpty())
        return false;
    // Only entries before index are compared, so the first entry of a server is no duplicate. For
    // servers A, B, A only index 2 is one, and distinctServers() returns A and B. index must lie
    // within the list.
    return std::any_of(sources.cbegin(), sources.cbegin() + index,
                       [&server](const RemoteSource &earlier) { return earlier.server() == server; });
}

QList<RemoteSource> UrlService::distinctServers(const QList<RemoteSource> &sources) {
    QList<RemoteSource> distinct;
    for (qsizetype index = 0; index < sources.size(); ++index) {
        if (!isDuplicate(sources, index))
            distinct.append(sources.at(index));
    }
    return distinct;
}

std::optional<RemoteSource> UrlService::entryOf(const QList<RemoteSource> &sources, const QString &url,
                                                std::optional<int> ignoredId) {
    for (const RemoteSource &entry : sources) {
        // An empty ignoredId is unequal to every int, so by default no entry is left out.
        if (entry.id != ignoredId && ServerUrl::sameServer(entry.baseUrl, url))
            return entry;
    }
    return std::nullopt;
}

QString UrlService::serverLabel(const QString &baseUrl) const {
    if (baseUrl.isEmpty())
        return {};
    QStringList registered;
    try {
        for (const RemoteSource &source : sources())
            registered << source.baseUrl;
    } catch (const TarvoError &) {
        // ServerLabel::of() then gets an empty list and has only the URL itself to go by.
        registered.clear();
    }
    return ServerLabel::of(baseUrl, registered);
}

} // namespace tarvo
