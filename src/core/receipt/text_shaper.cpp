#include "receipt/text_shaper.h"

#include <algorithm>

#include <QChar>

#include "receipt/helvetica_metrics.h"

namespace tarvo {
namespace {

// Widths are sums of doubles: allow for rounding when a line fills the width exactly.
constexpr double tolerance = 1e-9;

bool isLineBreak(char32_t c) {
    return c == U'\n' || c == U'\r' || c == 0x85 || c == 0x2028 || c == 0x2029;
}

bool isBlankLike(char32_t c) {
    // U+00A0 is drawable and must not become a place to wrap.
    return c == U'\t' || (c != 0xA0 && QChar::category(c) == QChar::Separator_Space);
}

// Characters that only steer how neighbours are shown (zero-width spaces and joiners, direction
// marks, the byte-order mark, variation selectors): a receipt has nothing to draw for them.
bool isInvisible(char32_t c) {
    const bool variationSelector = (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF) ||
                                   (c >= 0x180B && c <= 0x180D) || c == 0x180F;
    return variationSelector || c == 0x034F || QChar::category(c) == QChar::Other_Format;
}

// The code point starting at `i`; moves `i` onto the second half of a surrogate pair.
char32_t codePointAt(QStringView text, qsizetype &i) {
    const QChar c = text[i];
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
        return QChar::surrogateToUcs4(c, text[++i]);
    return c.isSurrogate() ? char32_t(QChar::ReplacementCharacter) : char32_t(c.unicode());
}

// Blanks at the end of a line take no room: they neither show nor push a right-aligned text.
template <typename It> It withoutTrailingBlanks(It begin, It end) {
    while (end != begin && std::prev(end)->isBlank())
        --end;
    return end;
}

// A box for a missing character, in thousandths of the font size: it stands on the baseline as tall
// as a capital, half the size wide, with a little room on either side like a letter's.
constexpr double boxWidth = 500;
constexpr double boxBearing = 50;

bool isRightToLeft(char32_t c) {
    const QChar::Direction direction = QChar::direction(c);
    return direction == QChar::DirR || direction == QChar::DirAL;
}

// Scripts whose letters change shape with their neighbours: a word of them is measured and drawn
// whole. Marks that ride on a letter stay with it.
bool joins(char32_t c) {
    const QChar::Script script = QChar::script(c);
    return script == QChar::Script_Arabic || script == QChar::Script_Syriac || script == QChar::Script_Nko;
}

bool isMark(char32_t c) {
    const QChar::Category category = QChar::category(c);
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
           category == QChar::Mark_Enclosing;
}

// What paragraphs() makes of a character: nothing, a new line, a byte of the PDF fonts, or
// something windows-1252 lacks.
enum class Kind : unsigned char { Dropped, LineBreak, Byte, Foreign };

struct CharClass {
    Kind kind = Kind::Dropped;
    char byte = 0;
};

CharClass classify(char32_t c) {
    if (isLineBreak(c))
        return {Kind::LineBreak};
    if (!isBlankLike(c) && (QChar::category(c) == QChar::Other_Control || isInvisible(c)))
        return {Kind::Dropped};
    const std::optional<char> byte = isBlankLike(c) ? ' ' : Windows1252::encode(c);
    return byte ? CharClass{Kind::Byte, *byte} : CharClass{Kind::Foreign};
}

// The first 256 characters, which nearly every receipt is made of, classified once.
const std::array<CharClass, 256> &latin1Classes() {
    static const std::array<CharClass, 256> classes = [] {
        std::array<CharClass, 256> table{};
        for (char32_t c = 0; c < table.size(); ++c)
            table[c] = classify(c);
        return table;
    }();
    return classes;
}

// Nothing below the combining accents changes when composed: such a text needs no copy.
bool isComposedAlready(QStringView text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x300; });
}

} // namespace

TextShaper::TextShaper(std::shared_ptr<FallbackGlyphs> fallback)
    : m_fallback(std::move(fallback)) {}

ReceiptBlock TextShaper::shape(QStringView text, const TextStyle &style, double maxWidth) {
    QList<ReceiptBlock> all = lines(text, style, maxWidth);
    if (all.size() == 1)
        return std::move(all.front());
    ReceiptBlock block;
    for (ReceiptBlock &line : all)
        block.stack(std::move(line));
    return block;
}

