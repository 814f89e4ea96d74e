#pragma once

#include <QString>
#include <QStringList>

#include "models/order_model.h"

namespace tarvo {

/// The one text of an order that searches look in, and how a typed search is cut into words.
///
/// Both are folded alike: lower case, accents dropped, blanks collapsed, so "JOSÉ" finds "Jose".
/// A telephone number stands twice, as sent and as its digits alone, so "07700 900" and "07700900"
/// both find it.
class HistorySearchText {
public:
    [[nodiscard]] static QString of(const OrderModel &order);
    /// The folded words of what the operator typed; none for blanks only.
    [[nodiscard]] static QStringList words(const QString &typed);
    [[nodiscard]] static QString fold(const QString &text);
};

} // namespace tarvo
