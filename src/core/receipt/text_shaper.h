#pragma once

#include <limits>
#include <memory>
#include <span>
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
    /// One character as laid out; trivially copied, since lines are cut from paragraphs by copying.
    struct Glyph {
        char byte = ' ';
        bool box = false;
        bool rightToLeft = false;
        qint32 fallback = -1; ///< drawn in a fallback font, its text at this index of m_pieces
        double width = 0;
        [[nodiscard]] bool isBlank() const { return !box && fallback < 0 && byte == ' '; }
        [[nodiscard]] bool isHyphen() const { return !box && fallback < 0 && byte == '-'; }
    };
    using Line = std::vector<Glyph>;
    using Glyphs = std::span<const Glyph>;

    /// Reads `typed` into m_glyphs, its paragraphs ending at m_paragraphEnds.
    void readParagraphs(QStringView typed, const TextStyle &style);
    [[nodiscard]] Glyph glyphFor(char32_t codePoint, const TextStyle &style);
    /// Appends the glyphs of what windows-1252 cannot encode from `i` on: a fallback font's, else
    /// boxes. Moves `i` onto the last character taken.
    void appendForeign(QStringView text, qsizetype &i, const TextStyle &style, Line &line);
    /// Right-to-left words that stand together, in the order they are read.
    [[nodiscard]] static Line inReadingOrder(Glyphs line);
    [[nodiscard]] static std::vector<Line> wrap(const Line &paragraph, double maxWidth, const Glyph &hyphen);
    /// One line of glyphs as a block at the left edge.
    [[nodiscard]] ReceiptBlock lineBlock(Glyphs line, const TextStyle &style) const;
    /// Where a word that alone overflows the line is broken, leaving room for the added hyphen.
    [[nodiscard]] static Line::const_iterator breakInside(Line::const_iterator start,
                                                          Line::const_iterator overflow, double maxWidth,
                                                          const Glyph &hyphen);
    [[nodiscard]] static double widthOf(Glyphs glyphs);
    void draw(Glyphs line, const TextStyle &style, double top, ReceiptBlock &block) const;

    std::shared_ptr<FallbackGlyphs> m_fallback;
    /// The text being shaped, kept from one text to the next: a receipt shapes a few hundred.
    Line m_glyphs;
    std::vector<size_t> m_paragraphEnds;
    /// Its texts in fallback fonts.
    std::vector<QString> m_pieces;
};

} // namespace tarvo
