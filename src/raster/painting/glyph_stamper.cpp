#include "painting/glyph_stamper.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <QGlyphRun>
#include <QPainter>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tarvo {
namespace {

// Room around a glyph's bounding box for its antialiased edge and the subpixel shift.
constexpr int margin = 4;
constexpr int quarters = 4;
constexpr int halves = 2;
constexpr int sixtyFourths = 64;
constexpr int white = 255;
constexpr std::size_t positionsInPixel = (quarters + 1) * halves;
constexpr std::size_t maxSizes = 16;
constexpr int simdWidth = 16;

// A position as the raster engine holds it: in 64ths of a pixel, cut towards zero.
qint64 inSixtyFourths(double value) {
    return static_cast<qint64>(value * sixtyFourths);
}

// The smallest rectangle holding every pixel of `grey` that is not white; empty when none.
QRect inkOf(const QImage &grey) {
    int top = grey.height(), bottom = -1, left = grey.width(), right = -1;
    for (int y = 0; y < grey.height(); ++y) {
        const uchar *row = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x) {
            if (row[x] != white) {
                top = std::min(top, y);
                bottom = y;
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    return bottom < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

} // namespace

GlyphStamper::Stamp GlyphStamper::drawn(const QRawFont &font, quint32 glyph, int across, int down) {
    const QRectF box = font.boundingRect(glyph);
    const int left = int(std::floor(box.left())) - margin;
    const int top = int(std::floor(box.top())) - margin;
    const int width = int(std::ceil(box.right())) + margin - left + 1;
    const int height = int(std::ceil(box.bottom())) + margin - top + 1;
    QImage picture(std::max(1, width), std::max(1, height), QImage::Format_RGB32);
    picture.fill(Qt::white);
    {
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::black);
        // A position of that quarter (and half) of a pixel: the raster engine draws the glyph there
        // as it does at any position of it.
        const int across64 = std::min(across * sixtyFourths / quarters, sixtyFourths - 1);
        const QPointF origin(-left + double(across64) / sixtyFourths, -top + (double(down) + 0.5) / halves);
        QGlyphRun run;
        run.setRawFont(font);
        run.setGlyphIndexes({glyph});
        run.setPositions({origin});
        painter.drawGlyphRun(QPointF(0, 0), run);
    }
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    const QRect ink = inkOf(grey);
    if (ink.isEmpty())
        return {};
    // Widened with white to whole runs of 16 pixels, which multiply at once: white changes nothing.
    const int wide = (ink.width() + simdWidth - 1) / simdWidth * simdWidth;
    QImage stamp(wide, ink.height(), QImage::Format_Grayscale8);
    stamp.fill(white);
    for (int y = 0; y < ink.height(); ++y)
        std::memcpy(stamp.scanLine(y), grey.constScanLine(ink.top() + y) + ink.left(), size_t(ink.width()));
    return {stamp, left + ink.left(), top + ink.top()};
}

GlyphStamper::Sized &GlyphStamper::sized(const QRawFont &font, int face) {
    const double pixelSize = font.pixelSize();
    if (m_last < m_sized.size() && m_sized[m_last].face == face && m_sized[m_last].pixelSize == pixelSize)
        return m_sized[m_last];
    for (m_last = 0; m_last < m_sized.size(); ++m_last) {
        if (m_sized[m_last].face == face && m_sized[m_last].pixelSize == pixelSize)
            return m_sized[m_last];
    }
    // A picture of ever new sizes would keep them all: the few of one receipt are kept.
    if (m_sized.size() >= maxSizes)
        m_sized.clear();
    m_last = m_sized.size();
    m_sized.push_back({face, pixelSize, {}, {}});
    return m_sized.back();
}

void GlyphStamper::stamp(const QRawFont &font, int face, quint32 glyph, QPointF position) {
    const qint64 x = inSixtyFourths(position.x());
    const qint64 y = inSixtyFourths(position.y());
    // The raster engine's quarters: a 64th added first, so that the last 64th of a pixel counts as
    // a fifth quarter, the glyph drawn a whole pixel on.
    const int across = int(((x & (sixtyFourths - 1)) + 1) * quarters / sixtyFourths);
    const int down = int((y & (sixtyFourths - 1)) * halves / sixtyFourths);
    Sized &kept = sized(font, face);
    const std::size_t slot = std::size_t(glyph) * positionsInPixel + std::size_t(across * halves + down);
    if (slot >= kept.places.size())
        kept.places.resize(slot + positionsInPixel, -1);
    if (kept.places[slot] < 0) {
        kept.places[slot] = int(kept.stamps.size());
        kept.stamps.push_back(drawn(font, glyph, across, down));
    }
    const Stamp &known = kept.stamps[std::size_t(kept.places[slot])];
    if (!known.grey.isNull())
        put(known, int(x >> 6) + known.left, int(y >> 6) + known.top);
}

namespace {

// Grey on grey, as ink on ink: their product, rounded. White under a glyph takes the glyph's grey.
inline uchar multiplied(unsigned under, unsigned over) {
    const unsigned product = under * over + 128;
    return uchar((product + (product >> 8)) >> 8);
}

void multiplyRow(uchar *pixels, const uchar *ink, int count) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i half = _mm_set1_epi16(128);
    for (; i + 16 <= count; i += 16) {
        const __m128i under = _mm_loadu_si128(reinterpret_cast<const __m128i *>(pixels + i));
        const __m128i over = _mm_loadu_si128(reinterpret_cast<const __m128i *>(ink + i));
        __m128i low = _mm_add_epi16(
            _mm_mullo_epi16(_mm_unpacklo_epi8(under, zero), _mm_unpacklo_epi8(over, zero)), half);
        __m128i high = _mm_add_epi16(
            _mm_mullo_epi16(_mm_unpackhi_epi8(under, zero), _mm_unpackhi_epi8(over, zero)), half);
        low = _mm_srli_epi16(_mm_add_epi16(low, _mm_srli_epi16(low, 8)), 8);
        high = _mm_srli_epi16(_mm_add_epi16(high, _mm_srli_epi16(high, 8)), 8);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(pixels + i), _mm_packus_epi16(low, high));
    }
#endif
    for (; i < count; ++i)
        pixels[i] = multiplied(pixels[i], ink[i]);
}

} // namespace

void GlyphStamper::markInked(double top, double bottom) {
    // A pixel more either side for antialiasing.
    const int from = std::max(0, int(std::floor(top)) - 1);
    const int to = std::min(int(m_inked.size()), int(std::ceil(bottom)) + 2);
    if (from < to)
        std::fill(m_inked.begin() + from, m_inked.begin() + to, true);
}

void GlyphStamper::put(const Stamp &stamp, int x, int y) {
    QImage &target = *m_target;
    const int fromX = std::max(0, -x);
    const int toX = std::min(stamp.grey.width(), target.width() - x);
    const int fromY = std::max(0, -y);
    const int toY = std::min(stamp.grey.height(), target.height() - y);
    if (fromX >= toX || fromY >= toY)
        return;
    const uchar *from = stamp.grey.constBits();
    const qsizetype fromLine = stamp.grey.bytesPerLine();
    const qsizetype toLine = target.bytesPerLine();
    std::fill(m_inked.begin() + (y + fromY), m_inked.begin() + (y + toY), true);
    for (int row = fromY; row < toY; ++row)
        multiplyRow(m_bits + (y + row) * toLine + x + fromX, from + row * fromLine + fromX, toX - fromX);
}

} // namespace tarvo
