#pragma once

#include <optional>

#include <QStringView>

#include "receipt/text_style.h"

namespace tarvo {

/// Fonts beside Helvetica: with them a Greek name, an Arabic street or a Chinese dish prints as itself
/// instead of as boxes. Painted receipts draw with Qt's fonts (FontFallback), PDF receipts embed
/// TrueType fonts (EmbeddedFonts).
///
/// The layout measures such text here so that its rules (wrapping left of the price column, amounts
/// at the right edge) hold with these fonts' widths; whoever draws the receipt draws it with the
/// same fonts.
class FallbackGlyphs {
public:
    virtual ~FallbackGlyphs() = default;

    /// How wide `text` is in `style`, in points: one character, or one word of a script whose
    /// letters join. None when no font at hand draws all of it.
    [[nodiscard]] virtual std::optional<double> width(QStringView text, const TextStyle &style) = 0;
};

} // namespace tarvo
