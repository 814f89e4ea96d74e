/*
 * Races a socket notifier against a single-shot timer; both end in finish(), where m_done lets the
 * first through and drops the other.
 */
#include "shop/socket_wait.h"

#include <algorithm>

namespace tarvo {

SocketWait::SocketWait(qintptr socket, QSocketNotifier::Type type, std::chrono::milliseconds limit)
    : m_notifier(socket, type) {
    m_timer.setSingleShot(true);
    connect(&m_notifier, &QSocketNotifier::activated, this, [this] { finish(true); });
    connect(&m_timer, &QTimer::timeout, this, [this] { finish(false); });
    // A negative limit counts as 0 and still times out through the event loop.
    m_timer.start(std::max(limit, std::chrono::milliseconds(0)));
}

void SocketWait::finish(bool ready) {
    if (m_done)
        return;
    m_done = true;
    m_notifier.setEnabled(false);
    m_timer.stop();
    emit finished(ready);
}

} // namespace tarvo
