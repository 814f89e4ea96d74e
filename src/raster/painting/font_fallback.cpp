#include "painting/font_fallback.h"

#include <QFont>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>

namespace tarvo {
namespace {

// Texts are set once at this pixel size and scaled: the fonts are drawn without hinting, so their
// widths scale exactly.
constexpr int referenceSize = 200;
// A receipt holds a few hundred distinct foreign words at most; a window open for weeks, more.
constexpr qsizetype cacheLimit = 4096;

QFont fontOf(const QString &family, TextStyle::Face face) {
    QFont font(family);
    font.setPixelSize(referenceSize);
    font.setWeight(face == TextStyle::Face::Bold ? QFont::Bold : QFont::Normal);
    font.setHintingPreference(QFont::PreferNoHinting);
    // Qt must not borrow glyphs from other fonts: what a family lacks, the next family gets.
    font.setStyleStrategy(QFont::StyleStrategy(QFont::NoFontMerging | QFont::PreferOutline));
    return font;
}

bool drawsAll(const QRawFont &font, const QString &text) {
    for (const char32_t c : text.toUcs4()) {
        if (!font.supportsCharacter(c))
            return false;
    }
    return true;
}

} // namespace

QStringList FontFallback::families() {
    return {QStringLiteral("DejaVu Sans"),          QStringLiteral("Noto Sans"),
            QStringLiteral("Noto Sans Arabic"),     QStringLiteral("Noto Sans Hebrew"),
            QStringLiteral("Noto Sans Devanagari"), QStringLiteral("Noto Sans Thai"),
            QStringLiteral("WenQuanYi Micro Hei")};
}

std::optional<double> FontFallback::width(QStringView text, const TextStyle &style) {
    const Shaped &set = shaped(text.toString(), style.face);
    if (!set.found)
        return std::nullopt;
    return set.advance * style.size / referenceSize;
}

void FontFallback::paint(QPainter &painter, const QString &text, const TextStyle &style, double x,
                         double baseline, double scale) {
    const Shaped &set = shaped(text, style.face);
    const double pixelSize = style.size * scale;
    const double k = pixelSize / referenceSize;
    for (const QGlyphRun &reference : set.runs) {
        QRawFont font = reference.rawFont();
        font.setPixelSize(pixelSize);
        QList<QPointF> positions = reference.positions();
        for (QPointF &p : positions)
            p = QPointF(x * scale + p.x() * k, baseline * scale + (p.y() - set.ascent) * k);
        QGlyphRun run;
        run.setRawFont(font);
        run.setGlyphIndexes(reference.glyphIndexes());
        run.setPositions(positions);
        painter.drawGlyphRun(QPointF(0, 0), run);
    }
}

const FontFallback::Shaped &FontFallback::shaped(const QString &text, TextStyle::Face face) {
    QHash<QString, Shaped> &cache = face == TextStyle::Face::Bold ? m_bold : m_regular;
    auto it = cache.find(text);
    if (it == cache.end()) {
        if (cache.size() >= cacheLimit)
            cache.clear();
        it = cache.insert(text, shape(text, face));
    }
    return *it;
}

FontFallback::Shaped FontFallback::shape(const QString &text, TextStyle::Face face) {
    for (const QString &family : families()) {
        const QFont font = fontOf(family, face);
        const QRawFont raw = QRawFont::fromFont(font);
        // A family that is not installed comes back as whatever the system matched instead.
        if (!raw.isValid() || raw.familyName() != family || !drawsAll(raw, text))
            continue;
        QTextLayout layout(text, font);
        QTextOption option;
        option.setTextDirection(Qt::LeftToRight); // the words among others; their letters as they read
        option.setAlignment(Qt::AlignLeft);
        option.setWrapMode(QTextOption::NoWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        line.setLineWidth(referenceSize * 1000.0);
        layout.endLayout();
        return {true, layout.glyphRuns(), line.naturalTextWidth(), line.ascent()};
    }
    return {};
}

} // namespace tarvo
