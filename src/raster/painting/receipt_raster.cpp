#include "painting/receipt_raster.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numeric>

#include <QPainter>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "receipt/receipt_layout.h"

namespace tarvo {
namespace {

constexpr double pointsPerInch = 72.0;
constexpr int halfBlack = 128;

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

// A pixel is black where its green is below half: where the highest bit of its green is clear.
constexpr QRgb greenHighBit = 0x8000;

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

// The dots of a row of pixels, eight to a byte, the leftmost in its highest bit.
void dotsOfRow(const QRgb *pixels, int width, uchar *out) {
    int x = 0;
    for (; x + 8 <= width; x += 8)
        out[x / 8] = dotsByWhiteMask[whiteMaskOf(pixels + x)];
    if (x < width) {
        unsigned byte = 0;
        for (int bit = 0; x + bit < width; ++bit)
            byte |= static_cast<unsigned>(qGreen(pixels[x + bit]) < halfBlack) << (7 - bit);
        out[x / 8] = static_cast<uchar>(byte);
    }
}

QList<int> pageHeights(const ReceiptDocument &receipt) {
    const double dotsPerPoint = ReceiptRaster::dotsPerInch / pointsPerInch;
    QList<int> heights;
    for (const ReceiptPage &page : receipt.pages)
        heights.append(std::max(1, static_cast<int>(std::ceil(page.format.height * dotsPerPoint - 1e-6))));
    return heights;
}

QImage monoPicture(int width, int height) {
    QImage mono(width, height, QImage::Format_Mono);
    mono.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    mono.fill(0); // the padding at the end of each row too
    return mono;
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

int ReceiptRaster::heightOf(const ReceiptDocument &receipt) {
    // A page longer than the longest PDF page goes on on the next: on a roll they simply follow.
    const QList<int> heights = pageHeights(receipt);
    return std::max(1, std::accumulate(heights.cbegin(), heights.cend(), 0));
}

void ReceiptRaster::paintBands(const ReceiptDocument &receipt, int widthDots, int bandRows,
                               const BandSink &sink) {
    const QList<int> heights = pageHeights(receipt);
    const int height = heightOf(receipt);
    // Painted in colour, the format Qt's raster engine draws text on fastest (on 8-bit grey it takes
    // a generic path at about 1.7 times the cost), but only one band of it at a time.
    if (m_band.width() != widthDots || m_band.height() != bandRows) {
        m_band = QImage(widthDots, bandRows, QImage::Format_RGB32);
        m_dots = monoPicture(widthDots, bandRows);
    }
    QImage &colour = m_band;
    QImage &mono = m_dots;
    for (int top = 0; top < height; top += bandRows) {
        const int rows = std::min(bandRows, height - top);
        colour.fill(Qt::white);
        m_stamper.setTarget(&colour);
        {
            QPainter painter(&colour);
            int pageTop = 0;
            for (qsizetype i = 0; i < receipt.pages.size(); ++i) {
                const ReceiptPage &page = receipt.pages.at(i);
                const double pixelsPerPoint = widthDots / page.format.width;
                // Ink past a page's end shows on the next page's rows, as on the roll.
                const ReceiptPainter::Span span{(top - pageTop) / pixelsPerPoint,
                                                (top + rows - pageTop) / pixelsPerPoint};
                painter.save();
                painter.translate(0, pageTop - top);
                m_painter.paintInk(painter, page, pixelsPerPoint, span, &m_stamper);
                painter.restore();
                pageTop += heights.at(i);
            }
        }
        for (int y = 0; y < rows; ++y)
            dotsOfRow(reinterpret_cast<const QRgb *>(colour.constScanLine(y)), widthDots, mono.scanLine(y));
        if (rows == mono.height()) {
            sink(mono);
        } else {
            QImage last(mono.constBits(), widthDots, rows, mono.bytesPerLine(), QImage::Format_Mono);
            last.setColorTable(mono.colorTable());
            sink(last);
        }
    }
}

QImage ReceiptRaster::paint(const ReceiptDocument &receipt, int widthDots) {
    const int bandRows = 256;
    QImage mono = monoPicture(widthDots, heightOf(receipt));
    int top = 0;
    paintBands(receipt, widthDots, bandRows, [&](const QImage &band) {
        std::memcpy(mono.scanLine(top), band.constBits(),
                    size_t(band.bytesPerLine()) * size_t(band.height()));
        top += band.height();
    });
    return mono;
}

} // namespace tarvo
