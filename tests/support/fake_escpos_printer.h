#pragma once

#include <array>
#include <memory>

#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>

#include "escpos_stream.h"

namespace tarvo::test {

/// A receipt printer on a raw printing port, in the test's own process: it decodes what it is sent
/// (EscPosStream), keeps the pictures it cut, and answers status requests as the test scripts them.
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

    FakeEscPosPrinter();

    /// "tcp://127.0.0.1:<port>".
    [[nodiscard]] QString device() const;

    void setBehaviour(Behaviour behaviour) { m_behaviour = behaviour; }
    /// What status requests are answered with, before and after a cut.
    void setStatus(Status status) { m_status = m_statusAfterCut = status; }
    /// What status requests after a cut are answered with, until the next connection.
    void setStatusAfterCut(Status status) { m_statusAfterCut = status; }

    /// The cuts of every connection, in order.
    [[nodiscard]] QList<PrintedCut> cuts() const;
    /// Every connection's receipt bytes, status requests left out, in order.
    [[nodiscard]] QByteArray jobBytes() const;
    [[nodiscard]] QStringList faults() const;
    [[nodiscard]] int connections() const { return static_cast<int>(m_streams.size()); }

private:
    void accept();

    QTcpServer m_server;
    Behaviour m_behaviour = Behaviour::Answering;
    Status m_status = ready;
    Status m_statusAfterCut = ready;
    QList<std::shared_ptr<EscPosStream>> m_streams;
};

} // namespace tarvo::test
