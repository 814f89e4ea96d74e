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

} // namespace

ReceiptBlock TextShaper::shape(QStringView text, const TextStyle &style, double maxWidth, int maxLines) {
    const HelveticaMetrics &metrics = HelveticaMetrics::instance();
    const double lineHeight = metrics.lineHeight(style);
    ReceiptBlock block;
    int count = 0;
    for (const Line &paragraph : paragraphs(text, style)) {
        for (const Line &line : wrap(paragraph, maxWidth)) {
            if (count == maxLines)
                return block;
            draw(line, style, block.height, block);
            block.width = std::max(block.width, widthOf(line));
            block.height += lineHeight;
            ++count;
        }
    }
    return block;
}

std::vector<TextShaper::Line> TextShaper::paragraphs(QStringView typed, const TextStyle &style) {
    // Composed form first, so a letter typed with a combining accent is the one accented letter.
    const QString text = typed.toString().normalized(QString::NormalizationForm_C);
    std::vector<Line> result(1);
    result.back().reserve(static_cast<size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char32_t c = codePointAt(text, i);
        if (isLineBreak(c)) {
            if (c == U'\r' && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
            result.emplace_back();
        } else if (isBlankLike(c) || (QChar::category(c) != QChar::Other_Control && !isInvisible(c))) {
            result.back().push_back(glyphFor(c, style));
        }
    }
    return result;
}

TextShaper::Glyph TextShaper::glyphFor(char32_t codePoint, const TextStyle &style) {
    const std::optional<char> byte = isBlankLike(codePoint) ? ' ' : m_encoding.encode(codePoint);
    if (!byte)
        return {' ', true, style.size / 2};
    return {*byte, false, HelveticaMetrics::instance().charWidth(*byte, style)};
}

std::vector<TextShaper::Line> TextShaper::wrap(const Line &paragraph, double maxWidth) {
    std::vector<Line> lines;
    auto start = paragraph.begin();
    do {
        double width = 0;
        auto wordEnd = paragraph.end(); // end of the last word that fits, before its blanks
        auto it = start;
        for (; it != paragraph.end(); ++it) {
            if (it->isBlank()) {
                if (it != start && !std::prev(it)->isBlank())
                    wordEnd = it;
            } else if (it != start && width + it->width > maxWidth + tolerance) {
                break;
            }
            width += it->width;
        }
        // A word wider than the whole line is broken where it overflows.
        const auto end = (it == paragraph.end() || wordEnd == paragraph.end()) ? it : wordEnd;
        lines.emplace_back(start, withoutTrailingBlanks(start, end));
        start = std::find_if(end, paragraph.end(), [](const Glyph &g) { return !g.isBlank(); });
    } while (start != paragraph.end());
    return lines;
}

double TextShaper::widthOf(const Line &line) {
    double width = 0;
    for (const Glyph &glyph : line)
        width += glyph.width;
    return width;
}

void TextShaper::draw(const Line &line, const TextStyle &style, double top, ReceiptBlock &block) {
    const HelveticaMetrics &metrics = HelveticaMetrics::instance();
    const double lineHeight = metrics.lineHeight(style);
    const auto runAt = [&](double x) {
        return TextRun{{}, style, x, top, top + metrics.ascent(style), 0};
    };
    double x = 0;
    TextRun run = runAt(x);
    for (const Glyph &glyph : line) {
        if (glyph.box) {
            if (!run.bytes.isEmpty())
                block.runs.append(run);
            block.boxes.append({x, top + (lineHeight - style.size) / 2, glyph.width, style.size});
            x += glyph.width;
            run = runAt(x);
            continue;
        }
        run.bytes.append(glyph.byte);
        run.width += glyph.width;
        x += glyph.width;
    }
    if (!run.bytes.isEmpty())
        block.runs.append(run);
}

} // namespace tarvo
