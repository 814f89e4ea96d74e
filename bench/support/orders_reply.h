#pragma once

#include <string>

#include <QByteArray>

#include "system/json.h"

namespace tarvo::bench {

/// One order of an orders reply as a server sends it; `n` makes its id, name, time and status.
inline Json sampleOrder(int n) {
    Json order = Json::object();
    order["order_id"] = std::to_string(100000 + n);
    order["customer_name"] = "Zoë Example " + std::to_string(n);
    order["customer_tel"] = "07700 900" + std::to_string(100 + n % 900);
    order["items"] = "2x Margherita - 9.50<br>1x Cola~no ice<br>Chips - 2.50<br>3 x Tea - 1.20~no sugar";
    order["CNT"] = "4";
    order["order_status"] = n % 7 == 0 ? "processing" : "accepted";
    order["delivery_collection"] = n % 2 ? "Delivery" : "Collection";
    order["delivery_value"] = "2.00";
    order["order_total"] = "23.50";
    order["payment_method"] = n % 3 ? "card" : "cash";
    order["discount_value"] = "0.00";
    order["order_time"] = "2024-03-01 1" + std::to_string(n % 10) + ":" + std::to_string(10 + n % 50) + ":00";
    order["order_for_time"] = "2024-03-01 19:30:00";
    order["order_note"] = "Ring the bell twice, please";
    order["delAdd"] = "10 High St<br>Flat 2<br>AB1 2CD";
    return order;
}

/// An orders reply of `count` orders numbered from `first`, ascending, or descending from it.
inline QByteArray ordersReply(int count, int first = 0, bool descending = false) {
    Json orders = Json::array();
    for (int i = 0; i < count; ++i)
        orders.push_back(sampleOrder(descending ? first - i : first + i));
    return QByteArray::fromStdString(orders.dump());
}

} // namespace tarvo::bench
