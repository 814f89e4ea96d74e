#pragma once

#include <chrono>

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

namespace tarvo {

/// Looks a host name up on Qt's lookup threads, so the event loop turns while a name server takes
/// its time, with a time limit.
///
/// Emits finished() once: addresses() holds what was found, error() why nothing was.
class HostLookup : public QObject {
    Q_OBJECT

public:
    HostLookup(const QString &name, std::chrono::milliseconds limit);
    ~HostLookup() override;

    /// Finished already: an answer from Qt's cache may come before anyone waits.
    [[nodiscard]] bool isDone() const { return m_done; }
    [[nodiscard]] const QList<QHostAddress> &addresses() const { return m_addresses; }
    [[nodiscard]] const QString &error() const { return m_error; }

signals:
    void finished();

private:
    void finish();

    QTimer m_timer;
    QList<QHostAddress> m_addresses;
    QString m_error;
    int m_id = -1;
    bool m_done = false;
};

} // namespace tarvo
