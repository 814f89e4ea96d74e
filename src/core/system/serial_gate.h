#pragma once

#include <QObject>

#include <QCoroTask>

namespace tarvo {

/// Lets asynchronous work through one at a time, in the order it arrived.
///
/// `co_await gate.enter()` waits for its turn; `leave()` lets the next one in. Pair them with a scope
/// guard so that work ending with an exception leaves too.
class SerialGate : public QObject {
    Q_OBJECT
public:
    /// Completes when every earlier caller has left.
    [[nodiscard]] QCoro::Task<> enter();
    /// Lets the next caller in, on a later turn of the event loop.
    void leave();

Q_SIGNALS:
    void turnChanged();

private:
    quint64 m_nextTicket = 0;
    quint64 m_serving = 0;
};

} // namespace tarvo
