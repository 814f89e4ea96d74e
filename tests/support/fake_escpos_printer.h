#pragma once

#include <array>
#include <memory>
#include <optional>

#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>

#include "escpos_stream.h"

namespace tarvo::test {

/// A receipt printer on a raw printing port, in the test's own process: it decodes what it is sent
/// (EscPosStream), keeps the pictures it cut, and answers status requests as the test scripts them.
///
/// Like a real printer it can take bytes at its paper's pace through a small receive buffer, so
/// that the sender's unacknowledged bytes drain as the paper moves; and it can hang up after the
/// cut, send stray bytes, or have its cover opened in the middle of a job. It can also be played
/// over time, as the shop's-week harness does: a condition (paper out, cover open) that answers at
/// once on open connections too, hang-ups and stray bytes turned on and off, switched off and on.
class FakeEscPosPrinter : public QObject {
    Q_OBJECT

public:
    /// The three status answers, to DLE EOT 1, 2 and 4.
    using Status = std::array<char, 3>;
    static constexpr Status ready{0x12, 0x12, 0x12};
    static constexpr Status paperOut{0x1A, 0x32, 0x72};
    static constexpr Status coverOpen{0x1A, 0x16, 0x12};
    static constexpr Status offline{0x1A, 0x12, 0x12};
    /// Bytes the kernel holds for the printer before it stops acknowledging: a printer's buffer.
    static constexpr int receiveBuffer = 4096;
    /// What a stray byte is: no status answer.
    static constexpr char strayByte = 0x00;

    enum class Behaviour {
        Answering,      ///< reads everything, answers every status request
        Silent,         ///< takes the connection and never reads from it
        DropMidJob,     ///< hangs up at the first band of a picture
        StallsMidJob,   ///< stops reading at the first band of a picture, and never answers again
        HangUpAfterCut, ///< hangs up as soon as it cut
        StrayBytes,     ///< sends a stray byte before each status answer but a connection's first
    };

    FakeEscPosPrinter();

    /// "tcp://127.0.0.1:<port>".
    [[nodiscard]] QString device() const;

    void setBehaviour(Behaviour behaviour) { m_behaviour = behaviour; }
    /// What status requests are answered with, before and after a cut.
    void setStatus(Status status) { m_status = m_statusAfterCut = status; }
    /// What status requests after a cut are answered with, until the next connection.
    void setStatusAfterCut(Status status) { m_statusAfterCut = status; }
    /// Takes bytes no faster than a printer whose paper moves `mmPerSecond` with a picture 576
    /// dots across (203 dpi); 0 takes them as they come.
    void setPace(double mmPerSecond) { m_mmPerSecond = mmPerSecond; }
    /// Opens the cover once the `job`th connection (1 for the first) has sent a band: what follows
    /// is read and not printed, and status answers say "cover open" until closeCover().
    void openCoverDuringJob(int job) { m_coverJob = job; }
    void closeCover() { m_coverOpen = false; }

    /// A condition that holds from now on, on open connections too, and answers every status request;
    /// none: the scripted status again.
    void setCondition(std::optional<Status> condition) { m_condition = condition; }
    [[nodiscard]] std::optional<Status> condition() const { return m_condition; }
    /// Hangs up right after each cut, from now on.
    void setHangUpAfterCut(bool hangUp) { m_hangUpAfterCut = hangUp; }
    /// Sends one byte more a moment after each status answer, from now on.
    void setStrayByteAfterStatus(bool stray) { m_strayByteAfterStatus = stray; }
    /// Off: connections are refused and open ones dropped. On: listening again on the same port.
    void switchOff();
    void switchOn();
    /// Forgets what closed connections received, so a printer played for hours keeps little.
    void forgetClosedConnections();

    /// The cuts of every connection, in order.
    [[nodiscard]] QList<PrintedCut> cuts() const;
    /// Every connection's receipt bytes, status requests left out, in order.
    [[nodiscard]] QByteArray jobBytes() const;
    [[nodiscard]] QStringList faults() const;
    [[nodiscard]] int connections() const { return static_cast<int>(m_streams.size()); }

signals:
    /// The first band of a connection's picture arrived.
    void jobStarted();
    /// A cut arrived; it came after the picture's bytes, at the printer's pace.
    void cutReceived(const tarvo::test::PrintedCut &cut);

private:
    struct Connection;

    void accept();
    void serve(QTcpSocket *socket);
    /// Acts on the bytes read.
    void take(const std::shared_ptr<Connection> &connection, QByteArray bytes);
    void answer(Connection &connection, char request);

    QTcpServer m_server;
    quint16 m_port = 0;
    Behaviour m_behaviour = Behaviour::Answering;
    Status m_status = ready;
    Status m_statusAfterCut = ready;
    double m_mmPerSecond = 0;
    int m_coverJob = 0;
    bool m_coverOpen = false;
    std::optional<Status> m_condition;
    bool m_hangUpAfterCut = false;
    bool m_strayByteAfterStatus = false;
    QList<std::shared_ptr<Connection>> m_connections;
    QList<std::shared_ptr<EscPosStream>> m_streams;
};

} // namespace tarvo::test
