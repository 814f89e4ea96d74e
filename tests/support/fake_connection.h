#pragma once

#include <functional>

#include <QByteArray>
#include <QObject>
#include <QTimer>

#include "fake_reply.h"
#include "received_request.h"

class QSslSocket;

namespace tarvo::test {

/// One client connection of the fake order server: reads one request and plays the scripted reply.
class FakeConnection : public QObject {
    Q_OBJECT
public:
    using Script = std::function<FakeReply(const ReceivedRequest &)>;

    FakeConnection(QSslSocket *socket, Script script, QObject *parent);

private:
    void readRequest();
    [[nodiscard]] bool parseHead(qsizetype headEnd);
    void play(const FakeReply &reply);
    void writeHead(const FakeReply &reply, qsizetype contentLength);
    void drip(const QByteArray &body);
    void pourEndlessly();
    void reset();

    QSslSocket *m_socket;
    Script m_script;
    QByteArray m_buffer;
    ReceivedRequest m_request;
    qsizetype m_contentLength = -1;
    bool m_answered = false;
    QTimer m_pace;
    qsizetype m_sent = 0;
};

} // namespace tarvo::test
