#include "data/network_access.h"

#include <optional>
#include <utility>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>

#include <QCoroFuture>
#include <QCoroNetworkReply>
#include <QtConcurrent/QtConcurrentRun>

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
    QList<QSslCertificate> extraRoots; ///< the installation's CA file
    /// The system store, once it was needed: read once, since reading it takes a while.
    std::optional<QList<QSslCertificate>> systemRoots;
    /// The system store while a worker reads it; requests wait for it before they are sent.
    std::optional<QFuture<QList<QSslCertificate>>> pendingRoots;
    std::chrono::milliseconds transferTimeout{0};
    std::chrono::milliseconds deadline{0};
    qint64 maxReplyBytes = 0;
    /// Requests sent and not answered yet.
    int inFlight = 0;
    /// Since the kept connections were last let go.
    QElapsedTimer sinceLetGo;

    /// The installation's CA file alone is trusted so far; a server may need the system store too.
    [[nodiscard]] bool lacksSystemStore() const {
        return !extraRoots.isEmpty() && !systemRoots && !pendingRoots;
    }
    /// Qt keeps a server's TLS connection for its next request, and each time the server closes it
    /// (after every reply, or after its keep-alive time, often under the poll's 30 s) Qt keeps about
    /// 8 kB more of it until the connection is let go: 23 MB a day. Letting the connections go after
    /// every request would cost a TLS handshake at every poll where a server keeps them open.
    void letGoNowAndThen() {
        if (sinceLetGo.isValid() && std::chrono::milliseconds(sinceLetGo.elapsed()) < letGoEvery)
            return;
        if (sinceLetGo.isValid())
            manager->clearConnectionCache();
        sinceLetGo.start();
    }
    static constexpr std::chrono::minutes letGoEvery{10};

    void readSystemStore() {
        pendingRoots = QtConcurrent::run([] { return QSslConfiguration::systemCaCertificates(); });
    }
    void trust(QList<QSslCertificate> roots) {
        pendingRoots.reset();
        tls.setCaCertificates(roots + extraRoots);
        systemRoots = std::move(roots);
    }
};

QPointer<Installed> &installed() {
    static QPointer<Installed> state;
    return state;
}

// The installation's CA file, read at once: a file without a certificate stops the start.
QList<QSslCertificate> extraRootsOf(const StationConfig &config) {
    if (config.caFile.isEmpty())
        return {};
    QList<QSslCertificate> extra = QSslCertificate::fromPath(config.caFile, QSsl::Pem);
    if (extra.isEmpty())
        throw IoError(QStringLiteral("no CA certificate could be read from %1").arg(config.caFile));
    return extra;
}

// Adding certificates switches off loading the system roots on demand, so with a CA file of the
// installation the system store must be named as well. It is read only once a server's certificate
// does not verify against that file alone: reading it takes some hundred milliseconds and its
// certificates a few megabytes, which a station whose servers all use the installation's CA never
// needs.
void setUpTrust(Installed &fresh, const Installed *old) {
    fresh.tls = QSslConfiguration::defaultConfiguration();
    fresh.tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (fresh.extraRoots.isEmpty())
        return;
    fresh.tls.setCaCertificates(fresh.extraRoots);
    if (old && old->pendingRoots)
        fresh.pendingRoots = old->pendingRoots;
    else if (old && old->systemRoots)
        fresh.trust(*old->systemRoots);
}

// Resolves once the installed set-up trusts what it must, the system store included.
QCoro::Task<> trustSettled() {
    while (installed() && installed()->pendingRoots) {
        const QFuture<QList<QSslCertificate>> roots = *installed()->pendingRoots;
        co_await roots;
        // A newer installation may have been made meanwhile; it took the same reading over.
        if (installed() && installed()->pendingRoots && installed()->pendingRoots->isFinished())
            installed()->trust(installed()->pendingRoots->result());
    }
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
    QList<QSslCertificate> extra = extraRootsOf(config);

    auto *fresh = new Installed(QCoreApplication::instance());
    fresh->manager->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
    fresh->extraRoots = std::move(extra);
    setUpTrust(*fresh, state.data());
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
    std::ignore = manager(); // installs on first use
    while (true) {
        co_await trustSettled();
        if (!installed())
            co_return refused(QStringLiteral("the network was shut down"));
        const Installed &state = *installed();
        QNetworkReply *reply = state.manager->post(requestFor(url, headers, state), body);
        QPointer<Installed> sentWith = installed();
        ++sentWith->inFlight;
        auto *bounded = new BoundedReply(reply, state.deadline, state.maxReplyBytes);
        co_await reply;
        HttpReply result = bounded->result();
        // Nothing of the request was sent before the handshake: it may go again, trusting more.
        const bool untrusted = reply->error() == QNetworkReply::SslHandshakeFailedError;
        reply->deleteLater();
        if (sentWith && --sentWith->inFlight == 0)
            sentWith->letGoNowAndThen();
        if (!untrusted || !installed() || !installed()->lacksSystemStore())
            co_return result;
        installed()->readSystemStore();
    }
}

} // namespace tarvo
