#pragma once

#include <optional>

#include <QList>
#include <QStringList>

#include "models/order_model.h"
#include "models/printer_definition.h"
#include "models/printer_ticket.h"

namespace tarvo {

/// Shares an order out among the installation's printers.
///
/// A customer receipt printer takes the whole order, and prints even an order without items, as
/// the one receipt printer always did. A kitchen printer takes the items its filter takes and
/// prints nothing for an order that has none of them. Throws what OrderModel::getOrderItems throws.
class TicketRouting {
public:
    /// The items of `order` that `printer` takes, in the order's own order.
    [[nodiscard]] static QList<OrderItem> itemsFor(const OrderModel &order, const PrinterDefinition &printer);
    /// The names of the kitchen printers of `printers` other than `printer` that take an item of
    /// `order`; empty for a customer receipt printer.
    [[nodiscard]] static QStringList alsoAt(const OrderModel &order, const PrinterDefinition &printer,
                                            const QList<PrinterDefinition> &printers);
    /// What `printer` prints of `order`; none when it prints nothing for it.
    [[nodiscard]] static std::optional<PrinterTicket> ticketFor(const OrderModel &order,
                                                                const PrinterDefinition &printer,
                                                                const QList<PrinterDefinition> &printers);
    /// The tickets of every printer that prints part of `order`, in the settings' order.
    [[nodiscard]] static QList<PrinterTicket> route(const OrderModel &order,
                                                    const QList<PrinterDefinition> &printers);
};

} // namespace tarvo
