#pragma once

#include <optional>

#include <QString>

#include "models/order_key.h"

namespace tarvo {

/// One receipt copy handed to a printer, as the print journal records it.
struct PrintedCopy {
    OrderKey order;
    int copy = 1;   ///< 1 for the first copy
    int copies = 1; ///< how many copies the receipt was to have
    QString printer;
    bool automatic = true;          ///< printed because the order was new, not reprinted by the operator
    std::optional<QString> failure; ///< why the printer refused it; nullopt when it was sent
    QString takenOverFrom;          ///< the shop station whose claim on the order ran out unprinted
    /// The installation's printer whose ticket this is; empty for the one printer of an installation
    /// that names none, whose lines name no ticket.
    QString ticket = {};

    [[nodiscard]] bool sent() const { return !failure.has_value(); }
};

} // namespace tarvo
