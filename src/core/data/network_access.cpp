#include "data/network_access.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>

#include <QCoroNetworkReply>

#include "data/bounded_reply.h"
#include "errors.h"

namespace tarvo {
namespace {

struct Installed {
    QPointer<QNetworkAccessManager> manager;
    QSslConfiguration tls;
    std::chrono::milliseconds transferTimeout{0};
    std::chrono::milliseconds deadline{0};
    qint64 maxReplyBytes = 0;
};

Installed &installed() {
    static Installed state;
    return state;
}

QSslConfiguration trustFor(const StationConfig &config) {
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (config.caFile.isEmpty())
        return tls;
    const QList<QSslCertificate> extra = QSslCertificate::fromPath(config.caFile, QSsl::Pem);
    if (extra.isEmpty())
        throw IoError(QStringLiteral("no CA certificate could be read from %1").arg(config.caFile));
    // Adding certificates switches off loading the system roots on demand, so name them as well.
    // Reading the system store takes a while: once per process is enough.
    static const QList<QSslCertificate> system = QSslConfiguration::systemCaCertificates();
    tls.setCaCertificates(system + extra);
    return tls;
}

QNetworkRequest requestFor(const QUrl &url, const NetworkAccess::Headers &headers, const Installed &state) {
    QNetworkRequest request(url);
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    request.setSslConfiguration(state.tls);
    // One request every 30 s gains nothing from HTTP/2, and Qt 6.4's HTTP/2 can hang.
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    request.setTransferTimeout(static_cast<int>(state.transferTimeout.count()));
    return request;
}

HttpReply refused(const QString &why) {
    HttpReply reply;
    reply.failure = why;
    return reply;
}

} // namespace

void NetworkAccess::install(const StationConfig &config) {
    Installed &state = installed();
    QSslConfiguration tls = trustFor(config);
    if (state.manager) {
        for (QNetworkReply *reply : state.manager->findChildren<QNetworkReply *>())
            reply->abort();
        state.manager->deleteLater();
    }
    // A child of the application, so it is gone before Qt's own globals are torn down.
    state.manager = new QNetworkAccessManager(QCoreApplication::instance());
    state.manager->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
    state.tls = std::move(tls);
    state.transferTimeout = config.transferTimeout;
    state.deadline = config.requestDeadline;
    state.maxReplyBytes = config.maxReplyBytes;
}

QNetworkAccessManager &NetworkAccess::manager() {
    if (!installed().manager)
        install(StationConfig::current());
    return *installed().manager;
}

QCoro::Task<HttpReply> NetworkAccess::post(QUrl url, Headers headers, QByteArray body) {
    // The login secret and the tokens must never travel in clear or to an unverified peer.
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
        co_return refused(QStringLiteral("not a valid https URL"));
    QNetworkAccessManager &access = manager();
    const Installed &state = installed();
    QNetworkReply *reply = access.post(requestFor(url, headers, state), body);
    auto *bounded = new BoundedReply(reply, state.deadline, state.maxReplyBytes);
    co_await reply;
    HttpReply result = bounded->result();
    reply->deleteLater();
    co_return result;
}

} // namespace tarvo
