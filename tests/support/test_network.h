#pragma once

#include <chrono>

#include "config/station_config.h"

namespace tarvo::test {

/// Installation settings for network tests: the test CA trusted, a login, and short limits so that a
/// silent server costs a test about a second.
class TestNetwork {
public:
    [[nodiscard]] static StationConfig config();
    /// Makes `config` the process's settings and installs the HTTP client factory with it.
    static void install(const StationConfig &config = TestNetwork::config());

    static constexpr std::chrono::milliseconds transferTimeout{800};
    static constexpr std::chrono::milliseconds deadline{1500};
    static constexpr qint64 maxReplyBytes = 256 * 1024;
};

} // namespace tarvo::test
