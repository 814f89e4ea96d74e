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

/// One printer's ticket of a kept order.
struct HistoryTicket {
    bool automatic = true;
    QDateTime printedAt;
    QString station;           ///< the computer that printed it
    QString printer;           ///< the installation's printer; "Receipt" for a receipt of an earlier version
    std::optional<int> copies; ///< none for a receipt of an earlier version, which did not say
    /// The tickets of one print share it: 0 for the automatic ones, one number per reprint.
    qint64 batch = 0;

    friend bool operator==(const HistoryTicket &, const HistoryTicket &) = default;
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
    QList<HistoryReceipt> receipts; ///< one per automatic print and per reprint, as the day counts them
    QList<HistoryTicket> tickets;   ///< what each printer printed, in the order it printed

    [[nodiscard]] QString server() const { return order.url.value_or(QString()); }
    [[nodiscard]] std::optional<QString> lastStatus() const { return order.order_status; }
};

} // namespace tarvo
