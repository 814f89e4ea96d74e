/*
 * Runs a PostgreSQL server through a fixture script that takes an action word and the server's
 * folder, and freezes it by signalling its processes directly. The flags m_stopped and m_frozen
 * keep the two kinds of absence apart: stop() and the destructor thaw first, and freeze() does
 * nothing while either flag is set. The constructor ends the harness if the server does not start.
 */
#include "shop_database.h"

#include <csignal>

#include <QDir>
#include <QFile>
#include <QProcess>

#include "event_loop_wait.h"

namespace tarvo::week {

ShopDatabase::ShopDatabase(QString fixtureScript, QString folder)
    : m_script(std::move(fixtureScript))
    , m_folder(std::move(folder)) {
    if (!run(QStringLiteral("start")))
        qFatal("the shop's PostgreSQL server did not start in %s", qPrintable(m_folder));
}

ShopDatabase::~ShopDatabase() {
    // Processes held by SIGSTOP cannot act on a shutdown request until SIGCONT, so the thaw has to
    // come before the script.
    thaw();
    run(QStringLiteral("stop"));
}

QString ShopDatabase::connection(const QString &password) const {
    return QStringLiteral("host=%1 user=tarvo dbname=tarvo password=%2").arg(m_folder, password);
}

// True only when the script ends by itself within 60 s with exit code 0. Its errors show on the
// harness's own stderr; its standard output is dropped.
bool ShopDatabase::run(const QString &action) const {
    QProcess script;
    script.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    script.setStandardOutputFile(QProcess::nullDevice());
    script.start(m_script, {action, m_folder});
    return finishedWithin(script, 60000) && script.exitStatus() == QProcess::NormalExit &&
           script.exitCode() == 0;
}

void ShopDatabase::stop() {
    thaw();
    run(QStringLiteral("pause"));
    m_stopped = true;
}

void ShopDatabase::resume() {
    if (!m_stopped)
        return;
    run(QStringLiteral("resume"));
    m_stopped = false;
}

QList<int> ShopDatabase::processes() const {
    QFile pidFile(m_folder + QStringLiteral("/data/postmaster.pid"));
    if (!pidFile.open(QIODevice::ReadOnly))
        return {};
    // The first line of postmaster.pid is the process id of the server's parent process.
    const int postmaster = pidFile.readLine().trimmed().toInt();
    QList<int> all{postmaster};
    // Its children: every backend, the checkpointer, the writers.
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // The program name in parentheses may hold spaces, so the split starts after the last ")".
        // "4242 (postgres) S 4200 ..." leaves "S" and "4200", and field 1 is the parent's id.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields.at(1).toInt() == postmaster)
            all.append(entry.toInt());
    }
    return all;
}

void ShopDatabase::freeze() {
    if (m_frozen || m_stopped)
        return;
    for (int pid : processes())
        ::kill(pid, SIGSTOP);
    m_frozen = true;
}

void ShopDatabase::thaw() {
    if (!m_frozen)
        return;
    for (int pid : processes())
        ::kill(pid, SIGCONT);
    m_frozen = false;
}

} // namespace tarvo::week
