#pragma once

#include <QEventLoop>
#include <QProcess>
#include <QTimer>

namespace tarvo::week {

/// Waits for `process` to end while the harness's own servers and printers keep answering: a
/// blocking wait would stall them and play a fault nobody asked for. False on the time-out.
inline bool finishedWithin(QProcess &process, int milliseconds) {
    if (process.state() == QProcess::NotRunning)
        return true;
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
    return process.state() == QProcess::NotRunning;
}

/// Lets the event loop run for `milliseconds`.
inline void pause(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace tarvo::week
