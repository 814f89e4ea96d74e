#pragma once

#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QTemporaryDir>

namespace tarvo::test {

/// Certificates made once per test process with the openssl command: a test CA with a server
/// certificate for 127.0.0.1 and localhost, and a self-signed certificate that no CA vouches for.
class TestCertificates {
public:
    [[nodiscard]] static const TestCertificates &shared();

    /// The PEM file of the test CA, for StationConfig::caFile.
    [[nodiscard]] QString caFile() const { return m_dir.filePath(QStringLiteral("ca.pem")); }
    [[nodiscard]] QString serverCertificateFile() const {
        return m_dir.filePath(QStringLiteral("server.pem"));
    }
    [[nodiscard]] QString serverKeyFile() const { return m_dir.filePath(QStringLiteral("server.key")); }
    [[nodiscard]] QSslCertificate serverCertificate() const;
    [[nodiscard]] QSslKey serverKey() const;
    [[nodiscard]] QSslCertificate selfSignedCertificate() const;
    [[nodiscard]] QSslKey selfSignedKey() const;

private:
    TestCertificates();
    [[nodiscard]] QByteArray read(const QString &name) const;

    QTemporaryDir m_dir;
};

} // namespace tarvo::test
