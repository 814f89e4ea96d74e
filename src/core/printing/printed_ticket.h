#pragma once

#include <QString>

namespace tarvo {

/// One printer's ticket of an order that went out whole, as the print ledger tells its listeners.
struct PrintedTicket {
    QString printer; ///< the printer's name (PrinterDefinition::name)
    int copies = 1;
    bool automatic = true; ///< printed because the order was new, not reprinted by the operator
    /// The tickets of one reprint share it, so that the history shows them as one; 0 for automatic
    /// tickets, which are one print of the order however many runs they took.
    qint64 batch = 0;
};

} // namespace tarvo