QList<ReceiptBlock> TextShaper::lines(QStringView text, const TextStyle &style, double maxWidth) {
    m_pieces.clear();
    readParagraphs(text, style);
    const Glyph hyphen = glyphFor(U'-', style);
    QList<ReceiptBlock> result;
    size_t begin = 0;
    for (const size_t end : m_paragraphEnds) {
        const Glyphs paragraph(m_glyphs.data() + begin, end - begin);
        begin = end;
        // A paragraph that fits whole is the one line wrap() would make of it, without copying it.
        if (widthOf(paragraph) <= maxWidth + tolerance) {
            result.append(lineBlock(
                Glyphs(paragraph.begin(), withoutTrailingBlanks(paragraph.begin(), paragraph.end())), style));
            continue;
        }
        for (const Line &line : wrap(Line(paragraph.begin(), paragraph.end()), maxWidth, hyphen))
            result.append(lineBlock(line, style));
    }
    return result;
}

ReceiptBlock TextShaper::lineBlock(Glyphs line, const TextStyle &style) const {
    ReceiptBlock block;
    draw(line, style, 0, block);
    block.width = widthOf(line);
    block.height = HelveticaMetrics::instance().lineHeight(style);
    return block;
}

void TextShaper::readParagraphs(QStringView typed, const TextStyle &style) {
    // Composed form first, so a letter typed with a combining accent is the one accented letter.
    QString composed;
    QStringView text = typed;
    if (!isComposedAlready(typed)) {
        composed = typed.toString().normalized(QString::NormalizationForm_C);
        text = composed;
    }
    const std::array<CharClass, 256> &classes = latin1Classes();
    const std::array<double, 256> &units = HelveticaMetrics::instance().unitWidths(style);
    m_glyphs.clear();
    m_glyphs.reserve(static_cast<size_t>(text.size()));
    m_paragraphEnds.clear();
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (const char16_t unit = text[i].unicode(); unit < classes.size()) {
            const CharClass sort = classes[unit];
            if (sort.kind == Kind::Dropped)
                continue;
            if (sort.kind == Kind::Byte) {
                const double width = units[static_cast<uchar>(sort.byte)] * style.size / 1000.0;
                m_glyphs.push_back({sort.byte, false, false, -1, width});
                continue;
            }
        }
        const char32_t c = codePointAt(text, i);
        if (isLineBreak(c)) {
            if (c == U'\r' && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
            m_paragraphEnds.push_back(m_glyphs.size());
        } else if (isBlankLike(c) || (QChar::category(c) != QChar::Other_Control && !isInvisible(c))) {
            if (m_fallback && !isBlankLike(c) && !Windows1252::encode(c))
                appendForeign(text, i, style, m_glyphs);
            else
                m_glyphs.push_back(glyphFor(c, style));
        }
    }
    m_paragraphEnds.push_back(m_glyphs.size());
}

TextShaper::Glyph TextShaper::glyphFor(char32_t codePoint, const TextStyle &style) {
    const std::optional<char> byte = isBlankLike(codePoint) ? ' ' : Windows1252::encode(codePoint);
    if (!byte)
        return {' ', true, false, -1, (boxWidth + 2 * boxBearing) * style.size / 1000.0};
    return {*byte, false, false, -1, HelveticaMetrics::instance().charWidth(*byte, style)};
}

void TextShaper::appendForeign(QStringView text, qsizetype &i, const TextStyle &style, Line &line) {
    qsizetype end = i;
    char32_t c = codePointAt(text, end);
    const bool word = joins(c);
    // The marks riding on the character, and for a joining script the rest of the word.
    while (end + 1 < text.size()) {
        qsizetype next = end + 1;
        const char32_t following = codePointAt(text, next);
        if (!isMark(following) && !(word && joins(following)))
            break;
        end = next;
    }
    const QStringView piece = text.mid(i, end - i + 1);
    if (const std::optional<double> width = m_fallback->width(piece, style)) {
        m_pieces.push_back(piece.toString());
        line.push_back({' ', false, isRightToLeft(c), static_cast<qint32>(m_pieces.size() - 1), *width});
        i = end;
        return;
    }
    // No font has it: one box, and the marks on it go with it.
    line.push_back(glyphFor(c, style));
    if (!word) {
        i = end;
        return;
    }
    while (i < end) {
        ++i;
        c = codePointAt(text, i);
        if (!isMark(c))
            line.push_back(glyphFor(c, style));
    }
}

TextShaper::Line TextShaper::inReadingOrder(Glyphs line) {
    // Only right-to-left words among left-to-right text: each run of such words, with the blanks
    // between them, is read from the right.
    Line ordered(line.begin(), line.end());
    auto it = ordered.begin();
    while (it != ordered.end()) {
        if (!it->rightToLeft) {
            ++it;
            continue;
        }
        auto last = it;
        for (auto scan = it; scan != ordered.end() && (scan->rightToLeft || scan->isBlank()); ++scan) {
            if (scan->rightToLeft)
                last = scan;
        }
        std::reverse(it, std::next(last));
        it = std::next(last);
    }
    return ordered;
}

