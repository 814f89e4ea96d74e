/*
 * Registers a maker that builds the ESC/POS backend from the station settings whenever the factory
 * calls it.
 */
#include "escpos/escpos_support.h"

#include "escpos/escpos_print_backend.h"
#include "printing/print_backend_factory.h"

namespace tarvo {

void EscPosSupport::install() {
    PrintBackendFactory::installEscPosMaker([](const StationConfig &config) -> std::shared_ptr<PrintBackend> {
        return EscPosPrintBackend::fromConfig(config);
    });
}

} // namespace tarvo
