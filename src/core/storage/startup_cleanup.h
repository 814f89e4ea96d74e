#pragma once

#include <QString>

#include "config/station_config.h"

namespace tarvo {

/// What the station tidies once at start, while no other writer of its files runs yet: the
/// temporary files that writers killed half-way left in the data folder and the receipt folder,
/// and the access rights of the data folder (owner only) and the error log (owner only).
class StartupCleanup {
public:
    /// Runs every step; none of them fails the start. Returns how many leftovers were removed.
    static int run(const StationConfig &config);

    /// The folder the folder printer writes receipts into under `config`.
    [[nodiscard]] static QString receiptFolder(const StationConfig &config);
};

} // namespace tarvo
