#pragma once

#include <chrono>
#include <optional>

#include <QObject>
#include <QTcpSocket>

#include "escpos/escpos_link.h"

namespace tarvo {

/// A receipt printer's raw printing port (usually 9100), one connection a job.
///
/// The printer has taken a byte once it acknowledged it: it does so as its small buffer frees,
/// so a receipt has left when no byte of it waits unacknowledged in the socket, about when the
/// paper has taken the picture. Where the system cannot say (not Linux), bytes handed to the
/// system count as taken.
class TcpLink : public QObject, public EscPosLink {
    Q_OBJECT

public:
    TcpLink(QString host, quint16 port, std::chrono::milliseconds stallTime);
    ~TcpLink() override;
    TcpLink(const TcpLink &) = delete;
    TcpLink &operator=(const TcpLink &) = delete;

    [[nodiscard]] QCoro::Task<> open(QDeadlineTimer deadline) override;
    [[nodiscard]] QCoro::Task<> write(QByteArray bytes, QDeadlineTimer deadline) override;
    [[nodiscard]] QCoro::Task<std::optional<char>> ask(QByteArray request, AnswerTest isAnswer,
                                                       QDeadlineTimer deadline) override;
    [[nodiscard]] bool carriesAnswers() const override { return true; }
    [[nodiscard]] qint64 taken() const override { return m_taken; }

private:
    /// Waits a moment, until `deadline` at the latest; false when it passed first.
    [[nodiscard]] QCoro::Task<bool> waitForChange(QDeadlineTimer deadline);
    [[nodiscard]] QString where() const;
    void throwIfDropped(const QString &during) const;
    /// Bytes queued on this connection that the printer has acknowledged, so far.
    [[nodiscard]] qint64 acknowledged() const;
    /// Sends `bytes` after everything queued before.
    void queue(const QByteArray &bytes);

    QString m_host;
    quint16 m_port;
    std::chrono::milliseconds m_stallTime;
    QTcpSocket m_socket;
    /// A second descriptor of the connection: it still tells the unacknowledged bytes once the
    /// socket was closed by a hang-up. -1 where the system cannot tell them.
    int m_watch = -1;
    qint64 m_queued = 0; ///< every byte given to the socket
    qint64 m_handed = 0; ///< of them, the bytes the socket handed to the system
    qint64 m_taken = 0;  ///< of the last write, the bytes the printer took
};

} // namespace tarvo
