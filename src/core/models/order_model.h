#pragma once

#include <array>
#include <optional>

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include "models/order_item.h"
#include "system/json.h"

namespace tarvo {

/// One order as its server sent it: every field is the server's text, absent when it sent none.
///
/// Numbers, times and items are derived from the text only when asked for. The getters that need a
/// field throw TypeError when it is absent, and FormatError when a time is not a date-time.
struct OrderModel {
    using Field = std::optional<QString> OrderModel::*;

    std::optional<QString> order_id;
    std::optional<QString> customer_name;
    std::optional<QString> customer_tel;
    std::optional<QString> items;
    std::optional<QString> CNT;
    std::optional<QString> order_status;
    std::optional<QString> delivery_collection;
    std::optional<QString> delivery_value;
    std::optional<QString> order_total;
    std::optional<QString> payment_method;
    std::optional<QString> discount_value;
    std::optional<QString> order_time;
    std::optional<QString> order_for_time;
    std::optional<QString> order_note;
    std::optional<QString> delAdd;
    std::optional<QString> url; ///< base URL of the server that sent the order; not the server's own key

    /// The fifteen keys the server sends, in reading and writing order, with their fields.
    struct Key {
        const char *name;
        Field field;
    };
    static const std::array<Key, 15> serverKeys;

    /// Reads one element of a server's order list. Throws TypeError for a value that is neither a
    /// string nor null, or an element that is not an object.
    [[nodiscard]] static OrderModel fromJson(const Json &element, const QString &url);
    /// The sixteen keys, `url` last, each a string or null.
    [[nodiscard]] Json toJson() const;

    [[nodiscard]] QDateTime orderDateTime() const;
    [[nodiscard]] QString orderDate() const;
    [[nodiscard]] QString orderPlacedAt() const;
    [[nodiscard]] QString orderDueTime() const;
    [[nodiscard]] QStringList addressParts() const;
    [[nodiscard]] QList<OrderItem> getOrderItems() const;
    /// The delivery charge as the receipt and the screens show it beside "Delivery charge:": an
    /// amount such as "£2.5" (like the other summary amounts) for a number above 0, the server's text
    /// as sent when it is no number, so nothing it sent is hidden; empty when there is none to show
    /// (absent, blank, or a number of 0 or less). Never throws.
    [[nodiscard]] QString deliveryCharge() const;

    /// The field's text; throws TypeError naming the key when it is absent.
    [[nodiscard]] const QString &required(Field field, const char *key) const;

    friend bool operator==(const OrderModel &, const OrderModel &) = default;
};

} // namespace tarvo
