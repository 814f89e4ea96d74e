#pragma once

#include <exception>
#include <optional>

#include <QString>

#include "config/station_config.h"
#include "models/order_model.h"
#include "models/printer_definition.h"

namespace tarvo {

/// Tells the outcome of one automatic print, each failure once: an order whose own values keep
/// its receipt from being built is that order's fault; anything else (no default printer, a stopped
/// queue, the spooler, an unreadable file) is the printer's, and the message says what to do.
class PrintFailure {
public:
    /// The failure key under which printer trouble is reported (one run however many orders wait).
    [[nodiscard]] static QString printerKey() { return QStringLiteral("printer"); }
    /// The same for one printer of the installation: printerKey() for the one printer of an
    /// installation that names none, one key per named printer.
    [[nodiscard]] static QString printerKey(const PrinterDefinition &printer);
    /// Whether `key` is the failure key of a printer, and whose.
    [[nodiscard]] static bool isPrinterKey(const QString &key);

    /// The order's receipt was printed: its own failure and the printer's clear. An order skipped
    /// because it was printed before says nothing about the printer.
    static void printed(const OrderModel &order);
    /// A receipt went out (a reprint): the printer's failure clears.
    static void printerWorked();
    /// A ticket went out on `printer`: its failure clears.
    static void printerWorked(const PrinterDefinition &printer);
    /// The receipt of `order` is on paper without this station printing it now (printed before,
    /// or by another station of the shop): the order's own failure clears, the printer's stays.
    static void printedAnyway(const OrderModel &order);
    /// The receipt of `order` went out whole; `uncertainty` says why the printer did not confirm
    /// it. Told once while receipts go unconfirmed, and the order is logged and marked; a receipt
    /// confirmed ends the run.
    static void confirmed(const OrderModel &order, const std::optional<QString> &uncertainty);
    /// Whether the receipt of `order` went out without the printer confirming it, in this run.
    [[nodiscard]] static bool isUnconfirmed(const OrderModel &order);
    /// The failure key under which receipts that the printer did not confirm are told.
    [[nodiscard]] static QString unconfirmedKey() { return QStringLiteral("printer-unconfirmed"); }
    /// The failure key under which the receipt of the order with OrderKey text `orderKey` is
    /// unconfirmed.
    [[nodiscard]] static QString unconfirmedOrderKey(const QString &orderKey) {
        return QStringLiteral("unconfirmed:") + orderKey;
    }
    /// The words an order's card shows while its receipt is unconfirmed.
    [[nodiscard]] static QString unconfirmedNote() {
        return QStringLiteral("may not have printed; check the printer");
    }
    /// The failure key under which the receipt of the order with OrderKey text `orderKey` failed
    /// to print, until it prints.
    [[nodiscard]] static QString failedOrderKey(const QString &orderKey) {
        return QStringLiteral("receipt:") + orderKey;
    }
    /// What the order's card and details say of its receipt: "not printed: <reason>" while it
    /// failed to print, unconfirmedNote() while it went out unconfirmed; empty when all is well.
    [[nodiscard]] static QString note(const OrderModel &order);
    /// Printing `order` failed with `error`.
    static void failed(const OrderModel &order, const std::exception_ptr &error);
    /// Printing `printer`'s ticket of `order` failed with `error`: told once for the printer.
    static void failed(const OrderModel &order, const std::exception_ptr &error,
                       const PrinterDefinition &printer);

    /// Whether `error` comes from the order's own values rather than from printing.
    [[nodiscard]] static bool isOrderFault(const std::exception_ptr &error);
    /// What went wrong, in words: the error's text.
    [[nodiscard]] static QString reasonOf(const std::exception_ptr &error);
    /// The operator's message for a printer failure with `reason`, with advice that fits where the
    /// installation settings send receipts (a folder, the default printer, an ESC/POS printer).
    [[nodiscard]] static QString printerMessage(const QString &reason);
    [[nodiscard]] static QString printerMessage(const QString &reason, const StationConfig &config);
    /// The same for one printer of the installation: the one printer of an installation that names
    /// none is told exactly as printerMessage(reason) tells it.
    [[nodiscard]] static QString printerMessage(const QString &reason, const PrinterDefinition &printer);

private:
    [[nodiscard]] static QString orderKey(const OrderModel &order);
    [[nodiscard]] static QString orderName(const OrderModel &order);
};

} // namespace tarvo
