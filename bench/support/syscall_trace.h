#pragma once

#include <map>

#include <unistd.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QThread>

#include "bench_files.h"

namespace tarvo::bench {

/// strace attached to this process (all its threads) for a stretch of its life: the system calls
/// made between start() and stop(), by name. The calls strace's own attaching and detaching cause
/// are left out by two marker calls around the stretch.
class SyscallTrace {
public:
    explicit SyscallTrace(QString logPath)
        : m_log(std::move(logPath)) {}

    /// Attaches and waits until strace follows this process.
    void start() {
        const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
        if (strace.isEmpty())
            fail(QStringLiteral("strace is not installed"));
        m_strace.start(strace, {"-f", "-qq", "-o", m_log, "-p", QString::number(::getpid())});
        if (!m_strace.waitForStarted())
            fail(QStringLiteral("strace did not start"));
        for (int i = 0; i < 500 && !traced(); ++i)
            QThread::msleep(10);
        if (!traced())
            fail(QStringLiteral("strace could not attach: ") +
                 QString::fromUtf8(m_strace.readAllStandardError()));
        mark(startMarker);
    }

    /// Detaches and counts what was called since start().
    void stop() {
        mark(stopMarker);
        m_strace.terminate();
        m_strace.waitForFinished();
        QFile log(m_log);
        if (!log.open(QIODevice::ReadOnly))
            fail(QStringLiteral("no strace log at ") + m_log);
        static const QRegularExpression call(QStringLiteral("^\\d+\\s+([a-z0-9_]+)\\("));
        bool inside = false;
        while (!log.atEnd()) {
            const QString line = QString::fromUtf8(log.readLine());
            if (line.contains(QLatin1String(startMarker))) {
                inside = true;
                continue;
            }
            if (line.contains(QLatin1String(stopMarker)))
                break;
            // A call another thread interrupted shows twice, begun and resumed: counted once.
            const QRegularExpressionMatch match = call.match(line);
            if (inside && match.hasMatch())
                ++m_calls[match.captured(1)];
        }
    }

    [[nodiscard]] int total() const {
        int sum = 0;
        for (const auto &[name, count] : m_calls)
            sum += count;
        return sum;
    }
    [[nodiscard]] const std::map<QString, int> &calls() const { return m_calls; }

private:
    static constexpr const char *startMarker = "/tarvo-trace-start";
    static constexpr const char *stopMarker = "/tarvo-trace-stop";

    static void mark(const char *path) { (void)::access(path, F_OK); }

    static bool traced() {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return false;
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("TracerPid:"))
                return line.mid(10).trimmed() != "0";
        }
        return false;
    }

    QString m_log;
    QProcess m_strace;
    std::map<QString, int> m_calls;
};

} // namespace tarvo::bench
