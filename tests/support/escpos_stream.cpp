/*
 * Cuts a byte stream into printer commands and rebuilds the printed pictures from them. feed()
 * buffers the bytes, commandLength() measures the command at the front and act() carries it out;
 * bands grow the pending picture until a cut stores it. Faults are collected as texts and reading
 * goes on after them.
 */
#include "escpos_stream.h"

#include <initializer_list>

namespace tarvo::test {
namespace {

constexpr char esc = 0x1B;
constexpr char gs = 0x1D;
constexpr char dle = 0x10;
// The bytes before a band's dots: four of command and mode, then row width and row count as
// two-byte words at 4 and 6.
constexpr qsizetype bandHeader = 8;

QByteArray bytesOf(std::initializer_list<char> list) {
    return QByteArray(list.begin(), static_cast<qsizetype>(list.size()));
}

// Low byte first: 2C 01 is 44 + 256 = 300. The casts keep bytes above 7F from turning negative
// where char is signed.
int word(const QByteArray &bytes, qsizetype at) {
    return static_cast<unsigned char>(bytes.at(at)) + 256 * static_cast<unsigned char>(bytes.at(at + 1));
}

} // namespace

EscPosStream::EscPosStream(StatusAnswer answer)
    : m_answer(std::move(answer)) {}

void EscPosStream::feed(const QByteArray &bytes) {
    m_buffer += bytes;
    while (!m_buffer.isEmpty()) {
        const qsizetype length = commandLength();
        // Zero leaves the unfinished command in the buffer for the next feed().
        if (length == 0)
            return;
        const QByteArray command = m_buffer.left(length);
        m_buffer.remove(0, length);
        act(command);
    }
}

qsizetype EscPosStream::commandLength() const {
    const char first = m_buffer.at(0);
    const auto need = [this](qsizetype length) {
        return m_buffer.size() >= length ? length : 0;
    };
    if (first == esc || first == dle)
        return need(first == esc ? 2 : 3);
    if (first != gs)
        return 1; // a fault, taken one byte at a time
    if (m_buffer.size() < 2)
        return 0;
    // The third byte decides the length: 66 is followed by a feed byte, making four. With only two
    // bytes here, three are asked for and the answer is 0.
    if (m_buffer.at(1) == 'V')
        return need(m_buffer.size() >= 3 && m_buffer.at(2) == 66 ? 4 : 3);
    if (m_buffer.at(1) != 'v')
        return 2;
    if (m_buffer.size() < bandHeader)
        return 0;
    // A band 72 bytes wide with 24 rows takes 8 + 72 * 24 = 1736 bytes.
    return need(bandHeader + static_cast<qsizetype>(word(m_buffer, 4)) * word(m_buffer, 6));
}

void EscPosStream::act(const QByteArray &command) {
    // Comes before the job bytes and the stopped check, so these requests are answered in either
    // state and stay out of the job.
    if (command.startsWith(bytesOf({dle, 0x04})) && QByteArray("\x01\x02\x04").contains(command.at(2))) {
        if (m_answer)
            m_answer(command.at(2));
        return;
    }
    m_jobBytes += command;
    if (m_stopped)
        return;
    if (command == bytesOf({esc, '@'})) {
        ++m_initialisations;
    } else if (command.startsWith(bytesOf({gs, 'v', '0', '\0'}))) {
        band(command);
    } else if (command.size() == 4 && command.startsWith(bytesOf({gs, 'V', 66}))) {
        m_cuts.append({m_picture, static_cast<unsigned char>(command.at(3))});
        // An empty picture has no rows, which lets the next band set a new width.
        m_picture = {};
    } else {
        m_faults << QStringLiteral("unexpected command %1").arg(QString::fromLatin1(command.toHex(' ')));
    }
}

void EscPosStream::band(const QByteArray &command) {
    ++m_bands;
    const int rowBytes = word(command, 4);
    const int rows = word(command, 6);
    if (rowBytes == 0 || rows == 0)
        m_faults << QStringLiteral("an empty band");
    if (command.size() - bandHeader > bufferBytes)
        m_faults
            << QStringLiteral("a band of %1 bytes overflows the buffer").arg(command.size() - bandHeader);
    if (m_picture.rows > 0 && rowBytes != m_picture.rowBytes)
        m_faults << QStringLiteral("a band %1 bytes wide continues a picture %2 wide")
                        .arg(rowBytes)
                        .arg(m_picture.rowBytes);
    m_picture.rowBytes = rowBytes;
    m_picture.rows += rows;
    m_picture.bits += command.mid(bandHeader);
}

} // namespace tarvo::test
