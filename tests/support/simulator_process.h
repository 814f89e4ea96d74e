#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace tarvo::test {

/// The order server simulator run as a child process with the test certificates and the test login.
/// Stopped when destroyed.
class SimulatorProcess {
public:
    /// Starts `program` with `arguments` added to the certificate, settings and port options, and
    /// waits until it says where it listens. Fails hard when it does not start.
    SimulatorProcess(const QString &program, const QStringList &arguments);
    ~SimulatorProcess();
    SimulatorProcess(const SimulatorProcess &) = delete;
    SimulatorProcess &operator=(const SimulatorProcess &) = delete;

    /// "https://127.0.0.1:<port>"
    [[nodiscard]] const QString &baseUrl() const { return m_baseUrl; }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_baseUrl;
};

} // namespace tarvo::test
