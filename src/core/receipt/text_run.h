#pragma once

#include <QByteArray>
#include <QString>

#include "receipt/text_style.h"

namespace tarvo {

/// One piece of text on one line, positioned from the page's top-left corner (y grows downwards).
struct TextRun {
    QByteArray bytes; ///< windows-1252, every byte drawable by the base-14 fonts
    TextStyle style;
    double x = 0;
    double top = 0;      ///< top of the line the run stands on
    double baseline = 0; ///< where the glyphs sit
    double width = 0;
    /// Text the PDF fonts lack, drawn in a fallback font (FallbackGlyphs); `bytes` is then empty.
    QString fallback;

    /// The run's text: read back from its bytes, or the fallback text.
    [[nodiscard]] QString text() const;
};

} // namespace tarvo
