#include "data/network_access.h"

#include <utility>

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

// Everything installed lives as a child of the application: TLS objects must be gone before Qt
// unloads its TLS backend at exit, which a static would outlive.
class Installed : public QObject {
public:
    explicit Installed(QObject *parent)
        : QObject(parent)
        , manager(new QNetworkAccessManager(this)) {}

    QNetworkAccessManager *manager;
    QSslConfiguration tls;
    QList<QSslCertificate> systemRoots; ///< read once: reading the system store takes a while
    std::chrono::milliseconds transferTimeout{0};
    std::chrono::milliseconds deadline{0};
    qint64 maxReplyBytes = 0;
};

QPointer<Installed> &installed() {
    static QPointer<Installed> state;
    return state;
}

QSslConfiguration trustFor(const StationConfig &config, QList<QSslCertificate> &systemRoots) {
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (config.caFile.isEmpty())
        return tls;
    const QList<QSslCertificate> extra = QSslCertificate::fromPath(config.caFile, QSsl::Pem);
    if (extra.isEmpty())
        throw IoError(QStringLiteral("no CA certificate could be read from %1").arg(config.caFile));
    // Adding certificates switches off loading the system roots on demand, so name them as well.
    if (systemRoots.isEmpty())
        systemRoots = QSslConfiguration::systemCaCertificates();
    tls.setCaCertificates(systemRoots + extra);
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
    QPointer<Installed> &state = installed();
    QList<QSslCertificate> systemRoots = state ? state->systemRoots : QList<QSslCertificate>();
    QSslConfiguration tls = trustFor(config, systemRoots);

    auto *fresh = new Installed(QCoreApplication::instance());
    fresh->manager->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
    fresh->tls = std::move(tls);
    fresh->systemRoots = std::move(systemRoots);
    fresh->transferTimeout = config.transferTimeout;
    fresh->deadline = config.requestDeadline;
    fresh->maxReplyBytes = config.maxReplyBytes;
    // Closing kept-alive TLS connections after the application object is gone makes Qt warn.
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, fresh,
                     [fresh] { delete fresh; });

    const QPointer<Installed> old = std::exchange(state, fresh);
    if (old) {
        // Aborting resumes the waiting operations at once; any request they send next already goes
        // through the new manager.
        for (QNetworkReply *reply : old->manager->findChildren<QNetworkReply *>())
            reply->abort();
        old->deleteLater();
    }
}

QNetworkAccessManager &NetworkAccess::manager() {
    if (!installed())
        install(StationConfig::current());
    return *installed()->manager;
}

QCoro::Task<HttpReply> NetworkAccess::post(QUrl url, Headers headers, QByteArray body) {
    // The login secret and the tokens must never travel in clear or to an unverified peer.
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
        co_return refused(QStringLiteral("not a valid https URL"));
    QNetworkAccessManager &access = manager();
    const Installed &state = *installed();
    QNetworkReply *reply = access.post(requestFor(url, headers, state), body);
    auto *bounded = new BoundedReply(reply, state.deadline, state.maxReplyBytes);
    co_await reply;
    HttpReply result = bounded->result();
    reply->deleteLater();
    co_return result;
}

} // namespace tarvo
