#pragma once

// What the benches share: giving up with a message, writing a scratch file, starting or stopping a
// private PostgreSQL server with the tests' fixture script, and their own resident memory.

#include <cstdlib>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTextStream>

namespace tarvo::bench {

/// Ends the bench with `message`, named by the program.
[[noreturn]] inline void fail(const QString &message) {
    QTextStream(stderr) << QCoreApplication::applicationName() << ": " << message << Qt::endl;
    std::exit(1);
}

/// Writes `bytes` to `path`, making its folders; a file that cannot be written ends the bench.
inline void writeFile(const QString &path, const QByteArray &bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        fail(QStringLiteral("cannot write ") + path);
}

/// Runs the PostgreSQL fixture `script` with `action` ("start" or "stop") on `folder`.
inline bool postgresFixture(const QString &script, const QString &action, const QString &folder) {
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(script, {action, folder});
    return process.waitForFinished(120000) && process.exitCode() == 0;
}

/// This process's resident memory in kB, from /proc; -1 where it cannot be read.
inline qint64 residentKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

} // namespace tarvo::bench
