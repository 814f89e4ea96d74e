#pragma once

#include <memory>
#include <utility>

#include <QList>

#include "config/station_config.h"
#include "printing/print_backend.h"
#include "printing/print_ledger.h"
#include "printing/printer_service.h"
#include "printing/station_printer.h"

namespace tarvo::test {

/// Printing on `backend` alone, as the one printer of an installation that names none.
inline QList<StationPrinter> onePrinter(std::shared_ptr<PrintBackend> backend) {
    return {{StationConfig().printers().constFirst(), std::move(backend)}};
}

/// A printer service on `backend` alone (onePrinter), made as the station makes its own: with the
/// data folder's files and, unless `context` says otherwise, no shop.
inline PrinterService printingOn(std::shared_ptr<PrintBackend> backend, PrintLedger ledger = PrintLedger(),
                                 PrinterService::Context context = PrinterService::Context{}) {
    return PrinterService(onePrinter(std::move(backend)), std::move(ledger), std::move(context));
}

} // namespace tarvo::test
