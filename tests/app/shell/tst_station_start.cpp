/*
 * Runs the station's executable as a child process and judges it from outside: by exit code,
 * console output, log file and file permissions. Each test prepares the settings file, and where
 * needed a register and leftover files, then starts the station with an environment that points to
 * them. Two tests wait for the station to end by itself, while the others watch the log or a fake
 * server and kill the station at the end. Several checks look for a secret that the test planted
 * and that must not appear in any output.
 */
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

#include "config/data_directory.h"
#include "config/station_config.h"
#include "data/api_client.h"
#include "fake_order_server.h"
#include "scratch_data_dir.h"
#include "test_network.h"

using namespace tarvo;

namespace {

// Gives the permission bits alone, as the mask removes the file type. A path that cannot be read
// gives 0, which equals neither of the modes expected below, so a missing file fails the
// comparison.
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
    // One folder for all tests of the class, so what a test leaves in it is still there for the
    // next; init() removes the settings file for that reason.
    QTemporaryDir m_home;

    // Starts from the test's own environment, so the station also gets the variables that are not
    // replaced here.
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
        // A station that does not end within 30 seconds is killed, so that a hanging start cannot
        // outlast the test.
        if (!station.waitForFinished(30000))
            station.kill();
        return station.readAllStandardError();
    }

