#include "painting/receipt_raster.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <vector>

#include <QPainter>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "receipt/receipt_layout.h"

namespace tarvo {
namespace {

constexpr double pointsPerInch = 72.0;
constexpr int halfBlack = 128;

// A pixel is black where its green is below half: where the highest bit of its green is clear.
constexpr QRgb greenHighBit = 0x8000;

// The byte of dots for eight pixels from the mask of those that are white, pixel i in bit i: the
// leftmost pixel goes to the highest bit, and a dot is printed where the pixel is not white.
constexpr std::array<uchar, 256> dotsByWhiteMask = [] {
    std::array<uchar, 256> table{};
    for (unsigned mask = 0; mask < 256; ++mask) {
        unsigned dots = 0;
        for (unsigned pixel = 0; pixel < 8; ++pixel) {
            if (!(mask & (1U << pixel)))
                dots |= 0x80U >> pixel;
        }
        table[mask] = static_cast<uchar>(dots);
    }
    return table;
}();

// Which of eight pixels are white, pixel i in bit i.
unsigned whiteMaskOf(const QRgb *p) {
#if defined(__SSE2__)
    // The green high bit moved to each lane's sign bit, and the eight signs gathered at once.
    const __m128i left = _mm_slli_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p)), 16);
    const __m128i right = _mm_slli_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 4)), 16);
    return static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(left))) |
           static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(right))) << 4;
#else
    unsigned mask = 0;
    for (unsigned pixel = 0; pixel < 8; ++pixel)
        mask |= ((p[pixel] & greenHighBit) >> 15) << pixel;
    return mask;
#endif
}

// The last few pixels of a row that is not a whole number of bytes wide.
uchar byteOf(const QRgb *pixels, int count) {
    unsigned byte = 0;
    for (int bit = 0; bit < count; ++bit)
        byte |= static_cast<unsigned>(qGreen(pixels[bit]) < halfBlack) << (7 - bit);
    return static_cast<uchar>(byte);
}

// Each byte of the mono picture takes eight grey pixels, the leftmost in its highest bit.
void threshold(const QImage &grey, QImage &mono) {
    const int width = grey.width();
    for (int y = 0; y < grey.height(); ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(grey.constScanLine(y));
        uchar *out = mono.scanLine(y);
        // Whole bytes first, then the few dots left over.
        int x0 = 0;
        for (; x0 + 8 <= width; x0 += 8)
            out[x0 / 8] = dotsByWhiteMask[whiteMaskOf(in + x0)];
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
            // The picture is white already: filling each page again would be one more pass over
            // every pixel of a long receipt.
            m_painter.paintInk(painter, page, widthDots / page.format.width);
            painter.translate(0, heights.at(i));
        }
    }
    QImage mono(widthDots, height, QImage::Format_Mono);
    mono.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    mono.fill(0); // the padding at the end of each row too
    threshold(grey, mono);
    return mono;
}

} // namespace tarvo
