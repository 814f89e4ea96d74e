/*
 * Puts one station process in a home folder of its own and steers it through files there,
 * environment variables and signals. The constructor writes the settings, the server list and the
 * print settings, so they exist before the first start. start() builds the environment anew and
 * launches the program; stop() ends it and can be followed by another start() over the same data.
 * checkConfig() uses the same environment for a second, short-lived process. The waits in stop()
 * and checkConfig() run an event loop, so the caller's timers and signals go on during them.
 */
#include "counter_station.h"

#include <QDir>
#include <QFile>

#include "event_loop_wait.h"
#include "models/printer_setting.h"
#include "system/json.h"

namespace tarvo::week {
namespace {

// Replaces the whole file and makes missing folders on the way. A failed or short write ends the
// harness, because a station started on half a file would prove nothing.
void writeFile(const QString &path, const QByteArray &bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

} // namespace

CounterStation::CounterStation(QString program, QString home, QString name, const QString &settings,
                               const QStringList &serverUrls, int clockOffMinutes)
    : m_program(std::move(program))
    , m_home(std::move(home))
    , m_name(std::move(name))
    , m_clockOffMinutes(clockOffMinutes) {
    writeFile(m_home + QStringLiteral("/tarvo.ini"), settings.toUtf8());
    // ShopWeek::settingsOf() puts the login secret and the database password in this file, so only
    // its owner may read it.
    QFile::setPermissions(m_home + QStringLiteral("/tarvo.ini"), QFile::ReadOwner | QFile::WriteOwner);
    registerServers(serverUrls);
    choosePrintSettings(0);
    m_process.setStandardOutputFile(outputFile(), QIODevice::Append);
    m_process.setStandardErrorFile(outputFile(), QIODevice::Append);
}

CounterStation::~CounterStation() {
    if (running()) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

void CounterStation::choosePrintSettings(int headDots) const {
    // Two copies of each receipt: a kitchen's and the counter's.
    PrinterSetting setting;
    setting.copies = 2.0;
    setting.headDots = headDots;
    writeFile(dataFolder() + QStringLiteral("/settings.json"),
              QByteArray::fromStdString(Json{{"printerSetting", setting.toMap()}}.dump()));
}

// Ids follow the list's order from 1, so a respelled list must keep that order for a server to
// keep its id.
void CounterStation::registerServers(const QStringList &serverUrls) const {
    Json urls = Json::array();
    for (qsizetype i = 0; i < serverUrls.size(); ++i)
        urls.push_back(
            {{"id", i + 1}, {"baseUrl", serverUrls.at(i).toStdString()}, {"jwt", ""}, {"expireAt", 0}});
    writeFile(dataFolder() + QStringLiteral("/urls.json"), QByteArray::fromStdString(urls.dump()));
}

QProcessEnvironment CounterStation::environment(const QString &settingsFile) const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TARVO_CONFIG"), settingsFile);
    environment.insert(QStringLiteral("TARVO_DATA_DIR"), dataFolder());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_CONFIG_DIRS"), m_home + QStringLiteral("/config-dirs"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    if (m_clockOffMinutes != 0) {
        // libfaketime moves the wall clock only; timers keep the real pace.
        environment.insert(QStringLiteral("LD_PRELOAD"),
                           QStringLiteral("/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1"));
        // 5 gives "+5m" and -5 gives "-5m": a negative number brings its own sign.
        environment.insert(
            QStringLiteral("FAKETIME"),
            QStringLiteral("%1%2m").arg(m_clockOffMinutes > 0 ? "+" : "").arg(m_clockOffMinutes));
        environment.insert(QStringLiteral("DONT_FAKE_MONOTONIC"), QStringLiteral("1"));
    }
    return environment;
}

void CounterStation::start() {
    m_process.setProcessEnvironment(environment(m_home + QStringLiteral("/tarvo.ini")));
    m_process.start(m_program, {});
    if (!m_process.waitForStarted(10000))
        qFatal("%s did not start: %s", qPrintable(m_name), qPrintable(m_process.errorString()));
    ++m_starts;
}

void CounterStation::stop(bool kill) {
    if (!running())
        return;
    if (kill) {
        m_process.kill();
    } else {
        // As long as a service manager waits: the station finishes the receipt it is printing.
        m_process.terminate();
        if (!finishedWithin(m_process, 30000))
            m_process.kill();
    }
    // Both ways of stopping end here: kill() only sends the signal, so the process may take a
    // moment to be gone.
    finishedWithin(m_process, 5000);
}

QByteArray CounterStation::checkConfig(const QString &settingsFile) const {
    QProcess check;
    check.setProcessEnvironment(environment(settingsFile));
    check.setProcessChannelMode(QProcess::MergedChannels);
    check.start(m_program, {QStringLiteral("--check-config")});
    finishedWithin(check, 30000);
    return check.readAll();
}

qint64 CounterStation::residentKb() const {
    if (!running())
        return 0;
    QFile status(QStringLiteral("/proc/%1/status").arg(m_process.processId()));
    // The process may have ended since running() looked.
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // "VmRSS:   51234 kB" loses its six-character label, is trimmed and split at the space,
        // and gives 51234.
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

} // namespace tarvo::week
