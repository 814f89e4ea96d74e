#pragma once

#include <QString>
#include <QStringList>

namespace tarvo {

/// One line of an order's items.
struct OrderItem {
    QString name;
    qint64 qty = 0;
    double price = 0;
    /// What the customer chose for the item ("no onions, extra hot", "large"), in the order sent:
    /// the texts after the line's "~" marks, trimmed, empty ones left out.
    QStringList options = {};

    /// "2 x" for a quantity of 1 or more, five blanks otherwise.
    [[nodiscard]] QString qtyStr() const;
    /// "£9.50" for a price above 0, empty otherwise.
    [[nodiscard]] QString priceStr() const;

    /// Cuts one item line: "[qty x ]name[ - price][~option[~option...]]". A comma belongs to the
    /// option it stands in.
    [[nodiscard]] static OrderItem fromLine(QStringView piece);
};

} // namespace tarvo
