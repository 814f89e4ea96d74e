#include <QDir>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

#include "scratch_data_dir.h"

using namespace tarvo;

namespace {

struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

const QByteArray secret = "s3cr3t-Value-91";
const QByteArray token = "jwt-Token-77";

} // namespace

/// The station's command line, run as a shop would run it: a portable copy of the installed layout
/// (bin/tarvo-station, share/tarvo/sounds/spn.mp3) in a scratch folder, with no display at all.
class CommandLineTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void answersWithoutADisplay_data();
    void answersWithoutADisplay();
    void settingsLookupOrder_data();
    void settingsLookupOrder();
    void existingButUnreadableFileWins_data();
    void existingButUnreadableFileWins();
    void checkConfigReportsAUsableSetup();
    void checkConfigRejectsABrokenSetup_data();
    void checkConfigRejectsABrokenSetup();
    void checkConfigListsThePrinters();
    void checkConfigReadsThePrintRecords_data();
    void checkConfigReadsThePrintRecords();
    void checkConfigNeverShowsTheShopPassword_data();
    void checkConfigNeverShowsTheShopPassword();

private:
    [[nodiscard]] QString place(const QString &name) const;
    [[nodiscard]] Run station(const QStringList &arguments) const;
    /// Settings in the place `name`, with the login name "counter-<name>".
    void writeSettings(const QString &name, const QByteArray &extra = {}) const;

    QTemporaryDir m_root;
    QString m_station;
    QString m_dataDir;
    QProcessEnvironment m_environment;
};

void CommandLineTest::initTestCase() {
    QVERIFY(m_root.isValid());
    const QString built = qEnvironmentVariable("TARVO_STATION");
    QVERIFY(QFile::exists(built));
    m_station = m_root.filePath(QStringLiteral("portable/bin/tarvo-station"));
    QVERIFY(QDir().mkpath(QFileInfo(m_station).path()));
    // A hard link where the file system allows it: the station is large.
    if (::link(QFile::encodeName(built).constData(), QFile::encodeName(m_station).constData()) != 0)
        QVERIFY(QFile::copy(built, m_station));
    const QString clip = m_root.filePath(QStringLiteral("portable/share/tarvo/sounds/spn.mp3"));
    QVERIFY(QDir().mkpath(QFileInfo(clip).path()));
    QVERIFY(QFile::copy(QStringLiteral(TARVO_ALERT_CLIP), clip));
}

void CommandLineTest::init() {
    m_dataDir = test::resetDataDirectory();
    for (const QString &name : QStringList{"named", "home", "dir1", "dir2", "beside"})
        QFile::remove(place(name));
    m_environment = QProcessEnvironment::systemEnvironment();
    // Any attempt to open a window fails at once: there is no display.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "TARVO_CONFIG"})
        m_environment.remove(QString::fromLatin1(name));
    m_environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    m_environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_root.filePath(QStringLiteral("config-home")));
    m_environment.insert(QStringLiteral("XDG_CONFIG_DIRS"), m_root.filePath(QStringLiteral("dir1")) +
                                                                QLatin1Char(':') +
                                                                m_root.filePath(QStringLiteral("dir2")));
}

QString CommandLineTest::place(const QString &name) const {
    if (name == QLatin1String("named"))
        return m_root.filePath(QStringLiteral("named/station.ini"));
    if (name == QLatin1String("home"))
        return m_root.filePath(QStringLiteral("config-home/tarvo/tarvo.ini"));
    if (name == QLatin1String("beside"))
        return m_root.filePath(QStringLiteral("portable/bin/tarvo.ini"));
    return m_root.filePath(name + QStringLiteral("/tarvo/tarvo.ini"));
}

