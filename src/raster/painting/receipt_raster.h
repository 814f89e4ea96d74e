#pragma once

#include <QImage>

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
    static constexpr double dotsPerInch = 203.0;
    /// Long enough for any receipt: the page is cut where the receipt ends.
    static constexpr double rollLength = 14400.0; // points: five metres

    /// The page that `widthDots` dots across fill exactly.
    [[nodiscard]] static PageFormat rollFormat(int widthDots);

    /// The receipt as one QImage::Format_Mono picture, `widthDots` wide, its pages one under the
    /// other: colour 1 is black, bits run from the most significant, as a printer's raster data does.
    [[nodiscard]] QImage paint(const ReceiptDocument &receipt, int widthDots);

private:
    ReceiptPainter m_painter;
};

} // namespace tarvo
