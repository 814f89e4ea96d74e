#pragma once

#include <QGlyphRun>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include "receipt/fallback_glyphs.h"

class QPainter;

namespace tarvo {

/// The fonts a painted receipt falls back on for what the PDF fonts cannot draw: DejaVu Sans and
/// Noto for Greek, Cyrillic, Arabic, Hebrew and others, WenQuanYi Micro Hei for Chinese and
/// Japanese. Each text is set whole in the first of them that has every one of its characters,
/// shaped as its script asks (Arabic letters joined, read from the right).
class FontFallback : public FallbackGlyphs {
public:
    /// Families in the order they are tried.
    [[nodiscard]] static QStringList families();

    [[nodiscard]] std::optional<double> width(QStringView text, const TextStyle &style) override;

    /// Paints `text` with the left edge of its box at `x` and its baseline at `baseline` (points),
    /// `scale` pixels a point. Paints nothing when no font has it.
    void paint(QPainter &painter, const QString &text, const TextStyle &style, double x, double baseline,
               double scale);

private:
    /// A text set at the reference size.
    struct Shaped {
        bool found = false;
        QList<QGlyphRun> runs;
        double advance = 0;
        double ascent = 0;
    };

    [[nodiscard]] const Shaped &shaped(const QString &text, TextStyle::Face face);
    [[nodiscard]] static Shaped shape(const QString &text, TextStyle::Face face);

    QHash<QString, Shaped> m_regular;
    QHash<QString, Shaped> m_bold;
};

} // namespace tarvo
