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
/// It can also be played over time, as the shop's-week harness does: taking bytes at a paper's pace
/// through a small receive buffer, a condition (paper out, cover open) that holds at once on open
/// connections too, hanging up after a cut, a stray byte after a status, switched off and on.
class FakeEscPosPrinter : public QObject {
    Q_OBJECT

public:
    /// The three status answers, to DLE EOT 1, 2 and 4.
    using Status = std::array<char, 3>;
    static constexpr Status ready{0x12, 0x12, 0x12};
    static constexpr Status paperOut{0x1A, 0x32, 0x72};
    static constexpr Status coverOpen{0x1A, 0x16, 0x12};
    static constexpr Status offline{0x1A, 0x12, 0x12};

    enum class Behaviour {
        Answering, ///< reads everything, answers every status request
        Silent,    ///< takes the connection and never reads from it
        DropMidJob ///< hangs up at the first band of a picture
    };

    /// The receive buffer of a small receipt printer: a job larger than this waits on the paper.
    static constexpr int receiveBufferBytes = 16 * 1024;

    FakeEscPosPrinter();

    /// "tcp://127.0.0.1:<port>".
    [[nodiscard]] QString device() const;

    void setBehaviour(Behaviour behaviour) { m_behaviour = behaviour; }
    /// What status requests are answered with, before and after a cut.
    void setStatus(Status status) { m_status = m_statusAfterCut = status; }
    /// What status requests after a cut are answered with, until the next connection.
    void setStatusAfterCut(Status status) { m_statusAfterCut = status; }

    /// Bytes taken a second, as the paper moves (0: as fast as they come). 576 dots across at 203
    /// dpi are 72 bytes a dot row, 8 rows a millimetre: 150 mm/s is 86,400 bytes a second.
    void setPace(int bytesPerSecond);
    /// A condition that holds from now on, on open connections too, and answers every status request;
    /// none: the scripted status again.
    void setCondition(std::optional<Status> condition) { m_condition = condition; }
    [[nodiscard]] std::optional<Status> condition() const { return m_condition; }
    /// Hangs up right after each cut.
    void setHangUpAfterCut(bool hangUp) { m_hangUpAfterCut = hangUp; }
    /// Sends one byte more a moment after each status answer.
    void setStrayByteAfterStatus(bool stray) { m_strayByte = stray; }
    /// Off: connections are refused and open ones dropped. On: listening again on the same port.
    void switchOff();
    void switchOn();

    /// The cuts of every connection, in order.
    [[nodiscard]] QList<PrintedCut> cuts() const;
    /// Every connection's receipt bytes, status requests left out, in order.
    [[nodiscard]] QByteArray jobBytes() const;
    [[nodiscard]] QStringList faults() const;
    [[nodiscard]] int connections() const { return static_cast<int>(m_streams.size()); }
    /// Forgets what closed connections received, so a printer played for hours keeps little.
    void forgetClosedConnections();

signals:
    /// The first band of a connection's picture arrived.
    void jobStarted();
    /// A cut arrived; it came after the picture's bytes, at the printer's pace.
    void cutReceived(const tarvo::test::PrintedCut &cut);

private:
    struct Connection {
        QTcpSocket *socket = nullptr;
        std::shared_ptr<EscPosStream> stream;
        qsizetype cutsSeen = 0;
        bool started = false;
    };

    void accept();
    void take(const std::shared_ptr<Connection> &connection, const QByteArray &bytes);
    void readPaced(const std::shared_ptr<Connection> &connection);

    QTcpServer m_server;
    quint16 m_port = 0;
    Behaviour m_behaviour = Behaviour::Answering;
    Status m_status = ready;
    Status m_statusAfterCut = ready;
    std::optional<Status> m_condition;
    int m_pace = 0;
    bool m_hangUpAfterCut = false;
    bool m_strayByte = false;
    QList<std::shared_ptr<Connection>> m_connections;
    QList<std::shared_ptr<EscPosStream>> m_streams;
};

} // namespace tarvo::test
