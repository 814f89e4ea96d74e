/*
 * Asks a print backend for its printers and returns the first one marked as default, or throws.
 */
#include "printing/default_printer.h"

#include <algorithm>

#include "errors.h"

namespace tarvo {

// The shared_ptr is taken by value so that the coroutine keeps the backend alive while it waits.
QCoro::Task<PrinterInfo> DefaultPrinter::of(std::shared_ptr<PrintBackend> backend) {
    const QList<PrinterInfo> printers = co_await backend->listPrinters();
    const auto found =
        std::find_if(printers.begin(), printers.end(), [](const PrinterInfo &p) { return p.isDefault; });
    // An empty list ends here too.
    if (found == printers.end())
        throw IoError(QStringLiteral("No default printer"));
    co_return *found;
}

} // namespace tarvo