Run CommandLineTest::station(const QStringList &arguments) const {
    QProcess process;
    process.setProcessEnvironment(m_environment);
    process.start(m_station, arguments);
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

void CommandLineTest::writeSettings(const QString &name, const QByteArray &extra) const {
    test::writeRaw(place(name), "[login]\nname = counter-" + name.toUtf8() + "\nsecret = \"" + secret +
                                    "\"\n[printing]\nbackend = folder\nfolder = " +
                                    m_root.filePath(QStringLiteral("receipts")).toUtf8() + "\n" + extra);
}

void CommandLineTest::answersWithoutADisplay_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("stdoutHolds");
    QTest::addColumn<QString>("stderrHolds");
    QTest::newRow("version") << QStringList{"--version"} << 0
                             << QStringLiteral("tarvo-station " TARVO_VERSION "\n") << QString();
    QTest::newRow("help") << QStringList{"--help"} << 0 << QStringLiteral("--check-config") << QString();
    QTest::newRow("unknown option") << QStringList{"--bogus"} << 2 << QString()
                                    << QStringLiteral("Unknown option 'bogus'");
    QTest::newRow("option without its value")
        << QStringList{"--check-config", "-platform"} << 2 << QString() << QStringLiteral("Usage:");
}

void CommandLineTest::answersWithoutADisplay() {
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, stdoutHolds);
    QFETCH(QString, stderrHolds);
    const Run run = station(arguments);
    QVERIFY2(run.out.contains(stdoutHolds), qPrintable(run.out));
    QVERIFY2(run.err.contains(stderrHolds), qPrintable(run.err));
    if (exitCode == 2)
        QVERIFY2(run.err.contains(QStringLiteral("--check-config")), qPrintable(run.err)); // the usage
    QCOMPARE(run.exitCode, exitCode);
}

void CommandLineTest::settingsLookupOrder_data() {
    QTest::addColumn<QString>("named"); // TARVO_CONFIG: "", "present" or "missing"
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QString>("used"); // the place that wins, or "" for none
    QTest::addColumn<int>("exitCode");
    const QStringList all{"home", "dir1", "dir2", "beside"};
    QTest::newRow("TARVO_CONFIG first") << "present" << all << "named" << 0;
    QTest::newRow("TARVO_CONFIG missing: told, next place used") << "missing" << all << "home" << 1;
    QTest::newRow("config home") << "" << all << "home" << 0;
    QTest::newRow("first config dir") << "" << QStringList{"dir1", "dir2", "beside"} << "dir1" << 0;
    QTest::newRow("second config dir") << "" << QStringList{"dir2", "beside"} << "dir2" << 0;
    QTest::newRow("beside the executable") << "" << QStringList{"beside"} << "beside" << 0;
    QTest::newRow("none") << "" << QStringList{} << "" << 1;
}

void CommandLineTest::settingsLookupOrder() {
    QFETCH(QString, named);
    QFETCH(QStringList, present);
    QFETCH(QString, used);
    QFETCH(int, exitCode);
    if (named == QLatin1String("present"))
        writeSettings(QStringLiteral("named"));
    if (!named.isEmpty())
        m_environment.insert(QStringLiteral("TARVO_CONFIG"), place(QStringLiteral("named")));
    for (const QString &name : present)
        writeSettings(name);

    const Run run = station({QStringLiteral("--check-config")});
    const QString expected = used.isEmpty() ? QStringLiteral("none (the defaults apply)") : place(used);
    QVERIFY2(run.out.contains(QStringLiteral("settings file: ") + expected + QLatin1Char('\n')),
             qPrintable(run.out));
    if (!used.isEmpty())
        QVERIFY2(run.out.contains(QStringLiteral("login name: counter-") + used), qPrintable(run.out));
    if (named == QLatin1String("missing"))
        QVERIFY2(run.err.contains(
                     QStringLiteral("TARVO_CONFIG names %1, which does not exist").arg(place("named"))),
                 qPrintable(run.err));
    QCOMPARE(run.exitCode, exitCode);
}

void CommandLineTest::existingButUnreadableFileWins_data() {
    QTest::addColumn<bool>("directory");
    QTest::newRow("no read permission") << false;
    QTest::newRow("a folder in its place") << true;
}

