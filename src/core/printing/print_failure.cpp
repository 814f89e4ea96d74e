/*
 * Turns the outcome of a print into entries of the shared FailureReporter, under keys for an
 * order, a printer or unconfirmed receipts. failed() sorts an exception by its type: the order's
 * own fault goes under the order's key alone, anything else under the printer's key and the
 * order's. printed(), printerWorked() and printedAnyway() recover those same keys, so a key has to
 * be built alike on both sides or its failure never clears. The class holds no state of its own;
 * note() and isUnconfirmed() read it back from the reporter.
 */
#include "printing/print_failure.h"

#include "errors.h"
#include "models/order_key.h"
#include "models/server_url.h"
#include "reporting/failure_reporter.h"

namespace tarvo {
// The exception is thrown again because an exception_ptr gives no other access to its type or
// text. `error` must hold an exception: std::rethrow_exception does not accept a null pointer.
QString PrintFailure::reasonOf(const std::exception_ptr &error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("an unknown error");
    }
}

QString PrintFailure::orderKey(const OrderModel &order) {
    return failedOrderKey(OrderKey::of(order).text());
}

QString PrintFailure::orderName(const OrderModel &order) {
    // Both values go in through one arg() call, so an order id that itself contains "%2" is left
    // as it is; two chained calls would put the server into it.
    return QStringLiteral("order %1 of %2")
        .arg(order.order_id.value_or(QStringLiteral("without id")),
             order.url ? ServerUrl::shown(*order.url) : QStringLiteral("no server"));
}

bool PrintFailure::isOrderFault(const std::exception_ptr &error) {
    // The receipt's layout rejects an order's values with FormatError or TypeError; printers,
    // spoolers and files fail with IoError.
    try {
        std::rethrow_exception(error);
    } catch (const FormatError &) {
        return true;
    } catch (const TypeError &) {
        return true;
    } catch (...) {
        return false;
    }
}

QString PrintFailure::printerKey(const PrinterDefinition &printer) {
    // A printer named Kitchen gets "printer:Kitchen"; the printer of the printing section shares
    // the plain "printer" with the overload that takes no printer.
    return printer.fromPrintingSection ? printerKey() : printerKey() + QLatin1Char(':') + printer.name;
}

bool PrintFailure::isPrinterKey(const QString &key) {
    // The colon belongs to the test: with the bare prefix, unconfirmedKey(), which is
    // "printer-unconfirmed", would count as a printer's key as well.
    return key == printerKey() || key.startsWith(printerKey() + QLatin1Char(':'));
}

QString PrintFailure::printerMessage(const QString &reason, const PrinterDefinition &printer) {
    if (printer.fromPrintingSection)
        return printerMessage(reason);
    // The advice is completed with its folder, device or queue first and then passed as an
    // argument below, so a percent sign in a path is not read as a placeholder of the outer
    // message.
    QString advice;
    switch (printer.backend) {
    case PrinterDefinition::Backend::Folder:
        advice = QStringLiteral("Check that its folder %1 exists, that the station may write in it, and that "
                                "its disk has room.")
                     .arg(printer.folder);
        break;
    case PrinterDefinition::Backend::EscPos:
        advice =
            QStringLiteral("Check that it is switched on and online at %1, its cover is closed and it has "
                           "paper, and that its cable or network reaches it.")
                .arg(printer.device);
        break;
    case PrinterDefinition::Backend::Cups:
        advice = printer.queue.isEmpty()
                     ? QStringLiteral("Check that it is switched on, has paper and is the default printer, "
                                      "and that the print service (CUPS) runs.")
                     : QStringLiteral("Check that it is switched on and has paper, that the print service "
                                      "(CUPS) runs and that its queue %1 takes jobs.")
                           .arg(printer.queue);
        break;
    }
    return QStringLiteral("The printer %1 cannot print: %2. %3 Its waiting tickets print as soon as it works "
                          "again, and the other printers go on printing; this notice then closes by itself.")
        .arg(printer.name, reason, advice);
}

QString PrintFailure::printerMessage(const QString &reason) {
    return printerMessage(reason, StationConfig::current());
}

QString PrintFailure::printerMessage(const QString &reason, const StationConfig &config) {
    QString advice;
    switch (config.printBackend) {
    case StationConfig::PrintBackendKind::Folder:
        advice = QStringLiteral("Check that the receipt folder %1 exists, that the station may write in it, "
                                "and that its disk has room.")
                     .arg(config.printFolder);
        break;
    case StationConfig::PrintBackendKind::EscPos:
        advice =
            QStringLiteral("Check that the receipt printer at %1 is switched on and online, its cover is "
                           "closed and it has paper, and that its cable or network reaches it.")
                .arg(config.printDevice);
        break;
    case StationConfig::PrintBackendKind::Cups:
        advice =
            QStringLiteral("Check that the printer is switched on, has paper and is the default printer, "
                           "and that the print service (CUPS) runs.");
        break;
    }
    return QStringLiteral("Receipts cannot be printed: %1. %2 Waiting orders print as soon as printing works "
                          "again; this notice then closes by itself.")
        .arg(reason, advice);
}

