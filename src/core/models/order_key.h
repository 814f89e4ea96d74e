#pragma once

#include <optional>

#include <QString>

#include "models/order_model.h"

namespace tarvo {

/// What names one order everywhere on the station: its server's canonical URL and its id at that
/// server.
///
/// Two servers may number their orders alike, so an id alone names no order. An empty id counts as
/// no id at all.
struct OrderKey {
    QString baseUrl;
    std::optional<QString> orderId;

    [[nodiscard]] static OrderKey of(const OrderModel &order);
    /// The order's id, or nullopt when it is absent or empty.
    [[nodiscard]] static std::optional<QString> idOf(const OrderModel &order);

    /// The key as one text for the views: a compact JSON array, so that no two keys read alike.
    [[nodiscard]] QString text() const;
    /// The key a view handed back; nullopt for a text that no key gives.
    [[nodiscard]] static std::optional<OrderKey> fromText(const QString &text);

    [[nodiscard]] bool names(const OrderModel &order) const { return *this == of(order); }

    friend bool operator==(const OrderKey &, const OrderKey &) = default;
};

} // namespace tarvo
