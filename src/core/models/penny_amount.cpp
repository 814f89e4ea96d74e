#include "models/penny_amount.h"
#include "system/ascii.h"

#include <array>

namespace tarvo {
namespace {

constexpr qsizetype maxWholeDigits = 15; // keeps every sum of a day far inside 64 bits

int digitAt(QStringView text, qsizetype i) {
    return i < text.size() && Ascii::isDigit(text[i]) ? text[i].unicode() - '0' : -1;
}

// "12.50" for 1250, after `sign`: written digit by digit, as every receipt line and card shows one.
QString withTwoPlaces(QStringView sign, qint64 pennies) {
    const qint64 magnitude = pennies < 0 ? -pennies : pennies;
    const qint64 cents = magnitude % 100;
    QString text;
    text.reserve(sign.size() + 24);
    text += sign;
    if (pennies < 0)
        text += QLatin1Char('-');
    text += QString::number(magnitude / 100);
    text += QLatin1Char('.');
    text += QLatin1Char(char('0' + cents / 10));
    text += QLatin1Char(char('0' + cents % 10));
    return text;
}

} // namespace

std::optional<qint64> PennyAmount::parse(QStringView text) {
    // Sign, whole digits, then a point and digits: read by hand, a regular expression cost more
    // than the rest of a receipt line.
    const QStringView trimmed = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < trimmed.size() && (trimmed[i] == QLatin1Char('+') || trimmed[i] == QLatin1Char('-')))
        negative = trimmed[i++] == QLatin1Char('-');
    qint64 pennies = 0;
    qsizetype wholeDigits = 0;
    for (int digit = digitAt(trimmed, i); digit >= 0; digit = digitAt(trimmed, ++i)) {
        if (++wholeDigits > maxWholeDigits)
            return std::nullopt;
        pennies = pennies * 10 + digit;
    }
    std::array<int, 3> places{0, 0, 0};
    qsizetype fractionDigits = 0;
    if (i < trimmed.size() && trimmed[i] == QLatin1Char('.')) {
        for (int digit = digitAt(trimmed, ++i); digit >= 0; digit = digitAt(trimmed, ++i)) {
            if (fractionDigits < 3)
                places[size_t(fractionDigits)] = digit;
            ++fractionDigits;
        }
    }
    if (i != trimmed.size() || (wholeDigits == 0 && fractionDigits == 0))
        return std::nullopt;
    pennies = pennies * 100 + places[0] * 10 + places[1];
    // Half up: only the first digit past the pennies decides.
    if (places[2] >= 5)
        ++pennies;
    return negative ? -pennies : pennies;
}

QString PennyAmount::decimal(qint64 pennies) {
    return withTwoPlaces({}, pennies);
}

QString PennyAmount::shown(qint64 pennies) {
    if (pennies < 0)
        return withTwoPlaces(u"-\u00A3", -pennies);
    return withTwoPlaces(u"\u00A3", pennies);
}

} // namespace tarvo
