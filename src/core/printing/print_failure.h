#pragma once

#include <exception>

#include <QString>

#include "config/station_config.h"
#include "models/order_model.h"

namespace tarvo {

/// Tells the outcome of one automatic print, each failure once: an order whose own values keep
/// its receipt from being built is that order's fault; anything else (no default printer, a stopped
/// queue, the spooler, an unreadable file) is the printer's, and the message says what to do.
class PrintFailure {
public:
    /// The failure key under which printer trouble is reported (one run however many orders wait).
    [[nodiscard]] static QString printerKey() { return QStringLiteral("printer"); }

    /// The order's receipt was printed: its own failure and the printer's clear. An order skipped
    /// because it was printed before says nothing about the printer.
    static void printed(const OrderModel &order);
    /// A receipt went out (a reprint): the printer's failure clears.
    static void printerWorked();
    /// Printing `order` failed with `error`.
    static void failed(const OrderModel &order, const std::exception_ptr &error);

    /// Whether `error` comes from the order's own values rather than from printing.
    [[nodiscard]] static bool isOrderFault(const std::exception_ptr &error);
    /// The operator's message for a printer failure with `reason`, with advice that fits where the
    /// installation settings send receipts (a folder, the default printer, an ESC/POS printer).
    [[nodiscard]] static QString printerMessage(const QString &reason);
    [[nodiscard]] static QString printerMessage(const QString &reason, const StationConfig &config);

private:
    [[nodiscard]] static QString orderKey(const OrderModel &order);
    [[nodiscard]] static QString orderName(const OrderModel &order);
};

} // namespace tarvo
