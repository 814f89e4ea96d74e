#pragma once

#include <QCoroTask>

#include "shop/pg_connection.h"

namespace tarvo {

/// The tables of the shop register, made on first connection and upgraded step by step by a
/// numbered version. The steps run under a transaction-wide advisory lock, so stations starting at
/// once take turns and the later ones find the work done.
class ShopSchema {
public:
    /// The version this station reads and writes.
    static constexpr int latest = 2;

    /// The version of the tables, changing nothing; 0 when there are none yet. Throws IoError.
    [[nodiscard]] static QCoro::Task<int> version(PgConnection connection,
                                                  std::chrono::milliseconds deadline);
    /// Brings the schema to `latest`; the version found before. Throws IoError, also for a register
    /// that a newer station upgraded past `latest`.
    [[nodiscard]] static QCoro::Task<int> upgrade(PgConnection connection,
                                                  std::chrono::milliseconds deadline);
};

} // namespace tarvo