void CommandLineTest::existingButUnreadableFileWins() {
    QFETCH(bool, directory);
    const QString home = place(QStringLiteral("home"));
    auto cleanUp = qScopeGuard([home] { QDir(home).removeRecursively(); });
    if (directory) {
        QVERIFY(QDir().mkpath(home));
    } else {
        if (::geteuid() == 0)
            QSKIP("root reads every file");
        writeSettings(QStringLiteral("home"));
        QVERIFY(QFile::setPermissions(home, QFileDevice::WriteOwner));
    }
    writeSettings(QStringLiteral("dir1"));

    // Using the next file instead would log in with settings the shop did not choose.
    const Run run = station({QStringLiteral("--check-config")});
    QVERIFY2(run.out.contains(QStringLiteral("settings file: ") + home + QLatin1Char('\n')),
             qPrintable(run.out));
    QVERIFY2(run.err.contains(QStringLiteral("cannot read installation settings ") + home),
             qPrintable(run.err));
    QCOMPARE(run.exitCode, 1);
}

void CommandLineTest::checkConfigReportsAUsableSetup() {
    // Order servers that listen: the check must not contact them.
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    const QString url = QStringLiteral("https://127.0.0.1:%1").arg(server.serverPort());
    test::writeRaw(m_dataDir + QStringLiteral("/urls.json"),
                   "[{\"id\":1,\"baseUrl\":\"" + url.toUtf8() + "/a\",\"jwt\":\"" + token +
                       "\",\"expireAt\":0},{\"id\":2,\"baseUrl\":\"" + url.toUtf8() +
                       "/b\",\"jwt\":\"\",\"expireAt\":0}]");
    writeSettings(QStringLiteral("home"), "[orders]\npollIntervalMs = 15000\nautoAccept = 30\n"
                                          "[alert]\nvolume = 60\nescalateAfterMinutes = 5\n");

    const Run run = station({QStringLiteral("--check-config")});
    QCOMPARE(run.err, QString());
    const QStringList expected{
        QStringLiteral("settings file: ") + place(QStringLiteral("home")),
        QStringLiteral("login name: counter-home"),
        QStringLiteral("login secret: set"),
        QStringLiteral("poll interval: 15 s"),
        QStringLiteral("data folder: ") + m_dataDir,
        QStringLiteral("order servers: 2"),
        QStringLiteral("  %1/a (token set)").arg(url),
        QStringLiteral("  %1/b (token not set)").arg(url),
        QStringLiteral("print backend: folder ") + m_root.filePath(QStringLiteral("receipts")),
        QStringLiteral("default printer: "),
        QStringLiteral("alert sound: ") +
            m_root.filePath(QStringLiteral("portable/share/tarvo/sounds/spn.mp3")),
        QStringLiteral("alert volume: 60 %"),
        QStringLiteral("alert escalation: after 5 min waiting"),
        QStringLiteral("auto accept: after the receipt printed, due in 30 min"),
    };
    for (const QString &line : expected)
        QVERIFY2(run.out.contains(line), qPrintable(line + QStringLiteral(" missing from:\n") + run.out));
    QVERIFY(!run.out.contains(QString::fromLatin1(secret)));
    QVERIFY(!run.out.contains(QString::fromLatin1(token)));
    QCOMPARE(run.exitCode, 0);
    QVERIFY(!server.waitForNewConnection(0));
}

void CommandLineTest::checkConfigRejectsABrokenSetup_data() {
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QByteArray>("urls");
    QTest::addColumn<QString>("reason");
    const QByteArray good = "[login]\nname = n\nsecret = " + secret + "\n";
    QTest::newRow("unknown print backend")
        << good + "[printing]\nbackend = telex\n"
        << QByteArray() << "printing/backend must be cups, folder or escpos";
    QTest::newRow("alert volume out of range")
        << good + "[printing]\nbackend = folder\n[alert]\nvolume = 0\n"
        << QByteArray() << "alert/volume must be a whole number from 1 to 100";
    QTest::newRow("auto accept span not offered")
        << good + "[printing]\nbackend = folder\n[orders]\nautoAccept = 20\n"
        << QByteArray() << "orders/autoAccept must be off, on or one of the minutes 15, 30, 45";
    QTest::newRow("unknown printer kind")
        << good + "[printer.Kitchen]\nkind = cook\nbackend = cups\n"
        << QByteArray() << "installation settings %1: printer.Kitchen/kind must be receipt or kitchen";
    QTest::newRow("kitchen printer without destination")
        << good + "[printer.Kitchen]\nkind = kitchen\nbackend = escpos\nwidthDots = 576\n"
        << QByteArray() << "installation settings %1: printer.Kitchen has no destination";
    QTest::newRow("no secret") << QByteArray("[login]\nname = n\n[printing]\nbackend = folder\n")
                               << QByteArray() << "name and secret must both be set";
    QTest::newRow("CA file missing")
        << good + "[server]\ncaFile = /nonexistent/ca.pem\n[printing]\nbackend = folder\n"
        << QByteArray() << "cannot read the CA file /nonexistent/ca.pem";
    QTest::newRow("damaged server register")
        << good + "[printing]\nbackend = folder\n"
        // cut off inside the token
        << "[{\"id\":1,\"baseUrl\":\"https://o.example\",\"jwt\":\"" + token
        << "urls.json is damaged: not valid JSON";
}

