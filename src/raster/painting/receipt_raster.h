#pragma once

#include <memory>

#include <QImage>
#include <QString>

#include "models/order_model.h"
#include "models/printer_setting.h"
#include "painting/font_fallback.h"
#include "painting/receipt_painter.h"
#include "receipt/page_format.h"
#include "receipt/receipt_document.h"

namespace tarvo {

/// A laid-out receipt as a thermal printer prints it: one bit a dot, at the printer's resolution.
///
/// The page is painted by ReceiptPainter (the code that paints the on-screen preview) and every dot
/// that is at least half black prints.
class ReceiptRaster {
public:
    ReceiptRaster();

    static constexpr double dotsPerInch = 203.0;
    /// Long enough for any receipt: the page is cut where the receipt ends.
    static constexpr double rollLength = 14400.0; // points: five metres

    /// The page that `widthDots` dots across fill exactly.
    [[nodiscard]] static PageFormat rollFormat(int widthDots);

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
};

} // namespace tarvo
