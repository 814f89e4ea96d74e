#pragma once

#include <chrono>

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

namespace tarvo {

/// Waits, on the event loop, for a socket to become readable or writable, or for a time limit.
///
/// Emits finished() once: true when the socket is ready, false when the limit passed first.
class SocketWait : public QObject {
    Q_OBJECT

public:
    SocketWait(qintptr socket, QSocketNotifier::Type type, std::chrono::milliseconds limit);

signals:
    void finished(bool ready);

private:
    void finish(bool ready);

    QSocketNotifier m_notifier;
    QTimer m_timer;
    bool m_done = false;
};

} // namespace tarvo