void CommandLineTest::checkConfigRejectsABrokenSetup() {
    QFETCH(QByteArray, settings);
    QFETCH(QByteArray, urls);
    QFETCH(QString, reason);
    test::writeRaw(place(QStringLiteral("home")), settings);
    if (!urls.isNull())
        test::writeRaw(m_dataDir + QStringLiteral("/urls.json"), urls);

    const Run run = station({QStringLiteral("--check-config")});
    if (reason.contains(QLatin1String("%1")))
        reason = reason.arg(place(QStringLiteral("home")));
    QVERIFY2(run.err.contains(reason), qPrintable(run.err));
    QVERIFY(!(run.out + run.err).contains(QString::fromLatin1(secret)));
    QVERIFY(!(run.out + run.err).contains(QString::fromLatin1(token)));
    QCOMPARE(run.exitCode, 1);
}

void CommandLineTest::checkConfigListsThePrinters() {
    const QString kitchen = m_root.filePath(QStringLiteral("kitchen"));
    writeSettings(QStringLiteral("home"),
                  "[printer.Counter]\nfolder = " + m_root.filePath(QStringLiteral("receipts")).toUtf8() +
                      "\n[printer.Kitchen]\nkind = kitchen\nfolder = " + kitchen.toUtf8() +
                      "\nexcept = cola, beer\n[printer.Bar]\nkind = kitchen\npaper = 52mm\n"
                      "device = tcp://10.1.2.3\nonly = cola, beer\ncopies = 2\n");
    const Run run = station({QStringLiteral("--check-config")});
    const QStringList expected{
        QStringLiteral("printers: 3\n"),
        QStringLiteral(
            "  Counter: customer receipt, folder %1, paper of the printer panel, copies of the printer "
            "panel, all items\n")
            .arg(m_root.filePath(QStringLiteral("receipts"))),
        QStringLiteral("  Kitchen: kitchen ticket, folder %1, 80mm, 1 copy, all but cola, beer\n")
            .arg(kitchen),
        QStringLiteral(
            "  Bar: kitchen ticket, ESC/POS tcp://10.1.2.3:9100, 52mm, 2 copies, only cola, beer\n"),
        // The example's [printing] is left as it was: it is told, not silently ignored.
        QStringLiteral("[printing] backend, folder, device and widthDots are not used"),
    };
    for (const QString &line : expected)
        QVERIFY2(run.out.contains(line), qPrintable(line + QStringLiteral(" missing from:\n") + run.out));
    QCOMPARE(run.err, QString());
    QCOMPARE(run.exitCode, 0);
}

