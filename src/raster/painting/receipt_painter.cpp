#include "painting/receipt_painter.h"

#include <QFont>
#include <QGlyphRun>
#include <QPainter>
#include <QPainterPath>

#include "painting/glyph_stamper.h"
#include "receipt/helvetica_metrics.h"

namespace tarvo {
namespace {

QRawFont helvetica(QFont::Weight weight) {
    QFont font(QStringLiteral("Helvetica"));
    // Where no family of this name is installed, the hint steers Qt's matching to a similar
    // outline font.
    font.setStyleHint(QFont::Helvetica, QFont::PreferOutline);
    font.setWeight(weight);
    font.setHintingPreference(QFont::PreferNoHinting);
    return QRawFont::fromFont(font);
}

// Whether ink from top to bottom (points) may show in `span`. A pixel of antialiasing either side.
bool touches(const ReceiptPainter::Span &span, double top, double bottom) {
    constexpr double edge = 1.0;
    return bottom + edge >= span.top && top - edge <= span.bottom;
}

// Room kept above and below a run's baseline for its glyphs, in font sizes: more than any face's
// accents, descenders or Arabic marks reach.
constexpr double glyphReach = 2.0;

} // namespace

ReceiptPainter::ReceiptPainter(std::shared_ptr<FontFallback> fallback)
    : m_fallback(std::move(fallback))
    , m_regular(helvetica(QFont::Normal))
    , m_bold(helvetica(QFont::Bold)) {}

void ReceiptPainter::paint(QPainter &painter, const ReceiptPage &page, double pixelsPerPoint) {
    const double s = pixelsPerPoint;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(QRectF(0, 0, page.format.width * s, page.format.height * s), Qt::white);
    painter.restore();
    paintInk(painter, page, pixelsPerPoint);
}

void ReceiptPainter::paintInk(QPainter &painter, const ReceiptPage &page, double pixelsPerPoint) {
    paintInk(painter, page, pixelsPerPoint, Span{});
}

void ReceiptPainter::paintInk(QPainter &painter, const ReceiptPage &page, double pixelsPerPoint, Span span) {
    paintInk(painter, page, pixelsPerPoint, span, nullptr);
}

void ReceiptPainter::paintInk(QPainter &painter, const ReceiptPage &page, double pixelsPerPoint, Span span,
                              GlyphStamper *stamper) {
    const double s = pixelsPerPoint;
    // What QPainter draws here, the stamper is told of: the rest of the picture stays white.
    const double down = painter.deviceTransform().dy();
    const auto inked = [&](double top, double bottom) {
        if (stamper)
            stamper->markInked(top * s + down, bottom * s + down);
    };
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);

    // The content box is white on white paper: nothing to paint. On a long receipt filling it
    // would cost a pass over every pixel.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    for (const Rule &rule : page.content.rules) {
        if (!touches(span, rule.top, rule.top + rule.height))
            continue;
        inked(rule.top, rule.top + rule.height);
        painter.drawRect(QRectF(rule.x * s, rule.top * s, rule.width * s, rule.height * s));
    }

    painter.setBrush(Qt::NoBrush);
    for (const PlaceholderBox &b : page.content.boxes) {
        if (!touches(span, b.top - b.lineWidth, b.top + b.height + b.lineWidth))
            continue;
        inked(b.top - b.lineWidth, b.top + b.height + b.lineWidth);
        painter.setPen(QPen(Qt::black, b.lineWidth * s, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        const QRectF r(b.x * s, b.top * s, b.width * s, b.height * s);
        painter.drawRect(r);
        painter.drawLine(r.bottomLeft(), r.topRight());
        painter.drawLine(r.topLeft(), r.bottomRight());
    }

    paintRuns(painter, page.content.runs, s, span, stamper);
    painter.restore();
}

void ReceiptPainter::paintRuns(QPainter &painter, const QList<TextRun> &runs, double scale, Span span,
                               GlyphStamper *stamper) {
    const HelveticaMetrics &metrics = HelveticaMetrics::instance();
    painter.setPen(Qt::black);
    QGlyphRun glyphs;
    QList<QPointF> positions;
    for (const TextRun &run : runs) {
        const double reach = glyphReach * run.style.size;
        if (!touches(span, run.baseline - reach, run.baseline + reach))
            continue;
        if (!run.fallback.isEmpty()) {
            if (stamper) {
                const double down = painter.deviceTransform().dy();
                stamper->markInked((run.baseline - reach) * scale + down,
                                   (run.baseline + reach) * scale + down);
            }
            m_fallback->paint(painter, run.fallback, run.style, run.x, run.baseline, scale);
            continue;
        }
        QRawFont &font = fontFor(run.style, scale);
        const QString text = run.text();
        const QList<quint32> indexes = font.glyphIndexesForString(text);
        positions.resize(indexes.size());
        double x = run.x;
        for (qsizetype i = 0; i < indexes.size() && i < run.bytes.size(); ++i) {
            positions[i] = QPointF(x * scale, run.baseline * scale);
            x += metrics.charWidth(run.bytes.at(i), run.style);
        }
        // Stamped where the painter only moves the picture: a scaled or turned one is drawn.
        const QTransform toDevice = painter.deviceTransform();
        if (stamper && toDevice.type() <= QTransform::TxTranslate) {
            for (qsizetype i = 0; i < positions.size(); ++i)
                stamper->stamp(font, int(run.style.face), indexes.at(i),
                               positions.at(i) + QPointF(toDevice.dx(), toDevice.dy()));
            continue;
        }
        glyphs.setRawFont(font);
        glyphs.setGlyphIndexes(indexes);
        glyphs.setPositions(positions);
        painter.drawGlyphRun(QPointF(0, 0), glyphs);
    }
}

QRawFont &ReceiptPainter::fontFor(const TextStyle &style, double scale) {
    const double pixelSize = style.size * scale;
    const auto key = std::pair(style.face, pixelSize);
    auto it = m_sized.find(key);
    if (it == m_sized.end()) {
        // A window being resized asks for ever new sizes; the few of one picture are kept.
        if (m_sized.size() >= 16)
            m_sized.clear();
        // The copy is resized, so m_regular and m_bold keep their own size for the next one.
        QRawFont font = style.face == TextStyle::Face::Bold ? m_bold : m_regular;
        font.setPixelSize(pixelSize);
        it = m_sized.emplace(key, font).first;
    }
    return it->second;
}

} // namespace tarvo
