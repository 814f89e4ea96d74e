#include "fake_escpos_printer.h"

namespace tarvo::test {

FakeEscPosPrinter::FakeEscPosPrinter() {
    if (!m_server.listen(QHostAddress::LocalHost))
        qFatal("the fake receipt printer cannot listen: %s", qPrintable(m_server.errorString()));
    connect(&m_server, &QTcpServer::newConnection, this, &FakeEscPosPrinter::accept);
}

QString FakeEscPosPrinter::device() const {
    return QStringLiteral("tcp://127.0.0.1:%1").arg(m_server.serverPort());
}

void FakeEscPosPrinter::accept() {
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        if (m_behaviour == Behaviour::Silent)
            continue; // open, and never read: its buffers fill and stay full
        auto stream = std::make_shared<EscPosStream>();
        const Status before = m_status;
        const Status after = m_statusAfterCut;
        const Behaviour behaviour = m_behaviour;
        EscPosStream *raw = stream.get();
        *stream = EscPosStream([socket, raw, before, after](char request) {
            const Status &status = raw->cuts().isEmpty() ? before : after;
            const int index = request == 1 ? 0 : request == 2 ? 1 : 2;
            socket->write(QByteArray(1, status.at(index)));
        });
        m_streams.append(stream);
        connect(socket, &QTcpSocket::readyRead, this, [socket, raw, behaviour] {
            if (behaviour != Behaviour::DropMidJob) {
                raw->feed(socket->readAll());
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
