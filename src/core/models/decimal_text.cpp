/*
 * Converts between decimal text and doubles, and shows money by way of whole pennies. amount()
 * passes the output of shortest() to PennyAmount, so both work from the same digits.
 */
#include "models/decimal_text.h"

#include <QLocale>
#include <QRegularExpression>

#include "history/penny_amount.h"

namespace tarvo {

std::optional<double> DecimalText::parse(QStringView text) {
    static const QRegularExpression form(
        QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    const QString trimmed = text.trimmed().toString();
    if (!form.match(trimmed).hasMatch())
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
