/*
 * Serves HTTPS on a free loopback port with replies looked up by exact path. accept gives each
 * socket to a FakeConnection together with a callback into answer, which records the request,
 * emits requestArrived and only then looks for a reply. A directly connected slot can therefore
 * still script the reply to the very request it is told about.
 */
#include "fake_order_server.h"

#include <QSslConfiguration>
#include <QSslSocket>

#include "fake_connection.h"
#include "test_certificates.h"

namespace tarvo::test {

FakeOrderServer::FakeOrderServer(Certificate certificate) {
    const TestCertificates &certificates = TestCertificates::shared();
    const bool signedByCa = certificate == Certificate::SignedByTestCa;
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(signedByCa ? certificates.serverCertificate()
                                       : certificates.selfSignedCertificate());
    tls.setPrivateKey(signedByCa ? certificates.serverKey() : certificates.selfSignedKey());
    tls.setPeerVerifyMode(QSslSocket::VerifyNone); // clients show no certificate
    // Set before listening, so that the first handshake already finds the certificate and its key.
    m_server.setSslConfiguration(tls);
    // Emitted once a connection is ready to be taken, after the TLS handshake; newConnection can
    // come earlier.
    connect(&m_server, &QSslServer::pendingConnectionAvailable, this, &FakeOrderServer::accept);
    if (!m_server.listen(QHostAddress::LocalHost, 0))
        qFatal("fake order server cannot listen: %s", qPrintable(m_server.errorString()));
}

QString FakeOrderServer::baseUrl() const {
    return QStringLiteral("https://127.0.0.1:%1").arg(m_server.serverPort());
}

QString FakeOrderServer::otherOriginBaseUrl() const {
    return QStringLiteral("https://localhost:%1").arg(m_server.serverPort());
}

// Scripting a path again replaces its earlier reply.
void FakeOrderServer::script(const QByteArray &path, const FakeReply &reply) {
    m_scripts.insert(path, reply);
}

// Holds one reply per path, not a queue: a second call before the request arrives replaces the
// first.
void FakeOrderServer::scriptOnce(const QByteArray &path, const FakeReply &reply) {
    m_once.insert(path, reply);
}

QList<ReceivedRequest> FakeOrderServer::requestsTo(const QByteArray &path) const {
    QList<ReceivedRequest> matching;
    for (const ReceivedRequest &request : m_requests) {
        if (request.path == path)
            matching.append(request);
    }
    return matching;
}

void FakeOrderServer::accept() {
    while (m_server.hasPendingConnections()) {
        auto *socket = qobject_cast<QSslSocket *>(m_server.nextPendingConnection());
        new FakeConnection(
            socket, [this](const ReceivedRequest &request) { return answer(request); }, this);
    }
}

FakeReply FakeOrderServer::answer(const ReceivedRequest &request) {
    m_requests.append(request);
    emit requestArrived(request);
    // take removes the entry as it returns it, so the next request falls through to the standing
    // script.
    if (m_once.contains(request.path))
        return m_once.take(request.path);
    const auto script = m_scripts.constFind(request.path);
    if (script == m_scripts.cend()) {
        // The warning puts the path in the test log, which helps to tell a missing script from a
        // scripted 404.
        qWarning("fake order server: no reply scripted for %s", request.path.constData());
        return FakeReply::text("no reply scripted for " + request.path, 404);
    }
    return *script;
}

} // namespace tarvo::test
