/*
 * Converts between decimal text and whole pennies with integers alone, so no binary fraction
 * creeps in. parse() checks the form first, builds the magnitude and applies the sign last;
 * shown() builds on decimal().
 */
#include "history/penny_amount.h"

#include <QRegularExpression>

namespace tarvo {
namespace {

constexpr qsizetype maxWholeDigits = 15; // keeps every sum of a day far inside 64 bits

} // namespace

std::optional<qint64> PennyAmount::parse(QStringView text) {
    static const QRegularExpression form(QStringLiteral("^([+-]?)([0-9]*)(?:\\.([0-9]*))?$"));
    const QString trimmed = text.trimmed().toString();
    const QRegularExpressionMatch match = form.match(trimmed);
    if (!match.hasMatch())
        return std::nullopt;
    const QString whole = match.captured(2);
    const QString fraction = match.captured(3);
    // The form also matches empty text, a lone sign and a lone point, so those are refused here.
    if ((whole.isEmpty() && fraction.isEmpty()) || whole.size() > maxWholeDigits)
        return std::nullopt;
    qint64 pennies = 0;
    for (const QChar digit : whole)
        pennies = pennies * 10 + digit.digitValue();
    // Padding gives the digits their place value: "12.5" yields "50" and 1250 pennies, "12.05"
    // yields "05" and 1205.
    const QString twoPlaces = fraction.left(2).leftJustified(2, QLatin1Char('0'));
    pennies = pennies * 100 + twoPlaces.toInt();
    // Half up: only the first digit past the pennies decides.
    if (fraction.size() > 2 && fraction.at(2).digitValue() >= 5)
        ++pennies;
    // With the sign applied after rounding, "-0.005" becomes -1, away from zero.
    return match.captured(1) == QLatin1String("-") ? -pennies : pennies;
}

QString PennyAmount::decimal(qint64 pennies) {
    const qint64 magnitude = pennies < 0 ? -pennies : pennies;
    return QStringLiteral("%1%2.%3")
        .arg(pennies < 0 ? QStringLiteral("-") : QString())
        .arg(magnitude / 100)
        .arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

QString PennyAmount::shown(qint64 pennies) {
    const QString text = decimal(pennies);
    return text.startsWith(QLatin1Char('-')) ? QStringLiteral("-£") + text.mid(1)
                                             : QStringLiteral("£") + text;
}

} // namespace tarvo
