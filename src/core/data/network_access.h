#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QUrl>

#include <QCoroTask>

#include "config/station_config.h"
#include "data/http_reply.h"

class QNetworkAccessManager;

namespace tarvo {

/// The process-wide HTTP client factory: the one QNetworkAccessManager of the process.
///
/// Every request it sends is verified against the system CA store plus the installation's CA file,
/// speaks HTTP/1.1, follows redirects only within the same origin, and ends within the installation's
/// transfer time-out and deadline with at most its reply-size cap read.
class NetworkAccess {
public:
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    /// Sets up the manager for `config`, replacing any earlier one (whose requests are aborted).
    /// Throws IoError when the configured CA file holds no certificate.
    static void install(const StationConfig &config);

    /// The installed manager; installs from StationConfig::current() on first use.
    [[nodiscard]] static QNetworkAccessManager &manager();

    /// POSTs `body` with `headers` (sent in this order) to an https URL. Never throws for network
    /// trouble: a refused URL, a failed connection or a limit that was hit is in the HttpReply.
    [[nodiscard]] static QCoro::Task<HttpReply> post(QUrl url, Headers headers, QByteArray body);
};

} // namespace tarvo
