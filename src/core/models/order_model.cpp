/*
 * Reads an order from JSON, writes it back, and derives dates, address lines, items and the
 * delivery charge from its stored text on request. Reading and writing walk the same table of key
 * names and member pointers, so they cannot drift apart. Getters for needed fields go through
 * required, which throws when the text is absent; deliveryCharge works without it.
 */
#include "models/order_model.h"

#include <QList>
#include <QStringView>

#include "errors.h"
#include "models/decimal_text.h"
#include "system/date_time.h"

namespace tarvo {

// A server field left out of this table is neither read nor written, and the array size must grow
// with it.
const std::array<OrderModel::Key, 15> OrderModel::serverKeys = {{
    {"order_id", &OrderModel::order_id},
    {"customer_name", &OrderModel::customer_name},
    {"customer_tel", &OrderModel::customer_tel},
    {"items", &OrderModel::items},
    {"CNT", &OrderModel::CNT},
    {"order_status", &OrderModel::order_status},
    {"delivery_collection", &OrderModel::delivery_collection},
    {"delivery_value", &OrderModel::delivery_value},
    {"order_total", &OrderModel::order_total},
    {"payment_method", &OrderModel::payment_method},
    {"discount_value", &OrderModel::discount_value},
    {"order_time", &OrderModel::order_time},
    {"order_for_time", &OrderModel::order_for_time},
    {"order_note", &OrderModel::order_note},
    {"delAdd", &OrderModel::delAdd},
}};

OrderModel OrderModel::fromJson(const Json &element, const QString &url) {
    if (!element.is_object())
        throw TypeError(QStringLiteral("an order is not a JSON object"));
    OrderModel order;
    for (const Key &key : serverKeys) {
        const auto it = element.find(key.name);
        // A missing key and a null both leave the field absent, and toJson writes null for either.
        if (it == element.end() || it->is_null())
            continue;
        // One mistyped field refuses the whole order: a bare number as order_id throws, it is not
        // converted.
        if (!it->is_string())
            throw TypeError(
                QStringLiteral("order field \"%1\" is not a string").arg(QLatin1String(key.name)));
        order.*key.field = jsonString(*it);
    }
    // The URL comes from the caller; a "url" key within the element is not in the table and so is
    // ignored.
    order.url = url;
    return order;
}

Json OrderModel::toJson() const {
    Json object = Json::object();
    const auto put = [&object](const char *name, const std::optional<QString> &value) {
        object[name] = value ? jsonFromText(*value) : Json(nullptr);
    };
    for (const Key &key : serverKeys)
        put(key.name, this->*key.field);
    put("url", url);
    return object;
}

const QString &OrderModel::required(Field field, const char *key) const {
    const std::optional<QString> &value = this->*field;
    if (!value)
        throw TypeError(QStringLiteral("order has no \"%1\"").arg(QLatin1String(key)));
    // The reference points into this order, so it must not outlive the order or a change of the
    // field.
    return *value;
}

QDateTime OrderModel::orderDateTime() const {
    return parseDateTime(required(&OrderModel::order_time, "order_time")).toDateTime();
}

QString OrderModel::orderDate() const {
    return convertToFormattedDate(required(&OrderModel::order_time, "order_time"));
}

QString OrderModel::orderPlacedAt() const {
    return convertToFormattedTime(required(&OrderModel::order_time, "order_time"));
}

QString OrderModel::orderDueTime() const {
    return convertToFormattedTime(required(&OrderModel::order_for_time, "order_for_time"));
}

QStringList OrderModel::addressParts() const {
    // Empty parts are kept: "1 High St<br><br>York" gives three, the middle one empty.
    return required(&OrderModel::delAdd, "delAdd").split(QStringLiteral("<br>"));
}

QList<OrderItem> OrderModel::getOrderItems() const {
    const QString &text = required(&OrderModel::items, "items");
    QList<OrderItem> result;
    // The pieces are views into this order's text, and fromLine copies what it keeps. A trailing
    // "<br>" adds a last item with an empty name.
    for (const QStringView piece : QStringView(text).split(QStringLiteral("<br>")))
        result.append(OrderItem::fromLine(piece));
    return result;
}

QString OrderModel::deliveryCharge() const {
    // Older stations never read this field: a value they carried along must not stop a receipt now.
    if (!delivery_value || delivery_value->trimmed().isEmpty())
        return {};
    const std::optional<double> charge = DecimalText::parse(*delivery_value);
    if (!charge)
        return delivery_value->trimmed();
    // "2.5" gives "£2.50", and "0" gives an empty text.
    return *charge > 0 ? DecimalText::amount(*charge) : QString();
}

} // namespace tarvo
