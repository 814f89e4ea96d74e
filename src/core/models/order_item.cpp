/*
 * Cuts an item line into its parts and formats quantity and price for display. fromLine takes the
 * options off at the first tilde, then looks for a quantity and a price, and lets whichever of
 * them came out above zero decide where the name lies. A number that cannot be read counts as 0
 * and not as an error, so odd lines still give an item.
 */
#include "models/order_item.h"

#include "models/decimal_text.h"

#include <optional>

namespace tarvo {
namespace {

std::optional<qint64> parseInteger(QStringView text) {
    const QStringView trimmed = text.trimmed();
    qsizetype i = 0;
    if (i < trimmed.size() && (trimmed[i] == QLatin1Char('+') || trimmed[i] == QLatin1Char('-')))
        ++i;
    if (i == trimmed.size())
        return std::nullopt;
    for (; i < trimmed.size(); ++i) {
        if (trimmed[i] < QLatin1Char('0') || trimmed[i] > QLatin1Char('9'))
            return std::nullopt;
    }
    // Digits alone can still overflow 64 bits; toLongLong then clears ok and the text counts as no
    // number.
    bool ok = false;
    const qint64 value = trimmed.toLongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

} // namespace

QString OrderItem::qtyStr() const {
    return qty >= 1 ? QString::number(qty) + QStringLiteral(" x") : QStringLiteral("     ");
}

QString OrderItem::priceStr() const {
    return price > 0 ? DecimalText::amount(price) : QString();
}

OrderItem OrderItem::fromLine(QStringView piece) {
    const qsizetype tilde = piece.indexOf(QLatin1Char('~'));
    const QStringView line = tilde < 0 ? piece : piece.left(tilde);

    OrderItem item;
    if (tilde >= 0) {
        for (const QStringView option : piece.mid(tilde + 1).split(QLatin1Char('~'))) {
            if (!option.trimmed().isEmpty())
                item.options.append(option.trimmed().toString());
        }
    }
    // The mark may also sit inside a name: in "Box set" the text before it is "Bo", which is no
    // integer, so the quantity stays 0.
    const qsizetype times = line.indexOf(QLatin1String("x "));
    if (times >= 0)
        item.qty = parseInteger(line.left(times)).value_or(0);
    // The last hyphen is taken because names hold hyphens too: "Coca-Cola - 1.20" gives 1.20,
    // while "7-Up" gives no number and keeps price 0.
    const qsizetype dash = line.lastIndexOf(QLatin1Char('-'));
    if (dash >= 0)
        item.price = DecimalText::parse(line.mid(dash + 1)).value_or(0);

    if (item.qty > 0 && item.price == 0) {
        item.name = line.mid(times + 1).toString();
    } else if (item.qty > 0 && item.price > 0) {
        // The name ends at the " - " before the price; a line like "2x Pizza-9.50" has none after
        // the quantity, and then the name ends at the price's own hyphen.
        qsizetype end = line.indexOf(QLatin1String(" - "), times + 1);
        if (end < 0)
            end = dash;
        // In "2x Pizza - 9.50" times is 1 and end is 8, so six characters from index 2 are taken:
        // the name with the blank before it.
        item.name = line.mid(times + 1, end - (times + 1)).toString();
    } else if (item.qty == 0 && item.price > 0) {
        item.name = line.left(dash).trimmed().toString();
    } else {
        item.name = line.toString();
    }
    return item;
}

} // namespace tarvo
