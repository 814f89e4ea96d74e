/*
 * Lets QML tests reach files, the process-wide station configuration and scripted login servers.
 * Each fake server is created when its URL is first asked for and then lives as long as the bench,
 * so its login count runs on from one test to the next. The configuration is shared by the whole
 * process, so a test that replaces it has to restore it before others run.
 */
#include "settings_test_bench.h"

#include <QDir>
#include <QFile>

#include "config/config_file_writer.h"
#include "config/data_directory.h"
#include "fake_order_server.h"
#include "scratch_data_dir.h"

namespace tarvo::test {
namespace {

const QByteArray loginPath = "/app/v1/login.php/post";

QString dataFile(const QString &name) {
    return QDir(DataDirectory::path()).filePath(name);
}

} // namespace

SettingsTestBench::SettingsTestBench(QObject *parent)
    : QObject(parent) {}

// Defined here because the header only declares FakeOrderServer, and unique_ptr needs the complete
// type to delete it.
SettingsTestBench::~SettingsTestBench() = default;

void SettingsTestBench::resetData() {
    resetDataDirectory();
}

void SettingsTestBench::writeDataFile(const QString &name, const QString &text) {
    writeRaw(dataFile(name), text.toUtf8());
}

QString SettingsTestBench::readDataFile(const QString &name) const {
    return QString::fromUtf8(readRaw(dataFile(name)));
}

bool SettingsTestBench::dataFileExists(const QString &name) const {
    return QFile::exists(dataFile(name));
}

void SettingsTestBench::writeSettingsFile(const QString &text) {
    writeRaw(ConfigFileWriter::target(), text.toUtf8());
}

QString SettingsTestBench::readSettingsFile() const {
    return QString::fromUtf8(readRaw(ConfigFileWriter::target()));
}

void SettingsTestBench::useInstallationSettings(const QString &iniText) {
    // Only the first of several calls saves, so restoring leads back to the configuration before
    // all of them, not to the one before the last.
    if (!m_savedConfig)
        m_savedConfig = StationConfig::current();
    StationConfig::setCurrent(StationConfig::fromIniText(iniText));
}

void SettingsTestBench::restoreInstallationSettings() {
    // Restoring without a replacement does nothing, so a test's cleanup can call it in any case.
    if (!m_savedConfig)
        return;
    StationConfig::setCurrent(*m_savedConfig);
    m_savedConfig.reset();
}

QString SettingsTestBench::serverUrl() {
    if (!m_server) {
        m_server = std::make_unique<FakeOrderServer>();
        m_server->script(loginPath, FakeReply::text("{\"jwt\":\"fresh-token\",\"expireAt\":4102444800}"));
    }
    return m_server->baseUrl();
}

int SettingsTestBench::loginCount() const {
    // Asking for the count does not start the server; until serverUrl() has been called it is 0.
    return m_server ? int(m_server->requestsTo(loginPath).size()) : 0;
}

QString SettingsTestBench::refusingServerUrl() {
    if (!m_refusingServer) {
        m_refusingServer = std::make_unique<FakeOrderServer>();
        m_refusingServer->script(loginPath, FakeReply::json("{\"error\":\"bad credentials\"}", 401));
    }
    return m_refusingServer->baseUrl();
}

QString SettingsTestBench::silentServerUrl() {
    if (!m_silentServer) {
        m_silentServer = std::make_unique<FakeOrderServer>();
        m_silentServer->script(loginPath, FakeReply::misbehaving(FakeReply::Behaviour::Silent));
    }
    return m_silentServer->baseUrl();
}

int SettingsTestBench::silentLoginCount() const {
    return m_silentServer ? int(m_silentServer->requestsTo(loginPath).size()) : 0;
}

} // namespace tarvo::test
