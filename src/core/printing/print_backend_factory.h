#pragma once

#include <functional>
#include <memory>

#include "config/station_config.h"
#include "printing/print_backend.h"

namespace tarvo {

/// Makes the print backend that the installation settings ask for.
class PrintBackendFactory {
public:
    using Maker = std::function<std::shared_ptr<PrintBackend>(const StationConfig &)>;

    /// CUPS, the folder printer writing into `printFolder` (the data directory's "receipts" folder
    /// when none is set), or the receipt printer driven directly. Throws TarvoError for a receipt
    /// printer when no maker for it was installed.
    [[nodiscard]] static std::shared_ptr<PrintBackend> create(const StationConfig &config);
    /// The backend of one printer of the installation: its CUPS queue (the default printer when it
    /// names none), its folder or its ESC/POS device, with the network's time-outs of `config`.
    /// The printer of [printing] gets exactly what create(config) gives.
    [[nodiscard]] static std::shared_ptr<PrintBackend> create(const PrinterDefinition &printer,
                                                              const StationConfig &config);

    /// The maker of the receipt printer backend: it paints, so it lives outside the core, and the
    /// program installs it at its start.
    static void installEscPosMaker(Maker maker);
};

} // namespace tarvo
