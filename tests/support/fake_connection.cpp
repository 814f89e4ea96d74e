/*
 * Reads one HTTP request from a TLS socket, asks the script for a reply and plays it after the
 * reply's delay. readRequest() runs again whenever bytes arrive and keeps its progress in the
 * buffer, the content length and the answered flag. The m_pace timer drives the dripping and
 * endless replies. Disconnection ends both the timer and the object, which owns the socket.
 */
#include "fake_connection.h"

#include <sys/socket.h>

#include <QSslSocket>

namespace tarvo::test {

FakeConnection::FakeConnection(QSslSocket *socket, Script script, QObject *parent)
    : QObject(parent)
    , m_socket(socket)
    , m_script(std::move(script)) {
    socket->setParent(this);
    connect(socket, &QSslSocket::readyRead, this, &FakeConnection::readRequest);
    connect(socket, &QSslSocket::disconnected, this, [this] {
        m_pace.stop();
        // Deferred because the signal comes from the socket, a child of this object; deleting at
        // once would destroy it while it is still emitting.
        deleteLater();
    });
    // Bytes that arrived before the connect above bring no new signal, so they are fetched here.
    readRequest();
}

void FakeConnection::readRequest() {
    if (m_answered)
        return; // one request per connection: the reply is under way
    m_buffer += m_socket->readAll();
    // -1 means the head is not parsed yet; once it is, later calls only collect the body.
    if (m_contentLength < 0) {
        const qsizetype headEnd = m_buffer.indexOf("\r\n\r\n");
        if (headEnd < 0 || !parseHead(headEnd))
            return;
    }
    // With a length of 10 and 4 bytes received, this waits for the next readyRead. Without a
    // Content-Length header the length is 0 and the body empty.
    if (m_buffer.size() < m_contentLength)
        return;
    m_request.body = m_buffer.left(m_contentLength);
    m_answered = true;
    const FakeReply reply = m_script(m_request);
    // With this object as context, the delayed reply is dropped if the connection is deleted
    // first.
    QTimer::singleShot(reply.delay, this, [this, reply] { play(reply); });
}

bool FakeConnection::parseHead(qsizetype headEnd) {
    // Splitting at the line feed leaves a carriage return on each line, which trimmed() removes.
    const QList<QByteArray> lines = m_buffer.left(headEnd).split('\n');
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    if (requestLine.size() < 2)
        return false;
    m_request.method = requestLine.at(0);
    m_request.path = requestLine.at(1);
    m_contentLength = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // Only the first colon separates, so "Host: localhost:8080" keeps its port in the value.
        const qsizetype colon = lines.at(i).indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = lines.at(i).left(colon).trimmed();
        const QByteArray value = lines.at(i).mid(colon + 1).trimmed();
        m_request.headers.append({name, value});
        if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
            m_contentLength = value.toLongLong();
    }
    // Drops the head and its four-byte blank-line ending, so the buffer now starts with the body.
    m_buffer.remove(0, headEnd + 4);
    return true;
}

void FakeConnection::play(const FakeReply &reply) {
    using Behaviour = FakeReply::Behaviour;
    switch (reply.behaviour) {
    case Behaviour::Normal:
        writeHead(reply, reply.body.size());
        m_socket->write(reply.body);
        // The socket sends what is still waiting to be written before it closes, so the reply is
        // not cut short.
        m_socket->disconnectFromHost();
        break;
    case Behaviour::Silent:
        break;
    case Behaviour::Drip:
        writeHead(reply, reply.body.size());
        drip(reply.body);
        break;
    case Behaviour::Endless:
        // -1 leaves out Content-Length, so the client is not told where the body ends.
        writeHead(reply, -1);
        pourEndlessly();
        break;
    case Behaviour::Reset:
        reset();
        break;
    case Behaviour::EarlyClose:
        // Announces 1000 bytes more than are sent: a body of 200 is declared as 1200, and the
        // close leaves the client short.
        writeHead(reply, reply.body.size() + 1000);
        m_socket->write(reply.body);
        m_socket->disconnectFromHost();
        break;
    }
}

void FakeConnection::writeHead(const FakeReply &reply, qsizetype contentLength) {
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + " Scripted\r\n";
    if (!reply.contentType.isEmpty())
        head += "Content-Type: " + reply.contentType + "\r\n";
    for (const auto &[name, value] : reply.headers)
        head += name + ": " + value + "\r\n";
    if (contentLength >= 0)
        head += "Content-Length: " + QByteArray::number(contentLength) + "\r\n";
    head += "Connection: close\r\n\r\n";
    m_socket->write(head);
}

void FakeConnection::drip(const QByteArray &body) {
    // One byte every 50 ms: a 40-byte body takes about 2 s, and the tick after the last byte
    // closes the connection.
    connect(&m_pace, &QTimer::timeout, this, [this, body] {
        if (m_sent >= body.size()) {
            m_pace.stop();
            m_socket->disconnectFromHost();
            return;
        }
        m_socket->write(body.mid(m_sent++, 1));
    });
    m_pace.start(50);
}

void FakeConnection::pourEndlessly() {
    // Tops the socket up whenever it has drained, so the client gets data as fast as it reads.
    const QByteArray chunk(16 * 1024, ' ');
    connect(&m_pace, &QTimer::timeout, this, [this, chunk] {
        // Stops adding once 64 KiB wait, counting plain and encrypted bytes, so a client that
        // stops reading does not make the buffers grow without end.
        if (m_socket->bytesToWrite() + m_socket->encryptedBytesToWrite() < 4 * chunk.size())
            m_socket->write(chunk);
    });
    m_socket->write("[");
    m_pace.start(1);
}

void FakeConnection::reset() {
    // A zero linger time makes close() send a TCP reset instead of an orderly shutdown.
    const linger abortive{1, 0};
    ::setsockopt(static_cast<int>(m_socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &abortive,
                 sizeof abortive);
    // Closes at once without flushing. The linger option has to be set before this, while the
    // descriptor is still open.
    m_socket->abort();
}

} // namespace tarvo::test
