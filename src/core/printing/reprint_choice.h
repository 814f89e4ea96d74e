#pragma once

#include <QList>

#include "models/order_model.h"
#include "models/printer_definition.h"
#include "printing/reprint_option.h"

namespace tarvo {

/// Which of the installation's printers a reprint of an order offers, and which it checks.
///
/// The customer receipt printers come first, in the settings' order, and are checked; the kitchen
/// printers follow, unchecked, and one that takes none of the order's items is shown unavailable.
/// An installation without a customer receipt printer checks its first printer that can print.
class ReprintChoice {
public:
    [[nodiscard]] static QList<ReprintOption> of(const OrderModel &order,
                                                 const QList<PrinterDefinition> &printers);
    /// Whether the operator has anything to choose: more than one printer can print the order.
    [[nodiscard]] static bool asks(const QList<ReprintOption> &options);
    /// The names of the checked printers that can print, in the options' order.
    [[nodiscard]] static QStringList checkedNames(const QList<ReprintOption> &options);
};

} // namespace tarvo
