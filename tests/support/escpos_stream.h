#pragma once

#include <functional>

#include <QByteArray>
#include <QList>
#include <QStringList>

namespace tarvo::test {

/// A picture as a receipt printer prints it: rows of dots, one bit each, the leftmost dot in the
/// most significant bit, 1 black.
struct DotPicture {
    int rowBytes = 0;
    int rows = 0;
    QByteArray bits;

    [[nodiscard]] bool hasInk() const { return bits.count('\0') != bits.size(); }
    friend bool operator==(const DotPicture &, const DotPicture &) = default;
};

/// What came before one cut: the picture printed since the last cut and the feed asked for.
struct PrintedCut {
    DotPicture picture;
    int feed = 0;
};

/// Reads the ESC/POS commands a receipt job is made of, as a printer would, from bytes that may
/// arrive in any pieces: ESC @, GS v 0 bands, GS V 66 n and the DLE EOT n status requests. Anything
/// else is a fault, and so is a band larger than the printer's buffer or of another width than the
/// picture it continues.
class EscPosStream {
public:
    /// Answers one status request (DLE EOT n) with the byte to send back.
    using StatusAnswer = std::function<void(char request)>;

    static constexpr int bufferBytes = 16 * 1024;

    explicit EscPosStream(StatusAnswer answer = {});

    /// Takes the next bytes; complete commands are acted on at once.
    void feed(const QByteArray &bytes);

    /// While stopped (an open cover), commands are read and not printed; status requests are still
    /// answered.
    void setStopped(bool stopped) { m_stopped = stopped; }

    [[nodiscard]] const QList<PrintedCut> &cuts() const { return m_cuts; }
    /// The rows received since the last cut: a picture cut off by a dropped connection.
    [[nodiscard]] const DotPicture &pending() const { return m_picture; }
    [[nodiscard]] const QStringList &faults() const { return m_faults; }
    /// Every byte but the status requests: the receipts themselves.
    [[nodiscard]] const QByteArray &jobBytes() const { return m_jobBytes; }
    [[nodiscard]] int bands() const { return m_bands; }
    [[nodiscard]] int initialisations() const { return m_initialisations; }

private:
    /// The length of the complete command at the front of the buffer; 0 when more bytes must come.
    [[nodiscard]] qsizetype commandLength() const;
    void act(const QByteArray &command);
    void band(const QByteArray &command);

    StatusAnswer m_answer;
    QByteArray m_buffer;
    QByteArray m_jobBytes;
    DotPicture m_picture;
    QList<PrintedCut> m_cuts;
    QStringList m_faults;
    int m_bands = 0;
    int m_initialisations = 0;
    bool m_stopped = false;
};

} // namespace tarvo::test
