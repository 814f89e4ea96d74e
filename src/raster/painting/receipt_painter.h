#pragma once

#include <limits>
#include <map>
#include <memory>
#include <utility>

#include <QRawFont>

#include "painting/font_fallback.h"
#include "receipt/receipt_page.h"

class QPainter;

namespace tarvo {

class GlyphStamper;

/// Paints a laid-out receipt with QPainter, as the PDF writer draws it: white paper, the content
/// box, rules, placeholder boxes, then the text in Helvetica (or the system's metric twin of it).
///
/// Every glyph stands where the layout's Helvetica widths put it, so a substitute font with other
/// widths still lines up with the PDF. Text the PDF fonts lack, laid out with `fallback`'s fonts, is
/// painted with them.
class ReceiptPainter {
public:
    explicit ReceiptPainter(std::shared_ptr<FontFallback> fallback = std::make_shared<FontFallback>());

    /// Paints `page` with its top-left corner at the painter's origin, `pixelsPerPoint` pixels a point.
    void paint(QPainter &painter, const ReceiptPage &page, double pixelsPerPoint);
    /// Paints what leaves ink, for a surface that is white paper already.
    void paintInk(QPainter &painter, const ReceiptPage &page, double pixelsPerPoint);

    /// The heights of a page (points from its top) that a painted band shows.
    struct Span {
        double top = -std::numeric_limits<double>::infinity();
        double bottom = std::numeric_limits<double>::infinity();
    };
    /// Paints what leaves ink within `span` of the page, and perhaps a little more: what lies wholly
    /// outside it is skipped.
    void paintInk(QPainter &painter, const ReceiptPage &page, double pixelsPerPoint, Span span);
    /// The same, with the text in the PDF's fonts put on the painter's picture by `stamper`, which
    /// also hears which rows the rest went on.
    void paintInk(QPainter &painter, const ReceiptPage &page, double pixelsPerPoint, Span span,
                  GlyphStamper *stamper);

private:
    void paintRuns(QPainter &painter, const QList<TextRun> &runs, double scale, Span span,
                   GlyphStamper *stamper);
    [[nodiscard]] QRawFont &fontFor(const TextStyle &style, double scale);

    std::shared_ptr<FontFallback> m_fallback;
    QRawFont m_regular;
    QRawFont m_bold;
    /// Sized copies by face and pixel size: resizing a raw font rebuilds its glyph cache.
    std::map<std::pair<TextStyle::Face, double>, QRawFont> m_sized;
};

} // namespace tarvo
