#include "models/decimal_text.h"

#include <QLocale>

#include "models/penny_amount.h"
#include "system/ascii.h"

namespace tarvo {
namespace {

// Moves `i` past the ASCII digits from it on; tells how many there were.
qsizetype skipDigits(QStringView text, qsizetype &i) {
    const qsizetype start = i;
    while (i < text.size() && Ascii::isDigit(text[i]))
        ++i;
    return i - start;
}

// Digits with an optional point, or a point and digits; then an optional exponent. Read by hand:
// a regular expression made every item of every receipt pay for a match.
bool isDecimalForm(QStringView text) {
    qsizetype i = 0;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        ++i;
    if (skipDigits(text, i) > 0) {
        if (i < text.size() && text[i] == QLatin1Char('.')) {
            ++i;
            skipDigits(text, i);
        }
    } else {
        if (i >= text.size() || text[i] != QLatin1Char('.'))
            return false;
        ++i;
        if (skipDigits(text, i) == 0)
            return false;
    }
    if (i < text.size() && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        ++i;
        if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
            ++i;
        if (skipDigits(text, i) == 0)
            return false;
    }
    return i == text.size();
}

} // namespace

std::optional<double> DecimalText::parse(QStringView text) {
    const QStringView trimmed = text.trimmed();
    if (!isDecimalForm(trimmed))
        return std::nullopt;
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

QString DecimalText::shortest(double value) {
    QString digits = QString::number(value, 'f', QLocale::FloatingPointShortest);
    if (!digits.contains(QLatin1Char('.')))
        digits += QStringLiteral(".0");
    return digits;
}

QString DecimalText::amount(double value) {
    // Rounded from the shortest decimal text, so 2.675 is £2.68 as written, not £2.67 as stored.
    const std::optional<qint64> pennies = PennyAmount::parse(shortest(value));
    if (pennies)
        return PennyAmount::shown(*pennies);
    return QStringLiteral("£") + QString::number(value, 'f', 2);
}

} // namespace tarvo