private slots:
    void init() {
        test::resetDataDirectory();
        // Without this a settings file from an earlier row would be read by a test that expects
        // none.
        QFile::remove(m_home.filePath(QStringLiteral("tarvo.ini")));
    }

    void withoutDisplayTheReasonIsLoggedAndTheExitCodeIsOne() {
        QProcessEnvironment environment = this->environment();
        // Replaces the offscreen platform with one that needs an X server. With both display
        // variables removed there is none to connect to.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        QProcess station;
        const QByteArray console = runToEnd(station, environment);
        // Qt itself aborts the process when no platform can be loaded, which would count as a
        // crash. A normal exit shows that the station noticed the problem first.
        QCOMPARE(station.exitStatus(), QProcess::NormalExit);
        QCOMPARE(station.exitCode(), 1);
        const QByteArray log = test::readRaw(DataDirectory::logFile());
        // The log was reset before the test, so this must be the first thing written to it;
        // nothing may fail earlier.
        QVERIFY2(log.startsWith("The station cannot start its window: "), log.constData());
        QVERIFY2(console.contains("The station cannot start its window: "), console.constData());
    }

    // A secret typed on a line of its own or after ':' must not reach the log or the console.
    void badInstallationLineIsNamedByNumberAndKeyOnly_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QByteArray>("named");
        QTest::newRow("colon for equals")
            << QByteArray("secret: hunter2-ssh") << QByteArray("line 3 (key secret)");
        // With neither "=" nor ":" the whole line could be the secret, so not even a key is named.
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
        // Only the beginning of the secret is looked for, so a message that cuts it short is
        // caught too.
        QVERIFY(!log.contains("hunter2"));
        QVERIFY(!console.contains("hunter2"));
    }

    // Started by others' hands: stale temporary files go, a readable settings file is named once,
    // and the data folder and the log end up private.
    void startTidiesUpAndWarnsOfReadableSettings() {
        const QString ini = m_home.filePath(QStringLiteral("tarvo.ini"));
        const QString receipts = m_home.filePath(QStringLiteral("receipts"));
        // The folder backend is chosen so that receipts go to a place where the test can leave
        // files beforehand.
        test::writeRaw(ini, "[login]\nsecret = s3cr3t-value\n[printing]\nbackend = folder\nfolder = " +
                                receipts.toUtf8() + "\n");
        // Gives mode 0644. The read rights for group and others are what the warning is about.
        QFile::setPermissions(ini,
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        const QString data = DataDirectory::path();
        // Stands for a register that was being written when the station stopped: a temporary name
        // and half of the content.
        test::writeRaw(DataDirectory::filePath(QStringLiteral("urls.json.tmp-Ab12Cd")), "[{\"half");
        // In Qt's flags each hexadecimal digit is one class of user: owner 7, current user 7,
        // group 5, others 5. On disk that is mode 0755, open enough to show that the start
        // tightens it.
        QFile::setPermissions(data, QFile::Permissions(0x7755));
        // An unfinished receipt, which must go, next to a finished one, which must stay. Tidying
        // up may not empty the whole folder.
        test::writeRaw(receipts + QStringLiteral("/.job-x1Y2z3.part"), "%PDF-1.");
        test::writeRaw(receipts + QStringLiteral("/Document-0001.pdf"), "%PDF-1.4 whole");

        QProcess station;
        station.setProcessEnvironment(environment());
        station.start(qEnvironmentVariable("TARVO_STATION"), {});
        auto stop = qScopeGuard([&station] {
            station.kill();
            station.waitForFinished();
        });
        // This station keeps running, so the test polls the log instead of waiting for the process
        // to end.
        QTRY_VERIFY_WITH_TIMEOUT(
            test::readRaw(DataDirectory::logFile()).contains("can be read by other users"), 30000);
        // Waited for separately, since the log line does not tell whether the receipts folder has
        // been tidied yet. The register's temporary file must be gone by then and is checked
        // without a wait.
        QTRY_VERIFY(!QFile::exists(receipts + QStringLiteral("/.job-x1Y2z3.part")));
        QVERIFY(!QFile::exists(DataDirectory::filePath(QStringLiteral("urls.json.tmp-Ab12Cd"))));
        QVERIFY(QFile::exists(receipts + QStringLiteral("/Document-0001.pdf")));
        const QByteArray log = test::readRaw(DataDirectory::logFile());
        // The warning may appear once only, with the file's path but without the secret that
        // stands in it.
        QCOMPARE(log.count("can be read by other users"), 1);
        QVERIFY(log.contains(ini.toUtf8()));
        QVERIFY(!log.contains("s3cr3t-value"));
        // Group and others lose their access: the folder goes from 0755 to 0700, and the log may
        // be read and written by its owner alone.
        QCOMPARE(modeOf(data), mode_t(0700));
        QCOMPARE(modeOf(DataDirectory::logFile()), mode_t(0600));
    }

    void urlPasswordIsShownNowhere_data() {
        QTest::addColumn<bool>("checkConfig");
        QTest::newRow("--check-config") << true;
        QTest::newRow("a polling station") << false;
    }

    // A password written in a server's URL: the station names the server in its log and on its
    // console (a damaged order, a failing poll), always without the password.
    void urlPasswordIsShownNowhere() {
        QFETCH(bool, checkConfig);
        test::FakeOrderServer server;
        // Host and port as the output should show them. The same pair is put behind the user name
        // and password in the URL below.
        const QByteArray hostAndPort = QUrl(server.baseUrl()).authority().toUtf8();
        const QByteArray url = "https://counter:password@" + hostAndPort;
        // Supplies the login and the CA file that fit the fake server, so the station can connect
        // to it over TLS.
        const StationConfig network = test::TestNetwork::config();
        // The same URL with its password stands in the settings and in the register, so both ways
        // into the output are covered. The poll interval of 300 ms keeps the wait for repeated
        // polls short.
        test::writeRaw(m_home.filePath(QStringLiteral("tarvo.ini")),
                       "[login]\nname = " + network.loginName.toUtf8() +
                           "\nsecret = " + network.loginSecret.toUtf8() +
                           "\n[server]\ndefaultBaseUrl = " + url + "\ncaFile = " + network.caFile.toUtf8() +
                           "\n[orders]\npollIntervalMs = 300\n[printing]\nbackend = folder\nfolder = " +
                           m_home.filePath(QStringLiteral("receipts")).toUtf8() + "\n");
        // The empty token makes --check-config report "token not set"; a running station has to
        // log in first.
        test::writeRaw(DataDirectory::urlsFile(),
                       "[{\"id\":1,\"baseUrl\":\"" + url + "\",\"jwt\":\"\",\"expireAt\":0}]");
        // Scripted before the station starts, so that its very first requests already find their
        // replies.
        server.script(ApiClient::loginPath, test::FakeReply::text(R"({"jwt":"tok","expireAt":9})"));
        // An order with a number for a name is left out, and named by its server.
        server.script(ApiClient::ordersPath,
                      test::FakeReply::json(R"([{"order_id":"7","customer_name":5}])"));

        QProcess station;
        station.setProcessEnvironment(environment());
        auto stop = qScopeGuard([&station] {
            station.kill();
            station.waitForFinished();
        });
        QByteArray console;
        if (checkConfig) {
            station.start(qEnvironmentVariable("TARVO_STATION"), {QStringLiteral("--check-config")});
            QVERIFY(station.waitForFinished(30000));
            console = station.readAllStandardOutput() + station.readAllStandardError();
            // The default URL and the register entry are printed separately, and each must have
            // lost its user name and password.
            QVERIFY2(console.contains("  https://" + hostAndPort + " (token not set)"), console.constData());
            QVERIFY2(console.contains("default base URL: https://" + hostAndPort), console.constData());
            // Checking the configuration only reads files: the server must not have received a
            // single request.
            QVERIFY(server.requests().isEmpty());
        } else {
            // Standard output and error arrive as one stream, so a single read covers everything
            // the station prints.
            station.setProcessChannelMode(QProcess::MergedChannels);
            station.start(qEnvironmentVariable("TARVO_STATION"), {});
            QTRY_VERIFY2_WITH_TIMEOUT(test::readRaw(DataDirectory::logFile()).contains("left out"),
                                      (console += station.readAll()).constData(), 30000);
            // Then the server fails: each failing poll names it on the console.
            server.script(ApiClient::ordersPath, test::FakeReply::text("down", 500));
            // Counted after the reply was changed, so the requests beyond this number are answered
            // with status 500. With 3 so far, the test waits for the fifth.
            const qsizetype polled = server.requestsTo(ApiClient::ordersPath).size();
            QTRY_VERIFY_WITH_TIMEOUT(server.requestsTo(ApiClient::ordersPath).size() >= polled + 2, 30000);
            console += station.readAll();
            QVERIFY2(console.contains("https://" + hostAndPort), console.constData());
        }
        const QByteArray log = test::readRaw(DataDirectory::logFile());
        // Finding no password proves something only if the server is named at all. For
        // --check-config that was seen on the console, and the log need not name it.
        QVERIFY2(checkConfig || log.contains("https://" + hostAndPort), log.constData());
        QVERIFY2(!log.contains("password"), log.constData());
        QVERIFY2(!console.contains("password"), console.constData());
    }
};

QTEST_GUILESS_MAIN(StationStartTest)
#include "tst_station_start.moc"