void CommandLineTest::checkConfigReadsThePrintRecords_data() {
    QTest::addColumn<QByteArray>("printedIds"); // null: no such file
    QTest::addColumn<QByteArray>("journal");    // null: none; "/": a folder in its place
    QTest::addColumn<bool>("receiptFolderIsAFile");
    QTest::addColumn<bool>("problem");
    QTest::addColumn<QString>("told"); // <data>: the data folder; <receipts>: the receipt folder
    const QByteArray line = "{\"time\":\"2024-03-01T14:05:09.000Z\",\"server\":\"https://o.example\","
                            "\"orderId\":\"17\",\"copy\":1,\"copies\":1,\"printer\":\"Counter\","
                            "\"kind\":\"auto\",\"outcome\":\"sent\"}\n";
    QTest::newRow("a history") << QByteArray("17,,18") << line + line << false << false
                               << "printed-order register: <data>/printed_ids.json (2 orders)\n"
                                  "print journal: <data>/print_journal.jsonl (2 lines)";
    QTest::newRow("none yet") << QByteArray() << QByteArray() << false << false
                              << "printed-order register: none yet\nprint journal: none yet";
    QTest::newRow("register of garbage")
        << QByteArray("17,\xff\xfe") << QByteArray() << false << true
        << "the printed-order register <data>/printed_ids.json holds bytes that are no order ids";
    QTest::newRow("journal of garbage") << QByteArray() << QByteArray("\x89PNG\r\n\x1a\n") << false << true
                                        << "the print journal <data>/print_journal.jsonl cannot be read";
    QTest::newRow("a folder for a journal") << QByteArray() << QByteArray("/") << false << true
                                            << "the print journal <data>/print_journal.jsonl is not a file";
    QTest::newRow("a file for the receipt folder")
        << QByteArray() << QByteArray() << true << true
        << "cannot create the print folder <receipts>: a file is in its place";
}

// What the station would find of the receipts printed so far, and the printer it would print on.
void CommandLineTest::checkConfigReadsThePrintRecords() {
    QFETCH(QByteArray, printedIds);
    QFETCH(QByteArray, journal);
    QFETCH(bool, receiptFolderIsAFile);
    QFETCH(bool, problem);
    QFETCH(QString, told);
    writeSettings(QStringLiteral("home"));
    const QString receipts = m_root.filePath(QStringLiteral("receipts"));
    QDir(receipts).removeRecursively();
    QFile::remove(receipts);
    if (receiptFolderIsAFile)
        test::writeRaw(receipts, "a file");
    if (!printedIds.isNull())
        test::writeRaw(m_dataDir + QStringLiteral("/printed_ids.json"), printedIds);
    if (journal == "/")
        QVERIFY(QDir().mkpath(m_dataDir + QStringLiteral("/print_journal.jsonl/inside")));
    else if (!journal.isNull())
        test::writeRaw(m_dataDir + QStringLiteral("/print_journal.jsonl"), journal);
    const QStringList before = QDir(m_dataDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    const Run run = station({QStringLiteral("--check-config")});
    told.replace(QStringLiteral("<data>"), m_dataDir).replace(QStringLiteral("<receipts>"), receipts);
    QVERIFY2((problem ? run.err : run.out).contains(told), qPrintable(run.out + run.err));
    QCOMPARE(run.exitCode, problem ? 1 : 0);
    // A check changes nothing: the files stay where and as they were.
    QCOMPARE(QDir(m_dataDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
}

void CommandLineTest::checkConfigNeverShowsTheShopPassword_data() {
    QTest::addColumn<QByteArray>("database");
    QTest::addColumn<QStringList>("hidden"); // pieces of the password
    QTest::newRow("URL with a bare % in the password")
        << QByteArray("postgresql://tarvo:50%off@shop-db.invalid/tarvo") << QStringList{"50%off", "%off"};
    QTest::newRow("pairs with a blank in the password")
        << QByteArray("host=shop-db.invalid user=tarvo password=ab cd dbname=tarvo")
        << QStringList{"ab cd", "\"cd\""};
}

// A connection string that cannot be read is told by a fixed message: the client library's own
// quotes the piece it could not read, which is the password.
void CommandLineTest::checkConfigNeverShowsTheShopPassword() {
    QFETCH(QByteArray, database);
    QFETCH(QStringList, hidden);
    writeSettings(QStringLiteral("home"), "[shop]\ndatabase = " + database + "\n");

    const Run run = station({QStringLiteral("--check-config")});
    QVERIFY2(run.err.contains(QStringLiteral("the [shop] database setting cannot be read")),
             qPrintable(run.err));
    for (const QString &piece : hidden)
        QVERIFY2(!(run.out + run.err).contains(piece), qPrintable(run.out + run.err));
    QCOMPARE(run.exitCode, 1);
}

QTEST_GUILESS_MAIN(CommandLineTest)
#include "tst_command_line.moc"
