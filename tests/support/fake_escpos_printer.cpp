/*
 * Plays a receipt printer over loopback TCP. accept hands each new socket to serve, which ties it
 * to a decoding stream of its own; take feeds that stream what was read, and the stream calls back
 * into answer for every status request it finds. Most scripted settings are looked up when bytes
 * or requests are handled, so a change reaches open connections too. m_connections and m_streams
 * grow together, and a stream keeps its results after its socket closes until
 * forgetClosedConnections drops both.
 */
#include "fake_escpos_printer.h"

#include <algorithm>

#include <QElapsedTimer>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tarvo::test {
namespace {

constexpr qsizetype piece = 1024;
// Both the timer period and the most pace a connection can carry over to its next tick.
constexpr int paceStepMs = 10;
// 203 dots per inch is about 7.99 rows per mm, and 576 dots take 72 bytes a row, which gives about
// 575 bytes per mm.
constexpr double bytesPerMm = 203.0 / 25.4 * 72;
constexpr int strayByteDelayMs = 5; // before a paced printer reads the next request

// A listening socket on `port` (0: any) whose connections have a small receive buffer, set before
// they exist: a buffer set later does not shrink the window the sender was offered.
int smallBufferListener(quint16 port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int size = FakeEscPosPrinter::receiveBuffer;
    int reuse = 1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    // SO_REUSEADDR lets switchOn bind the remembered port again while connections from before the
    // switch-off linger in TIME_WAIT; without it bind could fail.
    if (fd < 0 || ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size) != 0 ||
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse) != 0 ||
        ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0 ||
        ::listen(fd, 16) != 0)
        qFatal("the fake receipt printer cannot listen");
    return fd;
}

} // namespace

// The state of one served connection, shared between m_connections and the reading lambda that
// serve connects.
struct FakeEscPosPrinter::Connection {
    // Null once the socket is destroyed or forgotten, so timers and loops test it before use.
    QTcpSocket *socket = nullptr;
    EscPosStream *stream = nullptr;
    std::shared_ptr<EscPosStream> streamOwner;
    // One more than the streams kept when the connection came: with two kept it is 3. Forgetting
    // closed connections lowers the next number.
    int job = 0;
    int answered = 0;
    // How many of the stream's cuts have been announced through cutReceived.
    qsizetype cutsSeen = 0;
    bool started = false;
    bool coverOpened = false;
    // Never cleared: a stalled connection stays unread even if the behaviour changes later.
    bool stalled = false;
    double allowance = 0; ///< bytes the pace allows now
    QElapsedTimer sinceLook;
};

FakeEscPosPrinter::FakeEscPosPrinter() {
    // Listening starts here so that device() has a real port as soon as the object exists.
    switchOn();
    connect(&m_server, &QTcpServer::newConnection, this, &FakeEscPosPrinter::accept);
}

QString FakeEscPosPrinter::device() const {
    return QStringLiteral("tcp://127.0.0.1:%1").arg(m_port);
}

void FakeEscPosPrinter::switchOn() {
    if (m_server.isListening())
        return;
    if (!m_server.setSocketDescriptor(smallBufferListener(m_port)))
        qFatal("the fake receipt printer cannot listen: %s", qPrintable(m_server.errorString()));
    // The first call passes port 0 and the kernel picks one; keeping it lets later calls listen on
    // the same address.
    m_port = m_server.serverPort();
}

void FakeEscPosPrinter::switchOff() {
    // The listener goes first, so a client that reconnects as soon as it is dropped is refused.
    m_server.close();
    for (const auto &connection : std::as_const(m_connections)) {
        if (connection->socket)
            connection->socket->abort();
    }
}

void FakeEscPosPrinter::forgetClosedConnections() {
    // Runs backwards because removeAt(i) shifts the entries behind i, which have been visited
    // already.
    for (qsizetype i = m_connections.size() - 1; i >= 0; --i) {
        const std::shared_ptr<Connection> &connection = m_connections.at(i);
        QTcpSocket *socket = connection->socket;
        // A closed socket that still holds unread bytes is kept, since a paced connection may have
        // part of a job left to decode.
        if (socket && (socket->state() != QAbstractSocket::UnconnectedState || socket->bytesAvailable() > 0))
            continue;
        // Deleted later, not at once, because the call may come from a slot that runs while this
        // socket's data is being handled.
        if (socket)
            socket->deleteLater();
        connection->socket = nullptr;
        m_streams.removeOne(connection->streamOwner);
        m_connections.removeAt(i);
    }
}

void FakeEscPosPrinter::accept() {
    // One newConnection signal can stand for several waiting sockets, so the queue is emptied.
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        // Decided once per connection: a later change to or from Silent does not touch sockets
        // already accepted.
        if (m_behaviour != Behaviour::Silent)
            serve(socket);
        // Silent: open, and never read: its buffers fill and stay full
    }
}

