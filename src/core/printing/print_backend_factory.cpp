/*
 * Chooses the print backend for a station's configuration. create() answers an EscPos setting with
 * whatever maker installEscPosMaker() stored beforehand, a Cups setting with a new CUPS backend,
 * and any other kind with a folder backend.
 */
#include "printing/print_backend_factory.h"

#include "config/data_directory.h"
#include "errors.h"
#include "printing/cups_print_backend.h"
#include "printing/folder_print_backend.h"

namespace tarvo {
namespace {

PrintBackendFactory::Maker &escPosMaker() {
    // Constructed on first use, so a call made during static initialization finds it ready; it
    // starts empty, which create() tests before calling it.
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

} // namespace tarvo
