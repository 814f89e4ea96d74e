#pragma once

#include <array>

#include <QByteArrayView>

#include "receipt/text_style.h"

namespace tarvo {

/// Widths and vertical extents of Helvetica and Helvetica-Bold, as libharu measures them.
///
/// Lines are spaced by the fonts' bounding boxes rather than their nominal ascent and descent: with
/// those alone a descender touches an accented capital on the line below.
///
/// The base-14 fonts have a fixed width per byte and libharu applies no kerning, so the widths of all
/// 256 windows-1252 bytes are read once and a text's width is their sum.
class HelveticaMetrics {
public:
    [[nodiscard]] static const HelveticaMetrics &instance();

    [[nodiscard]] double width(QByteArrayView text, const TextStyle &style) const;
    [[nodiscard]] double charWidth(char byte, const TextStyle &style) const;
    /// The width of each byte in thousandths of the size: charWidth() is it times the size / 1000.
    [[nodiscard]] const std::array<double, 256> &unitWidths(const TextStyle &style) const {
        return face(style).widths;
    }
    /// Distance from a line's top to its baseline.
    [[nodiscard]] double ascent(const TextStyle &style) const;
    /// Height of one line: from the top of the font's tallest glyph (an accented capital) to the
    /// bottom of its deepest descender, and a thin gap, so no two lines ever touch.
    [[nodiscard]] double lineHeight(const TextStyle &style) const;
    /// How far the font's glyphs may reach above and below the baseline (the font's bounding box).
    [[nodiscard]] double inkAbove(const TextStyle &style) const;
    [[nodiscard]] double inkBelow(const TextStyle &style) const;
    /// Height of a capital letter above the baseline.
    [[nodiscard]] double capHeight(const TextStyle &style) const;

private:
    HelveticaMetrics();

    struct Face {
        std::array<double, 256> widths{}; ///< in thousandths of the font size
        double inkAbove = 0;              ///< top of the font's bounding box
        double inkBelow = 0;              ///< bottom of the font's bounding box, positive below the baseline
        double capHeight = 0;
    };
    [[nodiscard]] const Face &face(const TextStyle &style) const;

    Face m_regular;
    Face m_bold;
};

} // namespace tarvo
