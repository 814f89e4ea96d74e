#pragma once

#include <memory>
#include <optional>

#include <QObject>
#include <QString>

#include "config/station_config.h"

namespace tarvo::test {

class FakeOrderServer;

/// What the settings views' QML tests cannot do themselves: plant and read the data files, and
/// serve an order server that accepts every login.
class SettingsTestBench : public QObject {
    Q_OBJECT

public:
    explicit SettingsTestBench(QObject *parent = nullptr);
    ~SettingsTestBench() override;

    /// Empties the data directory.
    Q_INVOKABLE void resetData();
    /// Writes a file of the data directory as it is given, damaged or not.
    Q_INVOKABLE void writeDataFile(const QString &name, const QString &text);
    /// A file of the data directory as text; empty when it does not exist.
    Q_INVOKABLE QString readDataFile(const QString &name) const;
    Q_INVOKABLE bool dataFileExists(const QString &name) const;
    /// Writes the installation settings file that the settings page saves into.
    Q_INVOKABLE void writeSettingsFile(const QString &text);
    /// The installation settings file as text.
    Q_INVOKABLE QString readSettingsFile() const;
    /// Makes `iniText` the installation settings of this process, as a station started with them
    /// has them; restoreInstallationSettings() brings back the ones before.
    Q_INVOKABLE void useInstallationSettings(const QString &iniText);
    Q_INVOKABLE void restoreInstallationSettings();
    /// Starts, once, an order server whose login succeeds; returns "https://127.0.0.1:<port>".
    Q_INVOKABLE QString serverUrl();
    /// How many logins the server of serverUrl() has received.
    Q_INVOKABLE int loginCount() const;
    /// Starts, once, an order server that refuses every login (401); returns its base URL.
    Q_INVOKABLE QString refusingServerUrl();
    /// Starts, once, an order server that reads a login and never answers it, so that a login
    /// stays under way until the client gives up.
    Q_INVOKABLE QString silentServerUrl();
    /// How many logins the silent server has received.
    Q_INVOKABLE int silentLoginCount() const;

private:
    std::unique_ptr<FakeOrderServer> m_server;
    std::unique_ptr<FakeOrderServer> m_silentServer;
    std::unique_ptr<FakeOrderServer> m_refusingServer;
    std::optional<StationConfig> m_savedConfig;
};

} // namespace tarvo::test
