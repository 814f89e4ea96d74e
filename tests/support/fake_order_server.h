#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSslServer>
#include <QString>

#include "fake_reply.h"
#include "received_request.h"

namespace tarvo::test {

/// An in-process HTTPS order server on 127.0.0.1 whose replies each test scripts by path.
///
/// Each connection carries one request. A request to a path without a script is recorded and
/// answered 404, so a test that expects no request to reach it can tell.
class FakeOrderServer : public QObject {
    Q_OBJECT
public:
    /// Serves with the test CA's server certificate, or a self-signed one that no CA vouches for.
    enum class Certificate { SignedByTestCa, SelfSigned };

    explicit FakeOrderServer(Certificate certificate = Certificate::SignedByTestCa);

    /// "https://127.0.0.1:<port>", no trailing slash.
    [[nodiscard]] QString baseUrl() const;
    /// The same server under the host name "localhost": another origin.
    [[nodiscard]] QString otherOriginBaseUrl() const;

    /// Every later request to `path` gets `reply`.
    void script(const QByteArray &path, const FakeReply &reply);
    /// The next request to `path` gets `reply`; the ones after it get the script as before.
    void scriptOnce(const QByteArray &path, const FakeReply &reply);
    /// The requests received so far, in arrival order.
    [[nodiscard]] const QList<ReceivedRequest> &requests() const { return m_requests; }
    [[nodiscard]] QList<ReceivedRequest> requestsTo(const QByteArray &path) const;
    /// Forgets the requests received so far: a long run keeps only what comes after.
    void forgetRequests() { m_requests.clear(); }

signals:
    /// A request was read; its reply leaves after the handlers return (and after its delay).
    void requestArrived(const tarvo::test::ReceivedRequest &request);

private:
    void accept();
    FakeReply answer(const ReceivedRequest &request);

    QSslServer m_server;
    QHash<QByteArray, FakeReply> m_scripts;
    QHash<QByteArray, FakeReply> m_once;
    QList<ReceivedRequest> m_requests;
};

} // namespace tarvo::test
