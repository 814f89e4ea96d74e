#pragma once

#include <QImage>

#include "painting/receipt_painter.h"
#include "receipt/page_format.h"
#include "receipt/receipt_page.h"

namespace tarvo {

/// A laid-out receipt as a thermal printer prints it: one bit a dot, at the printer's resolution.
///
/// The page is painted by ReceiptPainter (the code that paints the on-screen preview) and every dot
/// that is at least half black prints.
class ReceiptRaster {
public:
    static constexpr double dotsPerInch = 203.0;
    /// Long enough for any receipt: the page is cut where the receipt ends.
    static constexpr double rollLength = 14400.0; // points: five metres

    /// The page that `widthDots` dots across fill exactly.
    [[nodiscard]] static PageFormat rollFormat(int widthDots);

    /// The page as a QImage::Format_Mono picture, `widthDots` wide: colour 1 is black, bits run from
    /// the most significant, as a printer's raster data does.
    [[nodiscard]] QImage paint(const ReceiptPage &page, int widthDots);

private:
    ReceiptPainter m_painter;
};

} // namespace tarvo
