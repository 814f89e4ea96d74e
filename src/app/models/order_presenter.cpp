/*
 * Turns an order's optional fields into the texts a view shows. Missing fields become empty
 * strings, and times pass through a helper that also absorbs a failed conversion, so one bad field
 * does not cost the rest of the order. details gathers the single lines into one map and takes
 * money from text through number to amount.
 */
#include "models/order_presenter.h"

#include <QVariantList>

#include "errors.h"
#include "models/decimal_text.h"
#include "receipt/date_time.h"

namespace tarvo {
namespace {

QString text(const std::optional<QString> &field) {
    return field.value_or(QString());
}

// A missing field and one the format function rejects with a TarvoError both give a null string;
// other exceptions pass through.
template <typename Format> QString formatted(const std::optional<QString> &field, Format format) {
    if (!field)
        return {};
    try {
        return format(*field);
    } catch (const TarvoError &) {
        return {};
    }
}

// Quantity and name share the left column: "2" and "Tea" give "2 Tea". An order without items
// gives an empty list.
QVariantList itemRows(const OrderModel &order) {
    QVariantList rows;
    if (!order.items)
        return rows;
    for (const OrderItem &item : order.getOrderItems())
        rows.append(QVariantMap{{QStringLiteral("left"), item.qtyStr() + QLatin1Char(' ') + item.name},
                                {QStringLiteral("price"), item.priceStr()}});
    return rows;
}

} // namespace

QString OrderPresenter::placedClock(const OrderModel &order) {
    return formatted(order.order_time, convertToFormattedTime);
}

QString OrderPresenter::dueClock(const OrderModel &order) {
    return formatted(order.order_for_time, convertToFormattedTime);
}

// The total is shown as the text it arrived as, not parsed as in details. Separators stay when
// fields are missing, so a total of 12.50 alone gives " £12.50 ".
QString OrderPresenter::summaryLine(const OrderModel &order) {
    return text(order.delivery_collection) + QStringLiteral(" £") + text(order.order_total) +
           QLatin1Char(' ') + text(order.payment_method);
}

QString OrderPresenter::customerLine(const OrderModel &order) {
    return text(order.customer_name) + QStringLiteral(" - ") + text(order.customer_tel);
}

QVariantMap OrderPresenter::details(const OrderModel &order) {
    // A total that yields no number leaves its text empty rather than showing zero; a discount is
    // also left empty when it is zero or negative.
    const std::optional<double> discount = number(order.discount_value);
    const std::optional<double> total = number(order.order_total);
    // Blanks and case do not matter, so " Cash " counts as cash. A missing method does not, and
    // gets the "Total Paid :" label.
    const bool cash = text(order.payment_method).trimmed().toLower() == QLatin1String("cash");
    return {
        {QStringLiteral("orderId"), text(order.order_id)},
        {QStringLiteral("dateLine"), formatted(order.order_time, convertToFormattedDate) +
                                         QStringLiteral(", ") + text(order.delivery_collection)},
        {QStringLiteral("placedLine"), QStringLiteral("Placed: ") + placedClock(order)},
        {QStringLiteral("dueLine"), QStringLiteral("Due: ") + dueClock(order)},
        {QStringLiteral("customerLine"), customerLine(order)},
        {QStringLiteral("addressLines"), order.delAdd ? order.addressParts() : QStringList()},
        {QStringLiteral("note"), text(order.order_note)},
        {QStringLiteral("items"), itemRows(order)},
        {QStringLiteral("deliveryCollection"), text(order.delivery_collection)},
        {QStringLiteral("discount"), discount && *discount > 0 ? amount(*discount) : QString()},
        {QStringLiteral("totalLabel"),
         cash ? QStringLiteral("Total to pay :") : QStringLiteral("Total Paid :")},
        {QStringLiteral("total"), total ? amount(*total) : QString()},
    };
}

QString OrderPresenter::amount(double value) {
    return DecimalText::amount(value);
}

// A missing field never reaches the parser, so callers handle "no field" and "no number" alike.
std::optional<double> OrderPresenter::number(const std::optional<QString> &text) {
    return text ? DecimalText::parse(*text) : std::nullopt;
}

} // namespace tarvo
