#include "escpos/tcp_link.h"

#include <algorithm>

#include <QCoroTimer>

#include "errors.h"

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace tarvo {
namespace {

constexpr std::chrono::milliseconds pollStep{5};

} // namespace

TcpLink::TcpLink(QString host, quint16 port, std::chrono::milliseconds stallTime)
    : m_host(std::move(host))
    , m_port(port)
    , m_stallTime(stallTime) {
    connect(&m_socket, &QTcpSocket::bytesWritten, this, [this](qint64 count) { m_handed += count; });
}

TcpLink::~TcpLink() {
#ifdef Q_OS_LINUX
    if (m_watch >= 0)
        ::close(m_watch);
#endif
}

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

qint64 TcpLink::acknowledged() const {
    int unacknowledged = 0;
#ifdef Q_OS_LINUX
    if (m_watch >= 0 && ::ioctl(m_watch, SIOCOUTQ, &unacknowledged) != 0)
        unacknowledged = 0;
#endif
    return std::max<qint64>(0, m_handed - unacknowledged);
}

void TcpLink::queue(const QByteArray &bytes) {
    m_queued += bytes.size();
    m_socket.write(bytes);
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
#ifdef Q_OS_LINUX
    m_watch = ::fcntl(static_cast<int>(m_socket.socketDescriptor()), F_DUPFD_CLOEXEC, 0);
#endif
}

QCoro::Task<> TcpLink::write(QByteArray bytes, QDeadlineTimer deadline) {
    const qint64 total = bytes.size();
    const qint64 before = m_queued;
    m_taken = 0;
    throwIfDropped(QStringLiteral("before the receipt"));
    queue(bytes);
    // Progress renews the stall time; the job's deadline holds throughout.
    QDeadlineTimer stall(m_stallTime);
    for (;;) {
        const qint64 taken = std::clamp(acknowledged() - before, qint64(0), total);
        if (taken > m_taken)
            stall.setRemainingTime(m_stallTime);
        m_taken = taken;
        // A printer that hangs up once it took the last byte still took the whole receipt.
        if (m_taken == total)
            co_return;
        throwIfDropped(QStringLiteral("after %1 of %2 bytes").arg(m_taken).arg(total));
        const bool waited = co_await waitForChange(std::min(deadline, stall));
        if (!waited)
            throw IoError(QStringLiteral("the printer at %1 stopped taking the receipt after %2 of %3 bytes")
                              .arg(where())
                              .arg(m_taken)
                              .arg(total));
    }
}

QCoro::Task<std::optional<char>> TcpLink::ask(QByteArray request, AnswerTest isAnswer,
                                              QDeadlineTimer deadline) {
    throwIfDropped(QStringLiteral("before a status request"));
    // Anything that came earlier is no answer to this request.
    m_socket.readAll();
    queue(request);
    for (;;) {
        char byte = 0;
        while (m_socket.getChar(&byte)) {
            if (isAnswer(byte))
                co_return byte;
        }
        const bool waited = co_await waitForChange(deadline);
        if (!waited)
            co_return std::nullopt;
        // An answer that came just before the printer hung up is still an answer.
        if (m_socket.bytesAvailable() == 0)
            throwIfDropped(QStringLiteral("at a status request"));
    }
}

} // namespace tarvo
