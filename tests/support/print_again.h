#pragma once

#include <QCoroTask>

#include "errors.h"
#include "printing/printer_service.h"
#include "printing/reprint_choice.h"

namespace tarvo::test {

/// Prints `order` again as the operator's Print does where it asks nothing: on the printers a
/// reprint offers checked. True when a ticket went out; the first printer's failure is thrown.
inline QCoro::Task<bool> printAgain(PrinterService service, OrderModel order) {
    QStringList printers = ReprintChoice::checkedNames(service.reprintOptions(order));
    const ReprintOutcome outcome = co_await service.reprint(std::move(order), std::move(printers));
    if (!outcome.failed.isEmpty())
        throw IoError(outcome.failed.constFirst().reason);
    co_return !outcome.printed.isEmpty();
}

} // namespace tarvo::test
