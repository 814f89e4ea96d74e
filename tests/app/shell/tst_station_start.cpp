#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

#include "config/data_directory.h"
#include "scratch_data_dir.h"

using namespace tarvo;

namespace {

mode_t modeOf(const QString &path) {
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return 0;
    return status.st_mode & 0777;
}

} // namespace

// The station's own executable, started as a person (or the log-on) starts it.
class StationStartTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_home;

    [[nodiscard]] QProcessEnvironment environment() const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("TARVO_CONFIG"), m_home.filePath(QStringLiteral("tarvo.ini")));
        return environment;
    }

    // Runs the station until it ends by itself; its error output.
    QByteArray runToEnd(QProcess &station, const QProcessEnvironment &environment) {
        station.setProcessEnvironment(environment);
        station.start(qEnvironmentVariable("TARVO_STATION"), {});
        if (!station.waitForFinished(30000))
            station.kill();
        return station.readAllStandardError();
    }

private slots:
    void init() {
        test::resetDataDirectory();
        QFile::remove(m_home.filePath(QStringLiteral("tarvo.ini")));
    }

    void withoutDisplayTheReasonIsLoggedAndTheExitCodeIsOne() {
        QProcessEnvironment environment = this->environment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        QProcess station;
        const QByteArray console = runToEnd(station, environment);
        QCOMPARE(station.exitStatus(), QProcess::NormalExit);
        QCOMPARE(station.exitCode(), 1);
        const QByteArray log = test::readRaw(DataDirectory::logFile());
        QVERIFY2(log.startsWith("The station cannot start its window: "), log.constData());
        QVERIFY2(console.contains("The station cannot start its window: "), console.constData());
    }

    // A secret typed on a line of its own or after ':' must not reach the log or the console.
    void badInstallationLineIsNamedByNumberAndKeyOnly_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QByteArray>("named");
        QTest::newRow("colon for equals")
            << QByteArray("secret: hunter2-ssh") << QByteArray("line 3 (key secret)");
        QTest::newRow("secret alone") << QByteArray("hunter2-ssh") << QByteArray("line 3 has no '='");
    }

    void badInstallationLineIsNamedByNumberAndKeyOnly() {
        QFETCH(QByteArray, line);
        QFETCH(QByteArray, named);
        test::writeRaw(m_home.filePath(QStringLiteral("tarvo.ini")),
                       "[login]\nname = counter\n" + line + "\n");
        QProcess station;
        const QByteArray console = runToEnd(station, environment());
        QCOMPARE(station.exitCode(), 1);
        const QByteArray log = test::readRaw(DataDirectory::logFile());
        QVERIFY2(log.contains(named), log.constData());
        QVERIFY2(log.contains(m_home.filePath(QStringLiteral("tarvo.ini")).toUtf8()), log.constData());
        QVERIFY(!log.contains("hunter2"));
        QVERIFY(!console.contains("hunter2"));
    }

    // Started by others' hands: stale temporary files go, a readable settings file is named once,
    // and the data folder and the log end up private.
    void startTidiesUpAndWarnsOfReadableSettings() {
        const QString ini = m_home.filePath(QStringLiteral("tarvo.ini"));
        const QString receipts = m_home.filePath(QStringLiteral("receipts"));
        test::writeRaw(ini, "[login]\nsecret = s3cr3t-value\n[printing]\nbackend = folder\nfolder = " +
                                receipts.toUtf8() + "\n");
        QFile::setPermissions(ini,
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        const QString data = DataDirectory::path();
        test::writeRaw(DataDirectory::filePath(QStringLiteral("urls.json.tmp-Ab12Cd")), "[{\"half");
        QFile::setPermissions(data, QFile::Permissions(0x7755));
        test::writeRaw(receipts + QStringLiteral("/.job-x1Y2z3.part"), "%PDF-1.");
        test::writeRaw(receipts + QStringLiteral("/Document-0001.pdf"), "%PDF-1.4 whole");

        QProcess station;
        station.setProcessEnvironment(environment());
        station.start(qEnvironmentVariable("TARVO_STATION"), {});
        auto stop = qScopeGuard([&station] {
            station.kill();
            station.waitForFinished();
        });
        QTRY_VERIFY_WITH_TIMEOUT(
            test::readRaw(DataDirectory::logFile()).contains("can be read by other users"), 30000);
        QTRY_VERIFY(!QFile::exists(receipts + QStringLiteral("/.job-x1Y2z3.part")));
        QVERIFY(!QFile::exists(DataDirectory::filePath(QStringLiteral("urls.json.tmp-Ab12Cd"))));
        QVERIFY(QFile::exists(receipts + QStringLiteral("/Document-0001.pdf")));
        const QByteArray log = test::readRaw(DataDirectory::logFile());
        QCOMPARE(log.count("can be read by other users"), 1);
        QVERIFY(log.contains(ini.toUtf8()));
        QVERIFY(!log.contains("s3cr3t-value"));
        QCOMPARE(modeOf(data), mode_t(0700));
        QCOMPARE(modeOf(DataDirectory::logFile()), mode_t(0600));
    }
};

QTEST_GUILESS_MAIN(StationStartTest)
#include "tst_station_start.moc"
