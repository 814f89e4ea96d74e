/*
 * Sends receipt bytes through a file descriptor opened non-blocking, so a full device suspends the
 * coroutine instead of holding the thread. open() must succeed before write(), which uses its
 * descriptor and keeps the count that taken() still reports after a throw. Off Unix, open() and
 * write() both throw; ask() yields no answer on any system.
 */
#include "escpos/device_file_link.h"

#include <algorithm>

#include <QFile>
#include <QSocketNotifier>

#include <QCoroTimer>

#include "errors.h"

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace tarvo {

DeviceFileLink::DeviceFileLink(QString path, std::chrono::milliseconds stallTime)
    : m_path(std::move(path))
    , m_stallTime(stallTime) {}

DeviceFileLink::~DeviceFileLink() {
#ifdef Q_OS_UNIX
    if (m_fd >= 0)
        ::close(m_fd);
#endif
}

#ifdef Q_OS_UNIX

namespace {

QString systemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

QCoro::Task<> DeviceFileLink::open(QDeadlineTimer deadline) {
    Q_UNUSED(deadline)
    // A pipe or a printer switched off mid-job must give an error, not end the station by a signal.
    std::signal(SIGPIPE, SIG_IGN);
    const QByteArray path = QFile::encodeName(m_path);
    // O_NONBLOCK makes a later ::write to a full device return EAGAIN, and a pipe with no reader
    // fails here at once; O_NOCTTY keeps a serial port from becoming the controlling terminal.
    m_fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (m_fd < 0) {
        // Saved first, because building the message may overwrite errno.
        const int error = errno;
        throw IoError(
            QStringLiteral("cannot open the printer device %1: %2").arg(m_path, systemError(error)));
    }
    co_return;
}

QCoro::Task<> DeviceFileLink::write(QByteArray bytes, QDeadlineTimer deadline) {
    qsizetype done = 0;
    m_taken = 0;
    QDeadlineTimer stall(m_stallTime);
    while (done < bytes.size()) {
        const ssize_t written =
            ::write(m_fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (written > 0) {
            done += written;
            // Kept current at each step, since after a throw the backend works out from taken()
            // what ends the cut job.
            m_taken = done;
            stall.setRemainingTime(m_stallTime);
            continue;
        }
        const int error = errno;
        if (written < 0 && error == EINTR)
            continue;
        // A return of 0 falls through both errno tests and is waited out like a full device.
        if (written < 0 && error != EAGAIN && error != EWOULDBLOCK)
            throw IoError(QStringLiteral("the printer device %1 failed after %2 of %3 bytes: %4")
                              .arg(m_path)
                              .arg(done)
                              .arg(bytes.size())
                              .arg(systemError(error)));
        // Full: wait until the device takes more.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::min(deadline, stall).remainingTimeAsDuration());
        if (left.count() <= 0)
            throw IoError(
                QStringLiteral("the printer device %1 stopped taking the receipt after %2 of %3 bytes")
                    .arg(m_path)
                    .arg(done)
                    .arg(bytes.size()));
        // With 3 ms left the sleep is 3 ms, not 5, so it is not set past the nearer limit.
        co_await QCoro::sleepFor(std::min(left, std::chrono::milliseconds(5)));
    }
}

#else

QCoro::Task<> DeviceFileLink::open(QDeadlineTimer deadline) {
    Q_UNUSED(deadline)
    throw IoError(
        QStringLiteral("printer device files are not supported on this system: use tcp://HOST:9100"));
    // Never reached, but it makes this a coroutine, so the error surfaces where the task is
    // awaited, not at the call.
    co_return;
}

QCoro::Task<> DeviceFileLink::write(QByteArray bytes, QDeadlineTimer deadline) {
    Q_UNUSED(bytes)
    Q_UNUSED(deadline)
    throw IoError(QStringLiteral("printer device files are not supported on this system"));
    co_return;
}

#endif

QCoro::Task<std::optional<char>> DeviceFileLink::ask(QByteArray request, AnswerTest isAnswer,
                                                     QDeadlineTimer deadline) {
    Q_UNUSED(request)
    Q_UNUSED(isAnswer)
    Q_UNUSED(deadline)
    co_return std::nullopt;
}

} // namespace tarvo
