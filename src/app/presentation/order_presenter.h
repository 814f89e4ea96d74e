#pragma once

#include <QDateTime>
#include <QStringList>

#include "models/order_model.h"
#include "models/order_status.h"
#include "presentation/new_time_effect_view.h"
#include "presentation/order_details_view.h"

namespace tarvo {

/// The texts the order screens show. Never throws: a field that is missing or unreadable shows as
/// an empty text, and the rest of the order still shows.
class OrderPresenter {
public:
    [[nodiscard]] static QString placedClock(const OrderModel &order);
    [[nodiscard]] static QString dueClock(const OrderModel &order);
    /// "Delivery £23.50 Card"; a total that is no number shows as sent.
    [[nodiscard]] static QString summaryLine(const OrderModel &order);
    /// "Zoë - 07700 900123"; beside a name in right-to-left script, each part keeps its own order
    /// (see BidiText::joined).
    [[nodiscard]] static QString customerLine(const OrderModel &order);
    /// What the order's status allows, read trimmed and in any case.
    [[nodiscard]] static OrderStatus::Stage stage(const OrderModel &order);
    /// The status word as an ended order's button shows it: trimmed, first letter in capitals.
    [[nodiscard]] static QString statusLabel(const OrderModel &order);
    /// The order's server named short: its host, and its port and path as well where another of
    /// the registered `servers` has the same host.
    [[nodiscard]] static QString serverLabel(const OrderModel &order, const QStringList &servers);
    /// "Printed at Kitchen, 12:03" for an order another station of the shop printed, as far as this
    /// station has seen; empty otherwise.
    [[nodiscard]] static QString printedElsewhere(const OrderModel &order);
    /// What "Choose new time" with a span of `seconds` from `now` does to the order: {text: "ready at
    /// 1:43 PM, was 2:04 PM", earlier: false}; a time before the due one says "earlier than 2:04 PM".
    [[nodiscard]] static NewTimeEffectView newTimeEffect(const OrderModel &order, const QDateTime &now,
                                                         int seconds);
    /// Everything the details panel shows; `servers` are the registered ones.
    [[nodiscard]] static OrderDetailsView details(const OrderModel &order, const QStringList &servers = {});

    /// The number as money: 12.5 -> £12.50, 20 -> £20.00.
    [[nodiscard]] static QString amount(double value);
    /// The text read as a decimal number, blanks around it allowed; nullopt when it is none.
    [[nodiscard]] static std::optional<double> number(const std::optional<QString> &text);
};

} // namespace tarvo
