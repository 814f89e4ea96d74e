#pragma once

#include <memory>

#include <QCoroTask>

#include "printing/print_backend.h"
#include "printing/printer_info.h"

namespace tarvo {

/// The printer that receipts go to: the one the system marks as its default.
///
/// Looked up afresh for each receipt, so a printer made default during the day is used at once;
/// the start-up probe and the configuration check ask the same question the same way.
class DefaultPrinter {
public:
    /// The default printer of `backend`. Throws IoError when the printers cannot be listed or none
    /// is the default.
    [[nodiscard]] static QCoro::Task<PrinterInfo> of(std::shared_ptr<PrintBackend> backend);
};

} // namespace tarvo
