#include "printing/print_backend_factory.h"

#include "config/data_directory.h"
#include "printing/cups_print_backend.h"
#include "printing/folder_print_backend.h"

namespace tarvo {

std::shared_ptr<PrintBackend> PrintBackendFactory::create(const StationConfig &config) {
    if (config.printBackend == StationConfig::PrintBackendKind::Cups)
        return std::make_shared<CupsPrintBackend>();
    const QString folder = config.printFolder.isEmpty() ? DataDirectory::filePath(QStringLiteral("receipts"))
                                                        : config.printFolder;
    return std::make_shared<FolderPrintBackend>(folder);
}

} // namespace tarvo
