#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include "history/history_entry.h"

namespace tarvo {

/// The figures of one day of orders, every amount in whole pennies.
///
/// A day is the local date an order was placed. Ended orders (cancelled, refunded...) are counted
/// apart and left out of every other figure. A total that is no plain decimal number ("1,200.00",
/// garbage, empty) is left out of the sums and listed as unreadable; so is such a discount or
/// delivery charge. "cash" is paid at the counter; every other payment method was paid online.
struct DayTotals {
    struct Group {
        QString name;
        int orders = 0;
        qint64 pennies = 0;

        friend bool operator==(const Group &, const Group &) = default;
    };
    struct Unreadable {
        QString order; ///< "1010 · orders.example"
        QString field; ///< the JSON key
        QString text;  ///< as sent

        friend bool operator==(const Unreadable &, const Unreadable &) = default;
    };

    QDate day;
    int orders = 0; ///< orders that are not ended, with a readable total or not
    qint64 total = 0;
    qint64 paid = 0;           ///< paid online: every method but cash
    qint64 toPay = 0;          ///< cash, to be paid at the counter
    QList<Group> byPayment;    ///< by payment method, lower case; sorted by name
    QList<Group> byFulfilment; ///< delivery or collection, lower case; sorted by name
    QList<Group> byServer;     ///< by the server's short name (ServerLabel); sorted by name
    qint64 discounts = 0;
    qint64 deliveryCharges = 0;
    int receipts = 0; ///< printed automatically, ended orders' included
    int reprints = 0; ///< printed again by the operator
    int ended = 0;
    QList<Unreadable> unreadable;

    /// The totals of the entries placed on `day`; other entries are ignored. Unreadable amounts
    /// are listed in the entries' order.
    [[nodiscard]] static DayTotals of(QDate day, const QList<HistoryEntry> &entries);
};

} // namespace tarvo
