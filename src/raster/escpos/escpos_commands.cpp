/*
 * Builds receipt jobs as byte strings and walks them again by command length. A job is a reset,
 * the picture in raster bands, then feed and cut; ending() steps through those commands to find
 * where a broken-off job stopped. A command added to jobs therefore needs its length in
 * commandLength() too, or that walk loses its place.
 */
#include "escpos/escpos_commands.h"

#include <algorithm>

#include <initializer_list>

namespace tarvo {
namespace {

constexpr char esc = 0x1B;
constexpr char gs = 0x1D;
constexpr char dle = 0x10;
constexpr char eot = 0x04;

QByteArray bytesOf(std::initializer_list<char> list) {
    return QByteArray(list.begin(), static_cast<qsizetype>(list.size()));
}

void appendWord(QByteArray &bytes, int value) {
    bytes.append(static_cast<char>(value & 0xFF));
    bytes.append(static_cast<char>((value >> 8) & 0xFF));
}

// The low byte comes first, as appendWord() wrote it; without the unsigned casts a byte above 127
// could count as negative.
int wordAt(const QByteArray &bytes, qsizetype at) {
    return static_cast<unsigned char>(bytes.at(at)) + 256 * static_cast<unsigned char>(bytes.at(at + 1));
}

constexpr qsizetype rasterHeader = 8;

/// The length of the command that starts at `at` of a job made by EscPosCommands.
qsizetype commandLength(const QByteArray &job, qsizetype at) {
    if (job.at(at) == gs && at + 1 < job.size() && job.at(at + 1) == 'v')
        return rasterHeader + static_cast<qsizetype>(wordAt(job, at + 4)) * wordAt(job, at + 6);
    if (job.at(at) == gs)
        return 4; // GS V 66 n
    return 2;     // ESC @
}

} // namespace

QByteArray EscPosCommands::initialize() {
    return bytesOf({esc, '@'});
}

QByteArray EscPosCommands::raster(const QImage &picture) {
    QByteArray bytes;
    bytes.reserve(rasterSize(picture.width(), picture.height()));
    appendRaster(bytes, picture);
    return bytes;
}

void EscPosCommands::appendRaster(QByteArray &bytes, const QImage &picture) {
    Q_ASSERT(picture.format() == QImage::Format_Mono);
    // Rounded up to whole bytes: 580 dots take 73. QImage pads its rows to 4 bytes (76 here), so
    // rows are copied singly, without the padding.
    const int rowBytes = (picture.width() + 7) / 8;
    for (int top = 0; top < picture.height(); top += bandRows) {
        const int rows = std::min(bandRows, picture.height() - top);
        bytes.append(gs).append('v').append('0').append('\0');
        appendWord(bytes, rowBytes);
        appendWord(bytes, rows);
        for (int y = top; y < top + rows; ++y)
            bytes.append(reinterpret_cast<const char *>(picture.constScanLine(y)), rowBytes);
    }
}

qsizetype EscPosCommands::rasterSize(int width, int height) {
    // Rounds up for a short last band: 300 rows make 3 bands, of 128, 128 and 44.
    const qsizetype bands = (height + bandRows - 1) / bandRows;
    return qsizetype(height) * ((width + 7) / 8) + bands * rasterHeader;
}

QByteArray EscPosCommands::feedAndCut() {
    return bytesOf({gs, 'V', 66, static_cast<char>(cutFeed)});
}

QByteArray EscPosCommands::statusRequest(Status which) {
    return bytesOf({dle, eot, static_cast<char>(which)});
}

QByteArray EscPosCommands::receipt(const QImage &picture) {
    return initialize() + raster(picture) + feedAndCut();
}

QByteArray EscPosCommands::ending(const QByteArray &job, qsizetype sent) {
    if (sent <= 0 || sent >= job.size())
        return {};
    // `sent` is below the job's size, so the walk stops inside it. At 576 dots with a full first
    // band, 100 bytes sent leave `start` at 2 and 9126 of that command's 9224 bytes owed.
    qsizetype start = 0;
    while (start + commandLength(job, start) <= sent)
        start += commandLength(job, start);
    // The printer waits for the rest of a command it began, and would read the next job's first
    // bytes as its picture's dots; the rest of its own picture is what it waits for.
    const QByteArray rest =
        start < sent ? job.mid(sent, start + commandLength(job, start) - sent) : QByteArray();
    return rest + initialize() + feedAndCut();
}

} // namespace tarvo
