#pragma once

#include <array>

#include <QByteArrayView>

#include "receipt/text_style.h"

namespace tarvo {

/// Widths and vertical extents of Helvetica and Helvetica-Bold, as libharu measures them.
///
/// The base-14 fonts have a fixed width per byte and libharu applies no kerning, so the widths of all
/// 256 windows-1252 bytes are read once and a text's width is their sum.
class HelveticaMetrics {
public:
    [[nodiscard]] static const HelveticaMetrics &instance();

    [[nodiscard]] double width(QByteArrayView text, const TextStyle &style) const;
    [[nodiscard]] double charWidth(char byte, const TextStyle &style) const;
    /// Distance from a line's top to its baseline.
    [[nodiscard]] double ascent(const TextStyle &style) const;
    /// Height of one line: ascent plus descent, no extra spacing.
    [[nodiscard]] double lineHeight(const TextStyle &style) const;

private:
    HelveticaMetrics();

    struct Face {
        std::array<double, 256> widths{}; ///< in thousandths of the font size
        double ascent = 0;
        double descent = 0; ///< positive, below the baseline
    };
    [[nodiscard]] const Face &face(const TextStyle &style) const;

    Face m_regular;
    Face m_bold;
};

} // namespace tarvo
