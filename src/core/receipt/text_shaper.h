#pragma once

#include <limits>
#include <memory>
#include <vector>

#include <QList>
#include <QString>
#include <QStringView>

#include "receipt/fallback_glyphs.h"
#include "receipt/receipt_block.h"
#include "receipt/text_style.h"
#include "receipt/windows_1252.h"

namespace tarvo {

/// Sets a text in lines: wraps it, and turns characters the fonts cannot draw into placeholder boxes.
///
/// The text is taken in its composed form (NFC). Characters windows-1252 can encode are drawn as
/// themselves. Line breaks start a new line; tabs and other Unicode spaces become blanks; control and
/// format characters (zero-width spaces and joiners, direction marks, variation selectors, the
/// byte-order mark) are dropped; anything else is a box as wide and tall as a letter, unless fallback
/// fonts were given and one of them has it: then it is drawn as itself in that font (a word of a
/// script whose letters join is measured whole), and words of right-to-left scripts that stand
/// together on a line are put in their reading order.
///
/// Lines break at blanks and after a hyphen inside a word. Only a word wider than a whole line is
/// broken, with a hyphen added where it breaks.
class TextShaper {
public:
    static constexpr double unlimited = std::numeric_limits<double>::infinity();

    /// `fallback`: fonts for what windows-1252 cannot encode; with none, all of it is boxes.
    explicit TextShaper(std::shared_ptr<FallbackGlyphs> fallback = nullptr);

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
        QString fallback; ///< drawn in a fallback font rather than as `byte`
        bool rightToLeft = false;
        [[nodiscard]] bool isBlank() const { return !box && fallback.isEmpty() && byte == ' '; }
        [[nodiscard]] bool isHyphen() const { return !box && fallback.isEmpty() && byte == '-'; }
    };
    using Line = std::vector<Glyph>;

    [[nodiscard]] std::vector<Line> paragraphs(QStringView typed, const TextStyle &style);
    [[nodiscard]] Glyph glyphFor(char32_t codePoint, const TextStyle &style);
    /// Appends the glyphs of what windows-1252 cannot encode from `i` on: a fallback font's, else
    /// boxes. Moves `i` onto the last character taken.
    void appendForeign(QStringView text, qsizetype &i, const TextStyle &style, Line &line);
    /// Right-to-left words that stand together, in the order they are read.
    [[nodiscard]] static Line inReadingOrder(const Line &line);
    [[nodiscard]] static std::vector<Line> wrap(const Line &paragraph, double maxWidth, const Glyph &hyphen);
    /// Where a word that alone overflows the line is broken, leaving room for the added hyphen.
    [[nodiscard]] static Line::const_iterator breakInside(Line::const_iterator start,
                                                          Line::const_iterator overflow, double maxWidth,
                                                          const Glyph &hyphen);
    [[nodiscard]] static double widthOf(Line::const_iterator begin, Line::const_iterator end);
    static void draw(const Line &line, const TextStyle &style, double top, ReceiptBlock &block);

    std::shared_ptr<FallbackGlyphs> m_fallback;
};

} // namespace tarvo
