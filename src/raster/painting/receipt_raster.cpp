#include "painting/receipt_raster.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numeric>
#include <utility>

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

// The dots of a row of grey pixels, eight to a byte, the leftmost in its highest bit: a dot where
// the pixel is darker than half, where its highest bit is clear.
void dotsOfRow(const uchar *pixels, int width, uchar *out) {
    int x = 0;
#if defined(__SSE2__)
    for (; x + 16 <= width; x += 16) {
        const auto white = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(pixels + x))));
        out[x / 8] = dotsByWhiteMask[white & 0xFF];
        out[x / 8 + 1] = dotsByWhiteMask[white >> 8];
    }
#endif
    for (; x + 8 <= width; x += 8) {
        unsigned white = 0;
        for (unsigned pixel = 0; pixel < 8; ++pixel)
            white |= unsigned(pixels[x + pixel] >= halfBlack) << pixel;
        out[x / 8] = dotsByWhiteMask[white];
    }
    if (x < width) {
        unsigned byte = 0;
        for (int bit = 0; x + bit < width; ++bit)
            byte |= static_cast<unsigned>(pixels[x + bit] < halfBlack) << (7 - bit);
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
    // Painted in 8-bit grey: the text is stamped (GlyphStamper), and QPainter draws only the rules,
    // the boxes and the text of the fallback fonts, which it draws with the dots it gives in colour.
    if (m_band.width() != widthDots || m_band.height() != bandRows) {
        m_band = QImage(widthDots, bandRows, QImage::Format_Grayscale8);
        m_dots = monoPicture(widthDots, bandRows);
        m_bandWhite = false;
    }
    QImage &band = m_band;
    QImage &mono = m_dots;
    if (!m_bandWhite)
        band.fill(Qt::white);
    m_bandWhite = false; // until every inked row is white again
    for (int top = 0; top < height; top += bandRows) {
        const int rows = std::min(bandRows, height - top);
        m_stamper.setTarget(&band);
        {
            QPainter painter(&band);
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
        // Only the rows ink went on are read, and made white again for the next band.
        uchar *grey = band.bits();
        uchar *dots = mono.bits();
        for (int y = 0; y < band.height(); ++y) {
            if (!m_stamper.inked(y)) {
                std::memset(dots + y * mono.bytesPerLine(), 0, size_t(mono.bytesPerLine()));
                continue;
            }
            uchar *row = grey + y * band.bytesPerLine();
            if (y < rows)
                dotsOfRow(row, widthDots, dots + y * mono.bytesPerLine());
            std::memset(row, 0xFF, size_t(widthDots));
        }
        if (top + bandRows >= height)
            m_bandWhite = true;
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
