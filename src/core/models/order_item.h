#pragma once

#include <QString>

namespace tarvo {

/// One line of an order's items.
struct OrderItem {
    QString name;
    qint64 qty = 0;
    double price = 0;

    /// "2 x" for a quantity of 1 or more, five blanks otherwise.
    [[nodiscard]] QString qtyStr() const;
    /// "£9.50" for a price above 0, empty otherwise.
    [[nodiscard]] QString priceStr() const;

    /// Cuts one item line: "[qty x ]name[ - price][~options]".
    [[nodiscard]] static OrderItem fromLine(QStringView piece);
};

} // namespace tarvo
