#pragma once

#include <limits>
#include <vector>

#include <QList>
#include <QStringView>

#include "receipt/receipt_block.h"
#include "receipt/text_style.h"
#include "receipt/windows_1252.h"

namespace tarvo {

/// Sets a text in lines: wraps it, and turns characters the fonts cannot draw into placeholder boxes.
///
/// The text is taken in its composed form (NFC). Characters windows-1252 can encode are drawn as
/// themselves. Line breaks start a new line; tabs and other Unicode spaces become blanks; control and
/// format characters (zero-width spaces and joiners, direction marks, variation selectors, the
/// byte-order mark) are dropped; anything else is a box as wide and tall as a letter.
///
/// Lines break at blanks and after a hyphen inside a word. Only a word wider than a whole line is
/// broken, with a hyphen added where it breaks.
class TextShaper {
public:
    static constexpr double unlimited = std::numeric_limits<double>::infinity();

    /// The text wrapped at `maxWidth` (at blanks, inside a word only when it alone is too wide). An
    /// empty text still takes one line.
    [[nodiscard]] ReceiptBlock shape(QStringView text, const TextStyle &style, double maxWidth = unlimited);
    /// The same lines, each a block of its own at the left edge.
    [[nodiscard]] QList<ReceiptBlock> lines(QStringView text, const TextStyle &style,
                                            double maxWidth = unlimited);

private:
    struct Glyph {
        char byte = ' ';
        bool box = false;
        double width = 0;
        [[nodiscard]] bool isBlank() const { return !box && byte == ' '; }
        [[nodiscard]] bool isHyphen() const { return !box && byte == '-'; }
    };
    using Line = std::vector<Glyph>;

    [[nodiscard]] std::vector<Line> paragraphs(QStringView typed, const TextStyle &style);
    [[nodiscard]] Glyph glyphFor(char32_t codePoint, const TextStyle &style);
    [[nodiscard]] static std::vector<Line> wrap(const Line &paragraph, double maxWidth, const Glyph &hyphen);
    /// Where a word that alone overflows the line is broken, leaving room for the added hyphen.
    [[nodiscard]] static Line::const_iterator breakInside(Line::const_iterator start,
                                                          Line::const_iterator overflow, double maxWidth,
                                                          const Glyph &hyphen);
    [[nodiscard]] static double widthOf(Line::const_iterator begin, Line::const_iterator end);
    static void draw(const Line &line, const TextStyle &style, double top, ReceiptBlock &block);

    Windows1252 m_encoding;
};

} // namespace tarvo
