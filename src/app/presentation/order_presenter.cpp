/*
 * Turns an order's optional text fields into the strings that the order card and the details panel
 * show. The small helpers above the class functions replace missing fields with empty texts and
 * drop values that the date conversions reject, so the public functions can simply join their
 * results. details() fills one view by calling the other functions, which keeps its clocks,
 * customer line and server label the same as those obtained singly. No state is held here; the one
 * outside source is the shared shop register, asked whether another station has printed the order.
 */
#include "presentation/order_presenter.h"

#include "errors.h"
#include "models/bidi_text.h"
#include "models/decimal_text.h"
#include "models/order_key.h"
#include "models/server_label.h"
#include "printing/print_failure.h"
#include "shop/shop_register.h"
#include "system/date_time.h"

namespace tarvo {
namespace {

QString text(const std::optional<QString> &field) {
    return field.value_or(QString());
}

// Runs `format` only on a field that is present. Only a TarvoError counts as an unreadable value
// and gives an empty text; any other exception passes through to the caller.
template <typename Format> QString formatted(const std::optional<QString> &field, Format format) {
    if (!field)
        return {};
    try {
        return format(*field);
    } catch (const TarvoError &) {
        return {};
    }
}

// What the customer chose for one item line: the text after its first "~", cut at each further
// "~" and at each comma. Stands in until the order item reads its own options, and must then give
// way to that reading so the screen and the receipt cannot differ.
QStringList optionsOf(QStringView line) {
    // Everything before the first "~" is the item itself, so a line without one has no options.
    // "Pizza~Large, Thin~Olives" gives "Large", "Thin" and "Olives".
    const qsizetype tilde = line.indexOf(QLatin1Char('~'));
    if (tilde < 0)
        return {};
    QStringList options;
    const QStringView chosen = line.mid(tilde + 1);
    qsizetype start = 0;
    // The loop runs one step past the last character so that the end of the text closes the final
    // option just as a separator would. The size check must come first, since there is no
    // character to read at that position.
    for (qsizetype at = 0; at <= chosen.size(); ++at) {
        if (at < chosen.size() && chosen[at] != QLatin1Char('~') && chosen[at] != QLatin1Char(','))
            continue;
        // Blank pieces, as between the separators in "~Large,,Thin", are dropped.
        const QStringView option = chosen.mid(start, at - start).trimmed();
        if (!option.isEmpty())
            options.append(option.toString());
        start = at + 1;
    }
    return options;
}

QList<OrderItemView> itemRows(const OrderModel &order) {
    QList<OrderItemView> rows;
    if (!order.items)
        return rows;
    // Items and lines are paired by index, so both must keep the order of the stored text. The
    // lines are views into `order.items` and stay valid only while the order does. Where there are
    // fewer lines than items, value() gives an empty view and the item shows no options.
    const QList<OrderItem> items = order.getOrderItems();
    // getOrderItems gives one item for each piece, in order.
    const QList<QStringView> lines = QStringView(*order.items).split(QStringLiteral("<br>"));
    for (qsizetype i = 0; i < items.size(); ++i) {
        const OrderItem &item = items.at(i);
        rows.append(
            {item.qtyStr() + QLatin1Char(' ') + item.name, item.priceStr(), optionsOf(lines.value(i))});
    }
    return rows;
}

} // namespace

QString OrderPresenter::placedClock(const OrderModel &order) {
    return formatted(order.order_time, convertToFormattedTime);
}

QString OrderPresenter::dueClock(const OrderModel &order) {
    return formatted(order.order_for_time, convertToFormattedTime);
}

QString OrderPresenter::summaryLine(const OrderModel &order) {
    const std::optional<double> total = number(order.order_total);
    // A readable total is shown as money, so "23.5" becomes "£23.50". An unreadable one keeps its
    // own text behind the pound sign: "TBC" shows as "£TBC".
    const QString shownTotal = total ? amount(*total) : QStringLiteral("£") + text(order.order_total);
    return text(order.delivery_collection) + QLatin1Char(' ') + shownTotal + QLatin1Char(' ') +
           text(order.payment_method);
}

QString OrderPresenter::customerLine(const OrderModel &order) {
    return BidiText::joined({text(order.customer_name), text(order.customer_tel)}, QStringLiteral(" - "));
}

OrderStatus::Stage OrderPresenter::stage(const OrderModel &order) {
    return OrderStatus::of(order.order_status);
}

QString OrderPresenter::statusLabel(const OrderModel &order) {
    // Lowering the whole word first makes " ACCEPTED " come out as "Accepted". A missing or blank
    // status stays empty and has no first letter to raise.
    QString word = text(order.order_status).trimmed().toLower();
    if (!word.isEmpty())
        word[0] = word.at(0).toUpper();
    return word;
}

QString OrderPresenter::serverLabel(const OrderModel &order, const QStringList &servers) {
    return ServerLabel::of(text(order.url), servers);
}

NewTimeEffectView OrderPresenter::newTimeEffect(const OrderModel &order, const QDateTime &now, int seconds) {
    const QDateTime set = now.addSecs(seconds);
    // The new time is first written as a due time text, so it goes through the same clock
    // conversion as the order's own due time and both read alike.
    QString text = QStringLiteral("ready at ") + convertToFormattedTime(formatLocalDueTime(set));
    std::optional<QDateTime> due;
    try {
        if (order.order_for_time)
            due = parseDateTime(*order.order_for_time).toDateTime();
    } catch (const TarvoError &) {
        // No due time to compare with: only the new one is told.
    }
    // Strictly before: a new time equal to the due one reads "was". With now at 1:20 PM, 1800
    // seconds and an order due at 2:04 PM, the new time is 1:50 PM and the text says "earlier
    // than".
    const bool earlier = due && set < *due;
    if (due)
        text += (earlier ? QStringLiteral(", earlier than ") : QStringLiteral(", was ")) + dueClock(order);
    return {text, earlier};
}

OrderDetailsView OrderPresenter::details(const OrderModel &order, const QStringList &servers) {
    const std::optional<double> discount = number(order.discount_value);
    const std::optional<double> deliveryCharge = number(order.delivery_value);
    const std::optional<double> total = number(order.order_total);
    // Decides the total's label: "CASH " still counts as cash, while any other method, or none, is
    // labelled as paid.
    const bool cash = text(order.payment_method).trimmed().toLower() == QLatin1String("cash");
    OrderDetailsView view;
    view.orderId = text(order.order_id);
    view.orderKey = OrderKey::of(order).text();
    view.serverLabel = serverLabel(order, servers);
    view.stage = static_cast<int>(stage(order));
    view.status = text(order.order_status);
    view.dateLine = formatted(order.order_time, convertToFormattedDate) + QStringLiteral(", ") +
                    text(order.delivery_collection);
    view.placedLine = QStringLiteral("Placed: ") + placedClock(order);
    view.dueLine = QStringLiteral("Due: ") + dueClock(order);
    view.customerLine = customerLine(order);
    view.addressLines = order.delAdd ? order.addressParts() : QStringList();
    view.note = text(order.order_note);
    view.items = itemRows(order);
    view.deliveryCollection = text(order.delivery_collection);
    // A charge that is missing, unreadable, zero or negative leaves the text empty; the discount
    // follows the same rule.
    view.deliveryCharge = deliveryCharge && *deliveryCharge > 0 ? amount(*deliveryCharge) : QString();
    view.discount = discount && *discount > 0 ? amount(*discount) : QString();
    view.totalLabel = cash ? QStringLiteral("Total to pay :") : QStringLiteral("Total Paid :");
    // Unlike the summary line, an unreadable total is left empty here.
    view.total = total ? amount(*total) : QString();
    view.printedElsewhere = printedElsewhere(order);
    view.printNote = PrintFailure::note(order);
    return view;
}

QString OrderPresenter::printedElsewhere(const OrderModel &order) {
    const std::shared_ptr<ShopRegister> shop = ShopRegister::shared();
    // Without a shared register the order counts as not printed elsewhere.
    const std::optional<ShopRegister::PrintedAt> printed =
        shop ? shop->printedElsewhere(OrderKey::of(order)) : std::nullopt;
    if (!printed)
        return {};
    // Both values go into one arg() call, so a "%2" inside a station's name is not taken for a
    // placeholder.
    return QStringLiteral("Printed at %1, %2")
        .arg(printed->station, printed->at.toLocalTime().toString(QStringLiteral("HH:mm")));
}

QString OrderPresenter::amount(double value) {
    return DecimalText::amount(value);
}

std::optional<double> OrderPresenter::number(const std::optional<QString> &text) {
    return text ? DecimalText::parse(*text) : std::nullopt;
}

} // namespace tarvo
