#pragma once

#include <memory>

#include "config/station_config.h"
#include "printing/print_backend.h"

namespace tarvo {

/// Makes the print backend that the installation settings ask for.
class PrintBackendFactory {
public:
    /// CUPS, or the folder printer writing into `printFolder` (the data directory's "receipts" folder
    /// when none is set).
    [[nodiscard]] static std::shared_ptr<PrintBackend> create(const StationConfig &config);
};

} // namespace tarvo