void FakeEscPosPrinter::serve(QTcpSocket *socket) {
    auto connection = std::make_shared<Connection>();
    connection->socket = socket;
    connection->job = static_cast<int>(m_streams.size()) + 1;
    auto stream = std::make_shared<EscPosStream>();
    connection->stream = stream.get();
    connection->streamOwner = stream;
    // The stream's callback gets a plain pointer because the connection owns the stream; a shared
    // one would form a cycle and neither would be freed.
    Connection *raw = connection.get();
    *stream = EscPosStream([this, raw](char request) { answer(*raw, request); });
    m_streams.append(stream);
    m_connections.append(connection);
    // The plain pointer is still good here: the reading lambda holds a share of the connection
    // until the socket is torn down.
    connect(socket, &QObject::destroyed, this, [raw] { raw->socket = nullptr; });
    // Qt must not empty the kernel's buffer into its own: the printer takes what it can print.
    socket->setReadBufferSize(receiveBuffer);
    // The way of reading is fixed when the connection arrives; setting a pace later does not give
    // an unpaced connection a timer.
    if (m_mmPerSecond <= 0) {
        connect(socket, &QTcpSocket::readyRead, this, [this, connection] {
            if (connection->socket && !connection->stalled)
                take(connection, connection->socket->readAll());
        });
        return;
    }
    connection->sinceLook.start();
    auto *pacer = new QTimer(socket);
    connect(pacer, &QTimer::timeout, this, [this, connection] {
        Connection &c = *connection;
        if (!c.socket)
            return; // forgotten, and on its way out
        // Uses the time really elapsed, so a late tick keeps the pace: at 100 mm/s, 10 ms add
        // about 575 bytes and 20 ms about 1151.
        c.allowance += c.sinceLook.restart() * m_mmPerSecond * bytesPerMm / 1000.0;
        const qint64 count = std::min<qint64>(static_cast<qint64>(c.allowance), c.socket->bytesAvailable());
        // Only whole bytes are read and the fraction waits for the next tick: of 575.4 allowed,
        // 575 go and 0.4 stays.
        c.allowance -= static_cast<double>(count);
        // Idle paper does not save up speed for later.
        c.allowance = std::min(c.allowance, m_mmPerSecond * bytesPerMm * paceStepMs / 1000.0);
        // When stalled, the bytes stay in the socket, so the buffers fill up and the sender feels
        // it.
        if (count > 0 && !c.stalled)
            take(connection, c.socket->read(count));
    });
    pacer->start(paceStepMs);
}

void FakeEscPosPrinter::take(const std::shared_ptr<Connection> &connection, QByteArray bytes) {
    Connection &c = *connection;
    // Small pieces, so that a hang-up or an open cover comes right where it is scripted.
    for (qsizetype at = 0; at < bytes.size(); at += piece) {
        // Checked before each piece because a slot or a scripted hang-up may have closed the
        // socket during the last one; the remaining bytes are then dropped undecoded.
        if (!c.socket || c.socket->state() != QAbstractSocket::ConnectedState)
            return;
        const qsizetype cutsBefore = c.stream->cuts().size();
        c.stream->feed(bytes.mid(at, piece));
        if (!c.started && c.stream->bands() > 0) {
            c.started = true;
            emit jobStarted();
        }
        // A piece can hold several cuts. The counter moves on before the slots run, so a nested
        // call does not announce the same cut twice.
        while (c.cutsSeen < c.stream->cuts().size())
            emit cutReceived(c.stream->cuts().at(c.cutsSeen++));
        // coverOpened makes this happen once per connection; otherwise the next piece after
        // closeCover() would open the cover again.
        if (c.job == m_coverJob && !c.coverOpened && c.stream->bands() > 0) {
            // The open cover shows in the status on all connections, while only this stream stops
            // printing.
            c.coverOpened = m_coverOpen = true;
            c.stream->setStopped(true);
        }
        if (m_behaviour == Behaviour::StallsMidJob && c.stream->bands() > 0) {
            c.stalled = true;
            return;
        }
        if (m_behaviour == Behaviour::DropMidJob && c.stream->bands() > 0)
            c.socket->abort();
        // As a printer closes its port: what it took was acknowledged before.
        const bool hangsUp = m_behaviour == Behaviour::HangUpAfterCut || m_hangUpAfterCut;
        // Compares with the count before this piece, so a hang-up turned on later ignores older
        // cuts. disconnectFromHost still sends queued answers, which abort would discard.
        if (hangsUp && c.stream->cuts().size() > cutsBefore) {
            c.socket->disconnectFromHost();
            return;
        }
    }
}

void FakeEscPosPrinter::answer(Connection &connection, char request) {
    // A condition set by the test wins over an open cover, which wins over the scripted status;
    // that one depends on whether this connection has cut yet.
    const Status status = m_condition.value_or(m_coverOpen                           ? coverOpen
                                               : connection.stream->cuts().isEmpty() ? m_status
                                                                                     : m_statusAfterCut);
    // Requests 1, 2 and 4 map to entries 0, 1 and 2: with paperOut, request 4 is answered 0x72.
    const int index = request == 1 ? 0 : request == 2 ? 1 : 2;
    // Tested before the count goes up, so the first answer leaves without a stray byte.
    if (m_behaviour == Behaviour::StrayBytes && connection.answered > 0)
        connection.socket->write(QByteArray(1, strayByte));
    ++connection.answered;
    connection.socket->write(QByteArray(1, status.at(index)));
    // A moment after the answer, as line noise or a status sent unasked would come.
    if (m_strayByteAfterStatus) {
        QTcpSocket *socket = connection.socket;
        // The socket is the timer's context, so the write is cancelled if the socket is destroyed
        // first.
        QTimer::singleShot(strayByteDelayMs, socket, [socket] { socket->write(QByteArray(1, strayByte)); });
    }
}

// Grouped by connection in the order they were accepted, not by the time of each cut.
QList<PrintedCut> FakeEscPosPrinter::cuts() const {
    QList<PrintedCut> all;
    for (const auto &stream : m_streams)
        all += stream->cuts();
    return all;
}

QByteArray FakeEscPosPrinter::jobBytes() const {
    QByteArray all;
    for (const auto &stream : m_streams)
        all += stream->jobBytes();
    return all;
}

QStringList FakeEscPosPrinter::faults() const {
    QStringList all;
    for (const auto &stream : m_streams)
        all += stream->faults();
    return all;
}

} // namespace tarvo::test
