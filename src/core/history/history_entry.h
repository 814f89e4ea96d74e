#pragma once

#include <optional>

#include <QDateTime>
#include <QList>
#include <QString>

#include "models/order_model.h"

namespace tarvo {

/// One receipt of a kept order.
struct HistoryReceipt {
    bool automatic = true; ///< printed because the order was new; false for the operator's "Print"
    QDateTime printedAt;
    QString station; ///< the computer that printed it

    friend bool operator==(const HistoryReceipt &, const HistoryReceipt &) = default;
};

/// One order as the history keeps it: its fields as its server last sent them, `url` holding the
/// server's canonical URL.
struct HistoryEntry {
    OrderModel order;
    QDateTime firstSeen;
    QDateTime lastSeen;
    /// Where the order stands in time and its day: the local time of `order_time`, or when it
    /// was first seen for a time that cannot be read.
    QDateTime placedAt;
    QList<HistoryReceipt> receipts;

    [[nodiscard]] QString server() const { return order.url.value_or(QString()); }
    [[nodiscard]] std::optional<QString> lastStatus() const { return order.order_status; }
};

} // namespace tarvo
