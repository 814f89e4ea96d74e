/*
 * Turns installation settings into a print backend. Both overloads end in the one that takes a
 * StationConfig: the overload for a single printer copies the settings, puts that printer's values
 * over them and, for a named CUPS queue, wraps the result. The EscPos backend comes from a maker
 * kept in one process-wide slot, so the maker has to be installed before such a backend is asked
 * for.
 */
#include "printing/print_backend_factory.h"

#include "config/data_directory.h"
#include "errors.h"
#include "printing/cups_print_backend.h"
#include "printing/folder_print_backend.h"
#include "printing/named_queue_backend.h"

namespace tarvo {
namespace {

// Built at its first use, so a maker can be installed without depending on the order in which
// other statics are initialised.
PrintBackendFactory::Maker &escPosMaker() {
    static PrintBackendFactory::Maker maker;
    return maker;
}

} // namespace

void PrintBackendFactory::installEscPosMaker(Maker maker) {
    escPosMaker() = std::move(maker);
}

std::shared_ptr<PrintBackend> PrintBackendFactory::create(const StationConfig &config) {
    if (config.printBackend == StationConfig::PrintBackendKind::EscPos) {
        if (!escPosMaker())
            throw TarvoError(QStringLiteral("this program cannot drive ESC/POS printers"));
        return escPosMaker()(config);
    }
    if (config.printBackend == StationConfig::PrintBackendKind::Cups)
        return std::make_shared<CupsPrintBackend>();
    const QString folder = config.printFolder.isEmpty() ? DataDirectory::filePath(QStringLiteral("receipts"))
                                                        : config.printFolder;
    return std::make_shared<FolderPrintBackend>(folder);
}

std::shared_ptr<PrintBackend> PrintBackendFactory::create(const PrinterDefinition &printer,
                                                          const StationConfig &config) {
    // A copy, so that what the printer does not set keeps the installation's value.
    StationConfig own = config;
    own.printBackend = printer.backend;
    own.printFolder = printer.folder;
    own.printDevice = printer.device;
    own.printWidthDots = printer.widthDots;
    std::shared_ptr<PrintBackend> backend = create(own);
    if (printer.backend == PrinterDefinition::Backend::Cups && !printer.queue.isEmpty())
        return std::make_shared<NamedQueueBackend>(std::move(backend), printer.queue);
    return backend;
}

} // namespace tarvo
