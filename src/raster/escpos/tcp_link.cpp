#include "escpos/tcp_link.h"

#include <algorithm>

#include <QCoroTimer>

#include "errors.h"

namespace tarvo {
namespace {

constexpr std::chrono::milliseconds pollStep{5};

} // namespace

TcpLink::TcpLink(QString host, quint16 port, std::chrono::milliseconds stallTime)
    : m_host(std::move(host))
    , m_port(port)
    , m_stallTime(stallTime) {}

QString TcpLink::where() const {
    return QStringLiteral("%1:%2").arg(m_host).arg(m_port);
}

QCoro::Task<bool> TcpLink::waitForChange(QDeadlineTimer deadline) {
    // A short sleep, and the caller looks again: a job never resumes inside the socket's own signals,
    // where it could end and delete the socket.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline.remainingTimeAsDuration());
    if (left.count() <= 0)
        co_return false;
    co_await QCoro::sleepFor(std::min(left, pollStep));
    co_return true;
}

void TcpLink::throwIfDropped(const QString &during) const {
    if (m_socket.state() == QAbstractSocket::ConnectedState)
        return;
    throw IoError(QStringLiteral("the printer at %1 dropped the connection %2").arg(where(), during));
}

QCoro::Task<> TcpLink::open(QDeadlineTimer deadline) {
    m_socket.connectToHost(m_host, m_port);
    while (m_socket.state() != QAbstractSocket::ConnectedState) {
        if (m_socket.state() == QAbstractSocket::UnconnectedState)
            throw IoError(
                QStringLiteral("cannot reach the printer at %1: %2").arg(where(), m_socket.errorString()));
        // Named first: GCC 12 mishandles a co_await inside a condition.
        const bool waited = co_await waitForChange(deadline);
        if (!waited)
            throw IoError(QStringLiteral("the printer at %1 does not answer").arg(where()));
    }
}

QCoro::Task<> TcpLink::write(QByteArray bytes, QDeadlineTimer deadline) {
    const qsizetype total = bytes.size();
    throwIfDropped(QStringLiteral("before the receipt"));
    m_socket.write(bytes);
    // Progress renews the stall time; the job's deadline holds throughout.
    qint64 left = m_socket.bytesToWrite();
    QDeadlineTimer stall(m_stallTime);
    while (left > 0) {
        const QDeadlineTimer wait = std::min(deadline, stall);
        const bool waited = co_await waitForChange(wait);
        if (!waited)
            throw IoError(QStringLiteral("the printer at %1 stopped taking the receipt after %2 of %3 bytes")
                              .arg(where())
                              .arg(total - left)
                              .arg(total));
        throwIfDropped(
            QStringLiteral("after %1 of %2 bytes").arg(total - m_socket.bytesToWrite()).arg(total));
        if (m_socket.bytesToWrite() < left)
            stall.setRemainingTime(m_stallTime);
        left = m_socket.bytesToWrite();
    }
}

QCoro::Task<std::optional<QByteArray>> TcpLink::ask(QByteArray request, qsizetype size,
                                                    QDeadlineTimer deadline) {
    throwIfDropped(QStringLiteral("before a status request"));
    // Anything that came earlier is no answer to this request.
    m_socket.readAll();
    m_socket.write(request);
    while (m_socket.bytesAvailable() < size) {
        const bool waited = co_await waitForChange(deadline);
        if (!waited)
            co_return std::nullopt;
        // An answer that came just before the printer hung up is still an answer.
        if (m_socket.bytesAvailable() < size)
            throwIfDropped(QStringLiteral("at a status request"));
    }
    co_return m_socket.read(size);
}

} // namespace tarvo
