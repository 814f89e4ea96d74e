#include "fake_escpos_printer.h"

#include <sys/socket.h>

#include <QTimer>

namespace tarvo::test {
namespace {

constexpr int paceTickMs = 10;
constexpr int strayByteDelayMs = 5; // before a paced printer reads the next request

} // namespace

FakeEscPosPrinter::FakeEscPosPrinter() {
    switchOn();
    connect(&m_server, &QTcpServer::newConnection, this, &FakeEscPosPrinter::accept);
}

QString FakeEscPosPrinter::device() const {
    return QStringLiteral("tcp://127.0.0.1:%1").arg(m_port);
}

void FakeEscPosPrinter::setPace(int bytesPerSecond) {
    m_pace = bytesPerSecond;
    if (m_pace <= 0)
        return;
    for (const auto &connection : std::as_const(m_connections)) {
        if (connection->socket != nullptr)
            connection->socket->setReadBufferSize(receiveBufferBytes);
    }
}

void FakeEscPosPrinter::switchOn() {
    if (m_server.isListening())
        return;
    if (!m_server.listen(QHostAddress::LocalHost, m_port))
        qFatal("the fake receipt printer cannot listen: %s", qPrintable(m_server.errorString()));
    m_port = m_server.serverPort();
    // The connections it accepts inherit a small receive buffer, as a printer's is.
    const int size = receiveBufferBytes;
    ::setsockopt(static_cast<int>(m_server.socketDescriptor()), SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
}

void FakeEscPosPrinter::switchOff() {
    m_server.close();
    for (const auto &connection : std::as_const(m_connections)) {
        if (connection->socket != nullptr)
            connection->socket->abort();
    }
}

void FakeEscPosPrinter::accept() {
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        if (m_behaviour == Behaviour::Silent)
            continue; // open, and never read: its buffers fill and stay full
        auto connection = std::make_shared<Connection>();
        connection->socket = socket;
        const Status before = m_status;
        const Status after = m_statusAfterCut;
        const Behaviour behaviour = m_behaviour;
        connection->stream = std::make_shared<EscPosStream>();
        EscPosStream *raw = connection->stream.get();
        *connection->stream = EscPosStream([this, socket, raw, before, after](char request) {
            const Status status = m_condition.value_or(raw->cuts().isEmpty() ? before : after);
            const int index = request == 1 ? 0 : request == 2 ? 1 : 2;
            socket->write(QByteArray(1, status.at(index)));
            // A moment after the answer, as line noise or a status sent unasked would come.
            if (m_strayByte)
                QTimer::singleShot(strayByteDelayMs, socket,
                                   [socket] { socket->write(QByteArray(1, '\0')); });
        });
        m_streams.append(connection->stream);
        m_connections.append(connection);
        connect(socket, &QObject::destroyed, this, [connection] { connection->socket = nullptr; });
        if (m_pace > 0)
            socket->setReadBufferSize(receiveBufferBytes);
        auto *tick = new QTimer(socket);
        connect(tick, &QTimer::timeout, this, [this, connection] { readPaced(connection); });
        tick->start(paceTickMs);
        connect(socket, &QTcpSocket::readyRead, this, [this, connection, socket, raw, behaviour] {
            if (m_pace > 0)
                return; // the tick reads at the paper's pace
            if (behaviour != Behaviour::DropMidJob) {
                take(connection, socket->readAll());
                return;
            }
            // Small pieces, so that the hang-up comes right after the first band, long before a cut.
            while (socket->bytesAvailable() > 0 && socket->state() == QAbstractSocket::ConnectedState) {
                raw->feed(socket->read(1024));
                if (raw->bands() > 0)
                    socket->abort();
            }
        });
    }
}

void FakeEscPosPrinter::readPaced(const std::shared_ptr<Connection> &connection) {
    QTcpSocket *socket = connection->socket;
    if (m_pace <= 0 || socket == nullptr)
        return;
    const qint64 allowance = qMax<qint64>(1, qint64(m_pace) * paceTickMs / 1000);
    if (socket->bytesAvailable() > 0)
        take(connection, socket->read(allowance));
}

void FakeEscPosPrinter::take(const std::shared_ptr<Connection> &connection, const QByteArray &bytes) {
    EscPosStream &stream = *connection->stream;
    stream.feed(bytes);
    if (!connection->started && stream.bands() > 0) {
        connection->started = true;
        emit jobStarted();
    }
    while (connection->cutsSeen < stream.cuts().size()) {
        emit cutReceived(stream.cuts().at(connection->cutsSeen++));
        if (m_hangUpAfterCut && connection->socket != nullptr) {
            connection->socket->abort();
            return;
        }
    }
}

void FakeEscPosPrinter::forgetClosedConnections() {
    for (qsizetype i = m_connections.size() - 1; i >= 0; --i) {
        QTcpSocket *socket = m_connections.at(i)->socket;
        if (socket == nullptr ||
            (socket->state() == QAbstractSocket::UnconnectedState && socket->bytesAvailable() == 0)) {
            if (socket != nullptr)
                socket->deleteLater();
            m_streams.removeOne(m_connections.at(i)->stream);
            m_connections.removeAt(i);
        }
    }
}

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
