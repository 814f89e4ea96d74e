#pragma once

#include <QStringList>

#include "models/order_model.h"

namespace tarvo::bench {

constexpr int itemCount = 40;

/// What a receipt bench lays out: a delivery of 40 items with a note and a two-line address.
/// With `extras`, every third item has options and the order a delivery charge.
inline OrderModel fortyItemOrder(bool extras = true) {
    QStringList items;
    for (int n = 1; n <= itemCount; ++n)
        items << QStringLiteral("%1x Chicken Burger No. %2 - %3.50%4")
                     .arg(n % 3 + 1)
                     .arg(n)
                     .arg(n % 9 + 1)
                     .arg(extras && n % 3 == 0 ? QStringLiteral("~no onions, extra hot~large") : QString());
    OrderModel order;
    order.order_id = QStringLiteral("4040");
    order.customer_name = QStringLiteral("Ann Lee");
    order.customer_tel = QStringLiteral("07700 900123");
    order.items = items.join(QStringLiteral("<br>"));
    order.delivery_collection = QStringLiteral("Delivery");
    order.order_total = QStringLiteral("182.50");
    order.payment_method = QStringLiteral("cash");
    order.discount_value = QStringLiteral("2.00");
    if (extras)
        order.delivery_value = QStringLiteral("2.50");
    order.order_time = QStringLiteral("2024-03-01 14:05:00");
    order.order_for_time = QStringLiteral("2024-03-01 14:45:00");
    order.order_note = QStringLiteral("Ring the bell – it’s the blue door");
    order.delAdd = QStringLiteral("10 High St<br>AB1 2CD");
    return order;
}

} // namespace tarvo::bench
