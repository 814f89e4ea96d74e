#include "models/decimal_text.h"

#include <QLocale>
#include <QRegularExpression>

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

} // namespace tarvo
