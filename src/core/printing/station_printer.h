#pragma once

#include <memory>

#include "printing/print_backend.h"
#include "printing/printer_definition.h"

namespace tarvo {

/// One printer of the installation as the station drives it: what it prints and the backend it
/// prints on, made once for the run.
struct StationPrinter {
    PrinterDefinition definition;
    std::shared_ptr<PrintBackend> backend;
};

} // namespace tarvo
