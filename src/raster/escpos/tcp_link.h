#pragma once

#include <chrono>

#include <QObject>
#include <QTcpSocket>

#include "escpos/escpos_link.h"

namespace tarvo {

/// A receipt printer's raw printing port (usually 9100), one connection a job.
class TcpLink : public QObject, public EscPosLink {
    Q_OBJECT

public:
    TcpLink(QString host, quint16 port, std::chrono::milliseconds stallTime);

    [[nodiscard]] QCoro::Task<> open(QDeadlineTimer deadline) override;
    [[nodiscard]] QCoro::Task<> write(QByteArray bytes, QDeadlineTimer deadline) override;
    [[nodiscard]] QCoro::Task<std::optional<QByteArray>> ask(QByteArray request, qsizetype size,
                                                             QDeadlineTimer deadline) override;
    [[nodiscard]] bool carriesAnswers() const override { return true; }

signals:
    /// Anything happened on the socket: connected, read, written, dropped.
    void changed();

private:
    /// Waits for a change until `deadline`; false when it passed first.
    [[nodiscard]] QCoro::Task<bool> waitForChange(QDeadlineTimer deadline);
    [[nodiscard]] QString where() const;
    void throwIfDropped(const QString &during) const;

    QString m_host;
    quint16 m_port;
    std::chrono::milliseconds m_stallTime;
    QTcpSocket m_socket;
};

} // namespace tarvo
