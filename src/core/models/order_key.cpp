/*
 * Builds the key that names an order from its server URL and id, and carries it through text and
 * back. An absent id and an empty one are made the same on both paths, so a key read back compares
 * equal to one built from the order.
 */
#include "models/order_key.h"

#include "errors.h"
#include "models/server_url.h"
#include "system/json.h"

namespace tarvo {

std::optional<QString> OrderKey::idOf(const OrderModel &order) {
    if (!order.order_id || order.order_id->isEmpty())
        return std::nullopt;
    return order.order_id;
}

OrderKey OrderKey::of(const OrderModel &order) {
    // However the register spells the server, its orders keep their keys.
    const QString url = order.url.value_or(QString());
    const QString canonical = ServerUrl::canonical(url);
    // When the canonical form comes back empty, the URL is kept as it stands, so orders with
    // different URLs still get different keys.
    return OrderKey{canonical.isEmpty() ? url : canonical, idOf(order)};
}

QString OrderKey::text() const {
    Json key = Json::array();
    key.push_back(jsonFromText(baseUrl));
    key.push_back(orderId ? jsonFromText(*orderId) : Json());
    return dumpJson(key);
}

std::optional<OrderKey> OrderKey::fromText(const QString &text) {
    Json key;
    try {
        key = parseJson(text.toUtf8());
    } catch (const FormatError &) {
        return std::nullopt;
    }
    if (!key.is_array() || key.size() != 2 || !key[0].is_string() ||
        !(key[1].is_string() || key[1].is_null()))
        return std::nullopt;
    OrderKey parsed{jsonString(key[0]), std::nullopt};
    // An empty id in the text becomes nullopt, as in idOf.
    if (key[1].is_string() && !key[1].get_ref<const Json::string_t &>().empty())
        parsed.orderId = jsonString(key[1]);
    return parsed;
}

} // namespace tarvo
