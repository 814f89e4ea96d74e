#pragma once

#include <functional>
#include <memory>

#include <QImage>
#include <QString>

#include "models/order_model.h"
#include "models/printer_setting.h"
#include "painting/font_fallback.h"
#include "painting/glyph_stamper.h"
#include "painting/receipt_painter.h"
#include "receipt/page_format.h"
#include "receipt/receipt_document.h"

namespace tarvo {

/// A laid-out receipt as a thermal printer prints it: one bit a dot, at the printer's resolution.
///
/// The page is painted by ReceiptPainter (the code that paints the on-screen preview) and every dot
/// that is at least half black prints. It is painted a band of rows at a time, so a long receipt never
/// stands whole in memory but as its dots.
class ReceiptRaster {
public:
    /// Takes each band of dots in turn, from the top: QImage::Format_Mono, colour 1 black, as many
    /// rows as the band has (the last may have fewer). The picture is valid during the call only.
    using BandSink = std::function<void(const QImage &band)>;

    ReceiptRaster();

    static constexpr double dotsPerInch = 203.0;
    /// Long enough for any receipt: the page is cut where the receipt ends.
    static constexpr double rollLength = 14400.0; // points: five metres

    /// The page that `widthDots` dots across fill exactly.
    [[nodiscard]] static PageFormat rollFormat(int widthDots);

    /// The rows of dots `receipt` prints as: its pages one under the other.
    [[nodiscard]] static int heightOf(const ReceiptDocument &receipt);
    /// The receipt's picture, `widthDots` wide, handed to `sink` in bands of `bandRows` rows.
    void paintBands(const ReceiptDocument &receipt, int widthDots, int bandRows, const BandSink &sink);
    /// The receipt as one QImage::Format_Mono picture, `widthDots` wide, its pages one under the
    /// other: colour 1 is black, bits run from the most significant, as a printer's raster data does.
    [[nodiscard]] QImage paint(const ReceiptDocument &receipt, int widthDots);
    /// The receipt of `order` as a printer `widthDots` wide prints it: laid out for that width on one
    /// page as long as the receipt, with the fallback fonts. Throws what ReceiptLayout::layOut throws.
    [[nodiscard]] ReceiptDocument layOut(const OrderModel &order, PrinterSetting setting,
                                         const QString &serverLabel, int widthDots);
    /// That receipt painted.
    [[nodiscard]] QImage paint(const OrderModel &order, const PrinterSetting &setting,
                               const QString &serverLabel, int widthDots);
    /// The dots across of a page laid out on rollFormat().
    [[nodiscard]] static int widthDotsOf(const PageFormat &format);
    /// The fonts laid out and painted with, for what the PDF fonts lack.
    [[nodiscard]] std::shared_ptr<FontFallback> fallback() const { return m_fallback; }

private:
    std::shared_ptr<FontFallback> m_fallback;
    ReceiptPainter m_painter;
    GlyphStamper m_stamper;
    /// The band being painted and its dots, kept for the next receipt: allocating them anew
    /// for each one costs more than painting it.
    QImage m_band;
    QImage m_dots;
    /// Whether the band is all white: not when a painting stopped half way.
    bool m_bandWhite = false;
};

} // namespace tarvo
