#pragma once

#include <memory>

#include "models/printer_definition.h"
#include "printing/print_backend.h"

namespace tarvo {

/// One printer of the installation as the station drives it: what it prints and the backend it
/// prints on, made once for the run.
struct StationPrinter {
    PrinterDefinition definition;
    std::shared_ptr<PrintBackend> backend;
};

} // namespace tarvo
