#include "models/server_label.h"

#include <QUrl>

#include "models/server_url.h"

namespace tarvo {
namespace {

// The URL as the station compares servers: default port and trailing "/" dropped. A URL the strict
// reading refuses is taken as typed.
QUrl readable(const QString &url) {
    const QString canonical = ServerUrl::canonical(url);
    return QUrl(canonical.isEmpty() ? url.trimmed() : canonical, QUrl::TolerantMode);
}

QString hostPortPath(const QUrl &url) {
    QString label = url.host();
    if (url.port() != -1)
        label += QLatin1Char(':') + QString::number(url.port());
    QString path = url.path(QUrl::PrettyDecoded);
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return label + path;
}

bool isOther(const QString &candidate, const QString &baseUrl) {
    return candidate.trimmed() != baseUrl.trimmed() && !ServerUrl::sameServer(candidate, baseUrl);
}

} // namespace

QString ServerLabel::of(const QString &baseUrl, const QStringList &registered) {
    const QUrl url = readable(baseUrl);
    if (!url.isValid() || url.host().isEmpty())
        return ServerUrl::shown(baseUrl);
    bool hostShared = false;
    for (const QString &other : registered)
        hostShared = hostShared || (isOther(other, baseUrl) && readable(other).host() == url.host());
    if (!hostShared)
        return url.host();
    const QString label = hostPortPath(url);
    for (const QString &other : registered) {
        // Two servers that differ only in their scheme: the whole URL tells them apart.
        if (isOther(other, baseUrl) && hostPortPath(readable(other)) == label)
            return ServerUrl::shown(url.toString());
    }
    return label;
}

} // namespace tarvo
