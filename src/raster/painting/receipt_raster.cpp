#include "painting/receipt_raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <vector>

#include <QPainter>

#include "receipt/receipt_layout.h"

namespace tarvo {
namespace {

constexpr double pointsPerInch = 72.0;
constexpr int halfBlack = 128;

// A pixel is black where its green is below half: where the highest bit of its green is clear.
constexpr QRgb greenHighBit = 0x8000;

// Eight grey pixels as one byte of dots, the leftmost in the highest bit: fixed shifts, no branch.
uchar byteOf(const QRgb *p) {
    const QRgb white = ((p[0] & greenHighBit) >> 8) | ((p[1] & greenHighBit) >> 9) |
                       ((p[2] & greenHighBit) >> 10) | ((p[3] & greenHighBit) >> 11) |
                       ((p[4] & greenHighBit) >> 12) | ((p[5] & greenHighBit) >> 13) |
                       ((p[6] & greenHighBit) >> 14) | ((p[7] & greenHighBit) >> 15);
    return static_cast<uchar>(~white);
}

// The last few pixels of a row that is not a whole number of bytes wide.
uchar byteOf(const QRgb *pixels, int count) {
    unsigned byte = 0;
    for (int bit = 0; bit < count; ++bit)
        byte |= static_cast<unsigned>(qGreen(pixels[bit]) < halfBlack) << (7 - bit);
    return static_cast<uchar>(byte);
}

// Each byte of the mono picture takes eight grey pixels, the leftmost in its highest bit. Most rows
// of a receipt are blank paper: those are told at once and stay white.
void threshold(const QImage &grey, QImage &mono) {
    const int width = grey.width();
    const std::vector<QRgb> white(static_cast<size_t>(width), qRgb(255, 255, 255));
    const size_t rowSize = static_cast<size_t>(width) * sizeof(QRgb);
    for (int y = 0; y < grey.height(); ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(grey.constScanLine(y));
        if (std::memcmp(in, white.data(), rowSize) == 0)
            continue;
        uchar *out = mono.scanLine(y);
        // Whole bytes first, then the few dots left over.
        int x0 = 0;
        for (; x0 + 8 <= width; x0 += 8)
            out[x0 / 8] = byteOf(in + x0);
        if (x0 < width)
            out[x0 / 8] = byteOf(in + x0, width - x0);
    }
}

} // namespace

ReceiptRaster::ReceiptRaster()
    : m_fallback(std::make_shared<FontFallback>())
    , m_painter(m_fallback) {}

ReceiptDocument ReceiptRaster::layOut(const OrderModel &order, PrinterSetting setting,
                                      const QString &serverLabel, int widthDots) {
    // As the printer's receipts are laid out when they print (generatePDF with a painting backend).
    setting.fitPageToReceipt = true;
    ReceiptLayout layout(setting, rollFormat(widthDots), m_fallback);
    return layout.layOut(order, serverLabel);
}

QImage ReceiptRaster::paint(const OrderModel &order, const PrinterSetting &setting,
                            const QString &serverLabel, int widthDots) {
    return paint(layOut(order, setting, serverLabel, widthDots), widthDots);
}

int ReceiptRaster::widthDotsOf(const PageFormat &format) {
    return static_cast<int>(std::lround(format.width * dotsPerInch / pointsPerInch));
}

PageFormat ReceiptRaster::rollFormat(int widthDots) {
    return {widthDots * pointsPerInch / dotsPerInch, rollLength};
}

QImage ReceiptRaster::paint(const ReceiptDocument &receipt, int widthDots) {
    const double dotsPerPoint = dotsPerInch / pointsPerInch;
    // A page longer than the longest PDF page goes on on the next: on a roll they simply follow.
    QList<int> heights;
    for (const ReceiptPage &page : receipt.pages)
        heights.append(std::max(1, static_cast<int>(std::ceil(page.format.height * dotsPerPoint - 1e-6))));
    const int height = std::max(1, std::accumulate(heights.cbegin(), heights.cend(), 0));
    QImage grey(widthDots, height, QImage::Format_RGB32); // the format text is drawn fastest on
    grey.fill(Qt::white);
    {
        QPainter painter(&grey);
        for (qsizetype i = 0; i < receipt.pages.size(); ++i) {
            const ReceiptPage &page = receipt.pages.at(i);
            m_painter.paint(painter, page, widthDots / page.format.width);
            painter.translate(0, heights.at(i));
        }
    }
    QImage mono(widthDots, height, QImage::Format_Mono);
    mono.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    mono.fill(0);
    threshold(grey, mono);
    return mono;
}

} // namespace tarvo
