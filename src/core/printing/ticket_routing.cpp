/*
 * Decides which printers print an order and which of its items each one gets. The public methods
 * read the items from the order and pass them to file-local helpers that work on a plain list. For
 * a whole order, route asks ticketFor about each printer in turn and keeps the tickets that come
 * back. No state is kept between calls.
 */
#include "printing/ticket_routing.h"

namespace tarvo {
namespace {

bool isKitchen(const PrinterDefinition &printer) {
    return printer.kind == PrinterDefinition::Kind::Kitchen;
}

QList<OrderItem> taken(const QList<OrderItem> &items, const PrinterDefinition &printer) {
    if (!isKitchen(printer))
        return items;
    QList<OrderItem> result;
    for (const OrderItem &item : items) {
        if (printer.items.takes(item.name))
            result.append(item);
    }
    return result;
}

// Looks at the whole order, not at the items the two printers share: if A takes only the soup and
// B only the pizza, an order with both still names B on A's ticket.
QStringList othersTaking(const QList<OrderItem> &items, const PrinterDefinition &printer,
                         const QList<PrinterDefinition> &printers) {
    QStringList names;
    if (!isKitchen(printer))
        return names;
    for (const PrinterDefinition &other : printers) {
        // Printers are told apart by name alone, so two entries with the same name never list each
        // other.
        if (isKitchen(other) && other.name != printer.name && !taken(items, other).isEmpty())
            names.append(other.name);
    }
    return names;
}

} // namespace

QList<OrderItem> TicketRouting::itemsFor(const OrderModel &order, const PrinterDefinition &printer) {
    return taken(order.getOrderItems(), printer);
}

QStringList TicketRouting::alsoAt(const OrderModel &order, const PrinterDefinition &printer,
                                  const QList<PrinterDefinition> &printers) {
    return othersTaking(order.getOrderItems(), printer, printers);
}

std::optional<PrinterTicket> TicketRouting::ticketFor(const OrderModel &order,
                                                      const PrinterDefinition &printer,
                                                      const QList<PrinterDefinition> &printers) {
    // The items are cut once: each call of getOrderItems parses the order's text again.
    const QList<OrderItem> items = order.getOrderItems();
    PrinterTicket ticket{printer, taken(items, printer), othersTaking(items, printer, printers)};
    if (isKitchen(printer) && ticket.items.isEmpty())
        return std::nullopt;
    return ticket;
}

QList<PrinterTicket> TicketRouting::route(const OrderModel &order, const QList<PrinterDefinition> &printers) {
    QList<PrinterTicket> tickets;
    for (const PrinterDefinition &printer : printers) {
        // Each pass reads the order's items afresh inside ticketFor.
        if (std::optional<PrinterTicket> ticket = ticketFor(order, printer, printers))
            tickets.append(std::move(*ticket));
    }
    return tickets;
}

} // namespace tarvo
