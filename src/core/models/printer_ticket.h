#pragma once

#include <QList>
#include <QStringList>

#include "models/order_item.h"
#include "models/printer_definition.h"

namespace tarvo {

/// What one printer prints of one order: its kind of ticket with the items it takes.
struct PrinterTicket {
    PrinterDefinition printer;
    QList<OrderItem> items; ///< in the order's own order; a customer receipt has them all
    /// The other kitchen printers that print part of the same order, in the settings' order
    /// ("also at: Bar"); empty on a customer receipt.
    QStringList alsoAt;
};

} // namespace tarvo
