/*
 * Adds up one day in two passes over the entries: the first collects the server URLs that the
 * short labels depend on, the second counts and sums. An order whose total cannot be read still
 * counts as an order, in the day and in its groups, but adds no money. The groups are gathered in
 * maps keyed by name, which is what puts the resulting lists in order.
 */
#include "history/day_totals.h"

#include <algorithm>
#include <map>
#include <optional>

#include "models/order_key.h"
#include "models/order_status.h"
#include "models/penny_amount.h"
#include "models/server_label.h"

namespace tarvo {
namespace {

using Groups = std::map<QString, DayTotals::Group>;

// Spellings that differ in case or blanks fall into one group: " Credit  Card " becomes "credit
// card". Absent and blank texts share "(none)".
QString nameOf(const std::optional<QString> &text) {
    const QString name = text.value_or(QString()).simplified().toLower();
    return name.isEmpty() ? QStringLiteral("(none)") : name;
}

// An absent amount adds 0 but still counts the order, so the counts of each grouping add up to the
// day's orders.
void add(Groups &groups, const QString &name, const std::optional<qint64> &pennies) {
    DayTotals::Group &group = groups[name];
    group.name = name;
    ++group.orders;
    group.pennies += pennies.value_or(0);
}

QList<DayTotals::Group> sorted(const Groups &groups) {
    QList<DayTotals::Group> list;
    for (const auto &[name, group] : groups)
        list.append(group);
    return list;
}

QString orderName(const HistoryEntry &entry, const QStringList &servers) {
    return entry.order.order_id.value_or(QString()) + QStringLiteral(" \u00B7 ") +
           ServerLabel::of(entry.server(), servers);
}

// An amount that may be absent or blank (then 0); anything else that is no number is listed.
qint64 optionalAmount(const HistoryEntry &entry, const QStringList &servers,
                      const std::optional<QString> &text, const char *field,
                      QList<DayTotals::Unreadable> &unreadable) {
    if (!text || text->trimmed().isEmpty())
        return 0;
    if (const std::optional<qint64> pennies = PennyAmount::parse(*text))
        return *pennies;
    unreadable.append({orderName(entry, servers), QLatin1String(field), *text});
    return 0;
}

} // namespace

DayTotals DayTotals::of(QDate day, const QList<HistoryEntry> &entries) {
    DayTotals totals;
    totals.day = day;
    Groups payments;
    Groups fulfilments;
    Groups servers;
    // Servers are named short, by host alone unless two of the day's share one.
    QStringList urls;
    // All URLs have to be known before the first label is made, or one server could get two
    // different names in the same totals.
    for (const HistoryEntry &entry : entries) {
        if (!urls.contains(entry.server()))
            urls.append(entry.server());
    }
    for (const HistoryEntry &entry : entries) {
        if (entry.placedAt.date() != day)
            continue;
        const OrderModel &order = entry.order;
        // Stands before the check for ended orders, so that their receipts are counted too.
        for (const HistoryReceipt &receipt : entry.receipts)
            ++(receipt.automatic ? totals.receipts : totals.reprints);
        if (OrderStatus::isEnded(order.order_status)) {
            ++totals.ended;
            continue;
        }
        ++totals.orders;
        const std::optional<qint64> total = PennyAmount::parse(order.order_total.value_or(QString()));
        if (total) {
            totals.total += *total;
            // " Cash " counts as cash as well. Each readable total goes to exactly one side, so
            // paid and toPay add up to total.
            const bool cash =
                order.payment_method.value_or(QString()).trimmed().toLower() == QLatin1String("cash");
            (cash ? totals.toPay : totals.paid) += *total;
        } else {
            totals.unreadable.append({orderName(entry, urls), QStringLiteral("order_total"),
                                      order.order_total.value_or(QString())});
        }
        add(payments, nameOf(order.payment_method), total);
        add(fulfilments, nameOf(order.delivery_collection), total);
        add(servers, ServerLabel::of(entry.server(), urls), total);
        // A discount or a charge of 0 or less is none, as the receipt shows it.
        totals.discounts += std::max<qint64>(
            0, optionalAmount(entry, urls, order.discount_value, "discount_value", totals.unreadable));
        totals.deliveryCharges += std::max<qint64>(
            0, optionalAmount(entry, urls, order.delivery_value, "delivery_value", totals.unreadable));
    }
    totals.byPayment = sorted(payments);
    totals.byFulfilment = sorted(fulfilments);
    totals.byServer = sorted(servers);
    return totals;
}

} // namespace tarvo
