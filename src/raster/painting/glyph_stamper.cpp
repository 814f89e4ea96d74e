#include "painting/glyph_stamper.h"

#include <algorithm>
#include <cmath>

#include <QGlyphRun>
#include <QPainter>

namespace tarvo {
namespace {

// Room around a glyph's bounding box for its antialiased edge and the subpixel shift.
constexpr int margin = 4;
constexpr int quarters = 4;
constexpr int halves = 2;
constexpr int sixtyFourths = 64;
constexpr int white = 255;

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
    return {grey.copy(ink), left + ink.left(), top + ink.top()};
}

void GlyphStamper::stamp(const QRawFont &font, int face, quint32 glyph, QPointF position) {
    const qint64 x = inSixtyFourths(position.x());
    const qint64 y = inSixtyFourths(position.y());
    // The raster engine's quarters: a 64th added first, so that the last 64th of a pixel counts as
    // a fifth quarter, the glyph drawn a whole pixel on.
    const int across = int(((x & (sixtyFourths - 1)) + 1) * quarters / sixtyFourths);
    const int down = int((y & (sixtyFourths - 1)) * halves / sixtyFourths);
    const Key key{face, font.pixelSize(), glyph, across, down};
    auto it = m_stamps.constFind(key);
    if (it == m_stamps.cend())
        it = m_stamps.insert(key, drawn(font, glyph, across, down));
    if (!it->grey.isNull())
        put(*it, int(x >> 6) + it->left, int(y >> 6) + it->top);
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
    uchar *to = m_bits;
    const qsizetype toLine = target.bytesPerLine();
    for (int row = fromY; row < toY; ++row) {
        const uchar *ink = from + row * fromLine;
        uchar *pixels = to + (y + row) * toLine + x;
        for (int column = fromX; column < toX; ++column) {
            const unsigned grey = ink[column];
            const unsigned under = pixels[column];
            // White under the glyph takes its grey; grey on grey multiplies, as ink on ink.
            pixels[column] = uchar(under == white ? grey : (under * grey + white / 2) / white);
        }
    }
}

} // namespace tarvo
