/*
 * Assembles the settings that network tests run with and makes them current.
 */
#include "test_network.h"

#include "data/network_access.h"
#include "test_certificates.h"

namespace tarvo::test {

StationConfig TestNetwork::config() {
    StationConfig config;
    config.loginName = QStringLiteral("tv");
    config.loginSecret = QStringLiteral("k3y-Secrt");
    // The first use generates the certificates, so this call can take noticeably longer than later
    // ones.
    config.caFile = TestCertificates::shared().caFile();
    config.transferTimeout = transferTimeout;
    config.requestDeadline = deadline;
    config.maxReplyBytes = maxReplyBytes;
    return config;
}

// Replaces process-wide state, which stays in force until the next install.
void TestNetwork::install(const StationConfig &config) {
    StationConfig::setCurrent(config);
    NetworkAccess::install(config);
}

} // namespace tarvo::test
