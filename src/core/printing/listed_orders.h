#pragma once

#include <QList>
#include <QStringList>

#include "models/order_key.h"
#include "models/order_model.h"

namespace tarvo {

/// What the order servers list now, as the print journal's archive pass needs it: a line of an
/// order still listed stays, and so does every line of a server not heard from yet, whose orders
/// may well still be listed there.
struct ListedOrders {
    /// Every order of each server's last answer.
    QList<OrderKey> orders;
    /// The base URLs of registered servers that have not answered since the station started.
    QStringList unheardServers;

    /// `orders` as all that the servers list.
    [[nodiscard]] static ListedOrders of(const QList<OrderModel> &orders) {
        ListedOrders listed;
        for (const OrderModel &order : orders)
            listed.orders.append(OrderKey::of(order));
        return listed;
    }
};

} // namespace tarvo