std::vector<TextShaper::Line> TextShaper::wrap(const Line &paragraph, double maxWidth, const Glyph &hyphen) {
    std::vector<Line> lines;
    auto start = paragraph.begin();
    do {
        double width = 0;
        auto breakAt = paragraph.end(); // after the last word, or word part ending in "-", that fits
        auto it = start;
        for (; it != paragraph.end(); ++it) {
            if (it->isBlank()) {
                if (it != start && !std::prev(it)->isBlank())
                    breakAt = it;
            } else if (it != start && width + it->width > maxWidth + tolerance) {
                break;
            }
            width += it->width;
            const auto next = std::next(it);
            if (it->isHyphen() && it != start && !std::prev(it)->isBlank() && next != paragraph.end() &&
                !next->isBlank())
                breakAt = next;
        }
        if (it == paragraph.end() || breakAt != paragraph.end()) {
            const auto end = it == paragraph.end() ? it : breakAt;
            lines.emplace_back(start, withoutTrailingBlanks(start, end));
            start = end;
        } else {
            const auto cut = breakInside(start, it, maxWidth, hyphen);
            lines.emplace_back(start, cut);
            if (widthOf(Glyphs(start, cut)) + hyphen.width <= maxWidth + tolerance &&
                !std::prev(cut)->isHyphen())
                lines.back().push_back(hyphen);
            start = cut;
        }
        start = std::find_if(start, paragraph.end(), [](const Glyph &g) { return !g.isBlank(); });
    } while (start != paragraph.end());
    return lines;
}

TextShaper::Line::const_iterator TextShaper::breakInside(Line::const_iterator start,
                                                         Line::const_iterator overflow, double maxWidth,
                                                         const Glyph &hyphen) {
    // The word alone is wider than the line: as much of it as fits with a hyphen, at least one glyph.
    auto cut = overflow;
    while (std::distance(start, cut) > 1 && widthOf(Glyphs(start, cut)) + hyphen.width > maxWidth + tolerance)
        --cut;
    return cut;
}

double TextShaper::widthOf(Glyphs glyphs) {
    double width = 0;
    for (const Glyph &glyph : glyphs)
        width += glyph.width;
    return width;
}

void TextShaper::draw(Glyphs line, const TextStyle &style, double top, ReceiptBlock &block) const {
    const HelveticaMetrics &metrics = HelveticaMetrics::instance();
    const double baseline = top + metrics.ascent(style);
    const auto runAt = [&](double x) {
        return TextRun{{}, style, x, top, baseline, 0, {}};
    };
    // The box's strokes stay inside the letter's room; thinner at small sizes, so it stays a box.
    const double stroke = std::clamp(style.size / 12.0, 0.5, 1.0);
    const double cap = metrics.capHeight(style);
    Line ordered;
    if (std::any_of(line.begin(), line.end(), [](const Glyph &g) { return g.rightToLeft; })) {
        ordered = inReadingOrder(line);
        line = ordered;
    }
    double x = 0;
    size_t i = 0;
    while (i < line.size()) {
        const Glyph &glyph = line[i];
        if (glyph.fallback >= 0) {
            TextRun foreign = runAt(x);
            foreign.fallback = m_pieces[static_cast<size_t>(glyph.fallback)];
            foreign.width = glyph.width;
            block.runs.append(std::move(foreign));
            x += glyph.width;
            ++i;
            continue;
        }
        if (glyph.box) {
            const double bearing = boxBearing * style.size / 1000.0;
            block.boxes.append({x + bearing + stroke / 2, baseline - cap + stroke / 2,
                                boxWidth * style.size / 1000.0 - stroke, cap - stroke, stroke});
            x += glyph.width;
            ++i;
            continue;
        }
        // The bytes up to the next box or fallback text make one run.
        size_t end = i;
        while (end < line.size() && line[end].fallback < 0 && !line[end].box)
            ++end;
        TextRun run = runAt(x);
        run.bytes = QByteArray(static_cast<qsizetype>(end - i), Qt::Uninitialized);
        char *byte = run.bytes.data();
        for (; i < end; ++i) {
            *byte++ = line[i].byte;
            run.width += line[i].width;
            x += line[i].width;
        }
        block.runs.append(std::move(run));
    }
}

} // namespace tarvo
