#include "models/server_url.h"
#include "system/ascii.h"

#include <algorithm>

#include <QHash>
#include <QUrl>

namespace tarvo {
namespace {

bool isSchemeCharacter(QChar c) {
    return Ascii::isLetter(c) || Ascii::isDigit(c) || c == u'+' || c == u'.' || c == u'-';
}

// Whether a scheme ends at `mark`: scheme characters right before it, back to a letter.
bool followsScheme(const QString &text, qsizetype mark) {
    for (qsizetype at = mark - 1; at >= 0 && isSchemeCharacter(text[at]); --at) {
        if (Ascii::isLetter(text[at]))
            return true;
    }
    return false;
}

// Where the part after "//" that may hold user-info ends: at the path, query, fragment or a blank.
bool endsUserInfo(QChar c) {
    return c == u'/' || c == u'?' || c == u'#' || Ascii::isBlank(c);
}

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

bool ServerUrl::startsWithScheme(const QString &text) {
    const qsizetype mark = text.indexOf(QLatin1String("://"));
    return mark > 0 && Ascii::isLetter(text[0]) &&
           std::all_of(text.begin() + 1, text.begin() + mark, isSchemeCharacter);
}

QString ServerUrl::withoutUserInfo(const QString &text) {
    // "scheme://anything-but-separators@" loses what stands between "//" and the last "@" before
    // the path: a password typed with an "@" in it goes whole. Every console line passes here, so
    // it is read by hand.
    QString cleaned;
    qsizetype kept = 0; // the text before this is in `cleaned`, or needs no change
    qsizetype from = 0;
    for (qsizetype mark; (mark = text.indexOf(QLatin1String("://"), from)) >= 0;) {
        from = mark + 3;
        if (!followsScheme(text, mark))
            continue;
        qsizetype lastAt = -1;
        for (qsizetype at = from; at < text.size() && !endsUserInfo(text[at]); ++at) {
            if (text[at] == QLatin1Char('@'))
                lastAt = at;
        }
        if (lastAt < 0)
            continue;
        cleaned += QStringView(text).mid(kept, from - kept);
        kept = from = lastAt + 1;
    }
    if (kept == 0)
        return text;
    cleaned += QStringView(text).mid(kept);
    return cleaned;
}

} // namespace tarvo
