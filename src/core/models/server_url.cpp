#include "models/server_url.h"

#include <QHash>
#include <QRegularExpression>
#include <QUrl>

namespace tarvo {
namespace {

int defaultPort(const QString &scheme) {
    if (scheme == QLatin1String("https"))
        return 443;
    if (scheme == QLatin1String("http"))
        return 80;
    return -1;
}

QString canonicalOf(const QString &url) {
    QUrl parsed(url.trimmed(), QUrl::StrictMode);
    if (!parsed.isValid() || parsed.isRelative() || parsed.host().isEmpty())
        return {};
    // QUrl already lowers the scheme and the host; the port and the path are ours to tidy.
    parsed.setUserInfo(QString());
    if (parsed.port() == defaultPort(parsed.scheme()))
        parsed.setPort(-1);
    QString path = parsed.path(QUrl::FullyEncoded);
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    parsed.setPath(path, QUrl::TolerantMode);
    return parsed.toString(QUrl::FullyEncoded | QUrl::NormalizePathSegments);
}

} // namespace

QString ServerUrl::canonical(const QString &url) {
    // Every order of a poll names its server by the same few texts, and parsing a URL is dear:
    // each spelling is parsed once per thread. A station registers a handful of servers, so the
    // memo stays small; it is emptied should it ever grow.
    constexpr qsizetype remembered = 64;
    thread_local QHash<QString, QString> memo;
    if (const auto known = memo.constFind(url); known != memo.cend())
        return *known;
    if (memo.size() >= remembered)
        memo.clear();
    return *memo.insert(url, canonicalOf(url));
}

bool ServerUrl::sameServer(const QString &a, const QString &b) {
    const QString left = canonical(a);
    return !left.isEmpty() && left == canonical(b);
}

QString ServerUrl::shown(const QString &url) {
    const QUrl parsed(url.trimmed(), QUrl::TolerantMode);
    if (parsed.isValid() && !parsed.isRelative() && !parsed.host().isEmpty())
        return parsed.userInfo().isEmpty() ? url : parsed.toString(QUrl::RemoveUserInfo);
    const QString cleaned = withoutUserInfo(url);
    if (cleaned != url)
        return cleaned;
    // Typed without a scheme ("user:secret@host/path"): what stands before the last "@" of the
    // part before the first "/" is user-info too.
    const qsizetype slash = url.indexOf(QLatin1Char('/'));
    const qsizetype at = url.lastIndexOf(QLatin1Char('@'), slash < 0 ? -1 : slash);
    return at < 0 ? url : url.mid(at + 1);
}

QString ServerUrl::withoutUserInfo(const QString &text) {
    // "scheme://anything-but-separators@" loses what stands between "//" and the last "@" before
    // the path: a password typed with an "@" in it goes whole.
    static const QRegularExpression userInfo(QStringLiteral("([A-Za-z][A-Za-z0-9+.\\-]*://)[^/?#\\s]*@"));
    QString cleaned = text;
    cleaned.replace(userInfo, QStringLiteral("\\1"));
    return cleaned;
}

} // namespace tarvo
