#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace tarvo::week {

/// One real tarvo-station process of the shop, without a display: its own settings file, data
/// folder and output file, which every run of it appends to. It can be stopped as a shop stops it
/// (closed, or killed) and started again, and can run with its clock some minutes off.
class CounterStation {
public:
    /// `settings`: the installation settings file's text; `serverUrls`: the registered servers as
    /// first written to its data folder.
    CounterStation(QString program, QString home, QString name, const QString &settings,
                   const QStringList &serverUrls, int clockOffMinutes);
    ~CounterStation();
    CounterStation(const CounterStation &) = delete;
    CounterStation &operator=(const CounterStation &) = delete;

    void start();
    /// SIGTERM (the window closed) and a wait for the end, or SIGKILL.
    void stop(bool kill);
    /// Registers the servers again under these spellings; takes effect at the next start.
    void registerServers(const QStringList &serverUrls) const;
    /// Writes the print settings as the printer panel saves them, with the head width chosen; the
    /// station reads them at its next start.
    void choosePrintSettings(int headDots) const;
    /// Runs `--check-config` with another settings file; its whole output.
    [[nodiscard]] QByteArray checkConfig(const QString &settingsFile) const;

    [[nodiscard]] bool running() const { return m_process.state() == QProcess::Running; }
    [[nodiscard]] const QString &name() const { return m_name; }
    [[nodiscard]] const QString &home() const { return m_home; }
    [[nodiscard]] QString dataFolder() const { return m_home + QStringLiteral("/data"); }
    [[nodiscard]] QString outputFile() const { return m_home + QStringLiteral("/output.txt"); }
    /// Resident memory in kB, 0 when not running.
    [[nodiscard]] qint64 residentKb() const;
    [[nodiscard]] int starts() const { return m_starts; }

private:
    [[nodiscard]] QProcessEnvironment environment(const QString &settingsFile) const;

    QString m_program;
    QString m_home;
    QString m_name;
    int m_clockOffMinutes;
    QProcess m_process;
    int m_starts = 0;
};

} // namespace tarvo::week
