#include "system/serial_gate.h"

#include <QCoroSignal>

namespace tarvo {

QCoro::Task<> SerialGate::enter() {
    const quint64 ticket = m_nextTicket++;
    while (ticket != m_serving)
        co_await qCoro(this, &SerialGate::turnChanged);
}

void SerialGate::leave() {
    // Resuming the next caller from inside the one that leaves would run it on that caller's stack.
    QMetaObject::invokeMethod(
        this,
        [this] {
            ++m_serving;
            Q_EMIT turnChanged();
        },
        Qt::QueuedConnection);
}

} // namespace tarvo