// Clears two keys, the plain printer key and the order's. A named printer has its own key, which
// takes printerWorked(printer) to clear.
void PrintFailure::printed(const OrderModel &order) {
    printerWorked();
    FailureReporter::instance().recover(orderKey(order),
                                        QStringLiteral("The receipt of ") + orderName(order));
}

void PrintFailure::printerWorked() {
    FailureReporter::instance().recover(printerKey(), QStringLiteral("Printing"));
}

void PrintFailure::printerWorked(const PrinterDefinition &printer) {
    if (printer.fromPrintingSection)
        printerWorked();
    else
        FailureReporter::instance().recover(printerKey(printer),
                                            QStringLiteral("The printer ") + printer.name);
}

void PrintFailure::printedAnyway(const OrderModel &order) {
    FailureReporter::instance().recover(orderKey(order),
                                        QStringLiteral("The receipt of ") + orderName(order));
}

QString PrintFailure::note(const OrderModel &order) {
    const FailureReporter &reporter = FailureReporter::instance();
    const QString failed = orderKey(order);
    // A failed print is looked at before an unconfirmed one, so an order with both failures on
    // record shows the failure and its reason.
    if (reporter.isFailing(failed))
        return QStringLiteral("not printed: ") + reporter.reason(failed);
    return isUnconfirmed(order) ? unconfirmedNote() : QString();
}

void PrintFailure::confirmed(const OrderModel &order, const std::optional<QString> &uncertainty) {
    FailureReporter &reporter = FailureReporter::instance();
    // This local hides the method orderKey(): it holds the "unconfirmed:" key, not the "receipt:"
    // key that failed() reports under. An order can therefore have either failure, or both, at the
    // same time.
    const QString orderKey = unconfirmedOrderKey(OrderKey::of(order).text());
    // One confirmed receipt ends the shared run and clears its own order. Other orders keep their
    // unconfirmed keys, and with them the note on their cards, because nothing has been learned
    // about their receipts.
    if (!uncertainty) {
        reporter.recover(orderKey, QStringLiteral("The receipt of ") + orderName(order));
        reporter.recover(unconfirmedKey(), QStringLiteral("Confirming receipts"));
        return;
    }
    const QString told = QStringLiteral("The receipt of %1 %2: %3. It is not printed again by itself; "
                                        "reprint it if it is missing.")
                             .arg(orderName(order), unconfirmedNote(), *uncertainty);
    // Each order's own line stays in the log and on its card; the operator is told once while
    // the printer leaves receipts unconfirmed.
    reporter.fail({orderKey, unconfirmedNote(), told, QString()});
    reporter.fail({unconfirmedKey(), unconfirmedNote(),
                   QStringLiteral("The printer leaves receipts unconfirmed (%1)").arg(*uncertainty), told});
}

bool PrintFailure::isUnconfirmed(const OrderModel &order) {
    return FailureReporter::instance().isFailing(unconfirmedOrderKey(OrderKey::of(order).text()));
}

void PrintFailure::failed(const OrderModel &order, const std::exception_ptr &error) {
    PrinterDefinition printer;
    // With this set, printerKey() and printerMessage() fall back to the plain key and the
    // station's settings, so the fields left unset in this definition are never consulted.
    printer.fromPrintingSection = true;
    failed(order, error, printer);
}

void PrintFailure::failed(const OrderModel &order, const std::exception_ptr &error,
                          const PrinterDefinition &printer) {
    const QString reason = reasonOf(error);
    FailureReporter &reporter = FailureReporter::instance();
    // Returns before the printer's key is touched: an order that cannot be laid out says nothing
    // about the printer, and reporting it there would hold up a false notice for the other orders.
    if (isOrderFault(error)) {
        reporter.fail({orderKey(order), reason,
                       QStringLiteral("The receipt of %1 cannot be built: %2").arg(orderName(order), reason),
                       QStringLiteral("This order has formating issue")});
        return;
    }
    const QString message = printerMessage(reason, printer);
    // The same reason goes under the printer's key and, below, under the order's. The second is
    // what note() finds when it builds "not printed: <reason>", and it stays until that order's
    // own key recovers, even after the printer works again.
    reporter.fail({printerKey(printer), reason, message, message});
    // The printer's trouble is told and logged once, and the print journal has each refused copy;
    // each order it keeps from printing says so on its card until its receipt prints.
    reporter.fail({orderKey(order), reason, QString(), QString()});
}

} // namespace tarvo
