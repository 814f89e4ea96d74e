#include <memory>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include "config/station_config.h"
#include "shop/shop_schema.h"
#include "simulator_process.h"
#include "test_network.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

constexpr int pollMs = 500;
constexpr int deadlineMs = 1500;
constexpr int leaseMs = 2 * pollMs + deadlineMs;

const QString fakeClockLibrary = QStringLiteral("/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1");

// One station process with its own data folder, settings and receipt folder. `clock`: an offset
// for faketime ("+10m"), with which the station's clock is that much off.
class StationProcess {
public:
    StationProcess(const QString &home, const QString &name, const QString &database, const QString &server,
                   const QString &gate = QString(), const QString &clock = QString())
        : m_home(home + QLatin1Char('/') + name) {
        QDir().mkpath(m_home);
        const StationConfig network = TestNetwork::config();
        QFile ini(m_home + QStringLiteral("/tarvo.ini"));
        if (!ini.open(QIODevice::WriteOnly))
            qFatal("cannot write the station's settings");
        ini.write(
            QStringLiteral("[login]\nname=%1\nsecret=%2\n[server]\ncaFile=%3\n[orders]\npollIntervalMs=%4\n"
                           "[network]\ndeadlineMs=%5\n[shop]\ndatabase=%6\nstation=%7\n")
                .arg(network.loginName, network.loginSecret, network.caFile)
                .arg(pollMs)
                .arg(deadlineMs)
                .arg(database, name)
                .toUtf8());
        ini.close();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TARVO_CONFIG"), ini.fileName());
        environment.insert(QStringLiteral("TARVO_DATA_DIR"), dataFolder());
        if (!gate.isEmpty())
            environment.insert(QStringLiteral("TARVO_PRINT_GATE"), gate);
        if (!clock.isEmpty()) {
            // Preloaded rather than through the faketime command, which runs the station as its
            // child: killing it would leave the station running. Timers keep the true steady clock.
            environment.insert(QStringLiteral("LD_PRELOAD"), fakeClockLibrary);
            environment.insert(QStringLiteral("FAKETIME"), clock);
            environment.insert(QStringLiteral("FAKETIME_DONT_FAKE_MONOTONIC"), QStringLiteral("1"));
        }
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput,
                         [this] { m_output += m_process.readAllStandardOutput(); });
        m_process.start(QStringLiteral(TARVO_SHOP_STATION), {server, receiptFolder()});
    }
    ~StationProcess() { stop(); }
    StationProcess(const StationProcess &) = delete;
    StationProcess &operator=(const StationProcess &) = delete;

    void stop() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill(); // SIGKILL: the station gets no chance to tidy up
            m_process.waitForFinished(5000);
        }
    }
    /// SIGTERM, as a logout or a service manager stops it; true when it ended by itself.
    bool terminate() {
        askToStop();
        return endsCleanlyWithin(10000);
    }
    void askToStop() { m_process.terminate(); }
    [[nodiscard]] bool endsCleanlyWithin(int ms) {
        return m_process.waitForFinished(ms) && m_process.exitStatus() == QProcess::NormalExit &&
               m_process.exitCode() == 0;
    }
    [[nodiscard]] bool running() const { return m_process.state() != QProcess::NotRunning; }
    [[nodiscard]] QString dataFolder() const { return m_home + QStringLiteral("/data"); }
    [[nodiscard]] QString receiptFolder() const { return m_home + QStringLiteral("/receipts"); }
    [[nodiscard]] int outputLines(const QByteArray &line) const { return int(m_output.count(line + '\n')); }
    [[nodiscard]] bool said(const QByteArray &text) const { return m_output.contains(text); }
    [[nodiscard]] int receipts() const { return int(QDir(receiptFolder()).entryList(QDir::Files).size()); }
    [[nodiscard]] QByteArray log() const {
        QFile file(dataFolder() + QStringLiteral("/logs.txt"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    [[nodiscard]] QByteArray journal() const {
        QFile file(dataFolder() + QStringLiteral("/print_journal.jsonl"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    /// The orders whose receipts went out, in the order of the journal.
    [[nodiscard]] QStringList printedOrders() const {
        QFile file(dataFolder() + QStringLiteral("/print_journal.jsonl"));
        QStringList ids;
        if (!file.open(QIODevice::ReadOnly))
            return ids;
        for (const QByteArray &line : file.readAll().split('\n')) {
            const QJsonObject object = QJsonDocument::fromJson(line).object();
            if (object.value("kind").toString() == "auto" && object.value("outcome").toString() == "sent")
                ids.append(object.value("orderId").toString());
        }
        return ids;
    }

private:
    QString m_home;
    QProcess m_process;
    QByteArray m_output;
};

QString databaseIn(const QString &folder) {
    return QStringLiteral("host=%1 user=tarvo dbname=tarvo").arg(folder);
}

void fixture(const QString &action, const QString &folder) {
    QProcess script;
    script.setProcessChannelMode(QProcess::ForwardedChannels);
    script.start(qEnvironmentVariable("TARVO_PG_FIXTURE"), {action, folder});
    QVERIFY(script.waitForFinished(60000));
    QCOMPARE(script.exitCode(), 0);
}

QStringList duplicates(const QStringList &ids) {
    QStringList seen;
    QStringList twice;
    for (const QString &id : ids) {
        if (seen.contains(id))
            twice.append(id);
        seen.append(id);
    }
    return twice;
}

} // namespace

// Station processes of one shop against the order server simulator and a private PostgreSQL.
class ShopStationsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY2(!qEnvironmentVariable("TARVO_PG_DIR").isEmpty(), "run through ctest");
        // A database that starts empty for each test.
        fixture(QStringLiteral("stop"), qEnvironmentVariable("TARVO_PG_RESTART_DIR"));
    }

    void init() { QVERIFY(m_home.isValid()); }

    // Orders arriving over time, two stations polling: each order has exactly one receipt between them.
    void twoStationsPrintEachOrderOnce() {
        const QString database = freshDatabase(QStringLiteral("together"));
        auto simulator = std::make_unique<SimulatorProcess>(
            TARVO_ORDER_SERVER_SIM, QStringList{"--initial-orders", "4", "--seed", "5", "--interval", "1"});
        StationProcess counter(home(), QStringLiteral("Counter"), database, simulator->baseUrl());
        StationProcess kitchen(home(), QStringLiteral("Kitchen"), database, simulator->baseUrl());
        QTest::qWait(7000);
        // No new orders, and time for the last receipts to go out, before the stations stop.
        simulator.reset();
        QTest::qWait(2 * pollMs + 500);
        counter.stop();
        kitchen.stop();
        const QStringList printed = counter.printedOrders() + kitchen.printedOrders();
        QVERIFY2(duplicates(printed).isEmpty(), qPrintable(duplicates(printed).join(',')));
        QVERIFY2(printed.size() >= 5, qPrintable(printed.join(',')));
        QCOMPARE(counter.receipts(), counter.printedOrders().size());
        QCOMPARE(kitchen.receipts(), kitchen.printedOrders().size());
    }

    // Two stations started at the same moment against an empty database: one set of tables at the
    // latest version, no error told by either, and the orders printed once between them.
    void twoStationsStartingAtOnce() {
        const QString database = freshDatabase(QStringLiteral("at_once"));
        SimulatorProcess simulator(TARVO_ORDER_SERVER_SIM,
                                   {"--initial-orders", "4", "--seed", "5", "--interval", "3600"});
        StationProcess counter(home(), QStringLiteral("Counter"), database, simulator.baseUrl());
        StationProcess kitchen(home(), QStringLiteral("Kitchen"), database, simulator.baseUrl());
        QTRY_VERIFY_WITH_TIMEOUT(!(counter.printedOrders() + kitchen.printedOrders()).isEmpty(), 15000);
        QTest::qWait(2 * pollMs + 500);
        counter.stop();
        kitchen.stop();
        QCOMPARE(psql(database, "SELECT string_agg(version::text, ',') FROM tarvo_schema"),
                 QString::number(ShopSchema::latest));
        QVERIFY2(!counter.log().contains("Shop register"), counter.log().constData());
        QVERIFY2(!kitchen.log().contains("Shop register"), kitchen.log().constData());
        const QStringList printed = counter.printedOrders() + kitchen.printedOrders();
        QVERIFY2(duplicates(printed).isEmpty(), qPrintable(printed.join(',')));
    }

    // A station killed between its claim and its print: the other prints that order once the lease
    // ran out, at its next poll, and says whose claim it took over.
    void killedStationsOrderIsTakenOver() {
        const QString database = freshDatabase(QStringLiteral("takeover"));
        SimulatorProcess simulator(TARVO_ORDER_SERVER_SIM,
                                   {"--initial-orders", "6", "--seed", "24", "--interval", "3600"});
        StationProcess counter(home(), QStringLiteral("Counter"), database, simulator.baseUrl(),
                               m_home.filePath(QStringLiteral("never")));
        QTRY_VERIFY_WITH_TIMEOUT(counter.outputLines("printing") == 1, 15000);
        counter.stop();
        QElapsedTimer sinceKill;
        sinceKill.start();
        StationProcess kitchen(home(), QStringLiteral("Kitchen"), database, simulator.baseUrl());
        QTRY_VERIFY_WITH_TIMEOUT(
            kitchen.log().contains("Counter claimed it and did not print it within the lease"),
            leaseMs + pollMs + 5000);
        QVERIFY(sinceKill.elapsed() >= leaseMs - 200);
        // The order the killed station held is printed here, once.
        static const QRegularExpression takenOver(
            QStringLiteral("Order (\\S+) from \\S+: Counter claimed it"));
        const QString orderId = takenOver.match(QString::fromUtf8(kitchen.log())).captured(1);
        QVERIFY(!orderId.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(kitchen.printedOrders().contains(orderId), 5000);
        // Its journal line says whose claim it took over.
        const QByteArray idMember = QStringLiteral("\"orderId\":\"%1\"").arg(orderId).toUtf8();
        QByteArray line;
        for (const QByteArray &each : kitchen.journal().split('\n')) {
            if (each.contains(idMember))
                line = each;
        }
        QVERIFY2(line.contains("\"takenOverFrom\":\"Counter\""), line.constData());
        QCOMPARE(counter.receipts(), 0);
        QVERIFY2(duplicates(kitchen.printedOrders()).isEmpty(),
                 qPrintable(kitchen.printedOrders().join(',')));
        QCOMPARE(kitchen.receipts(), kitchen.printedOrders().size());
    }

    // A station stopped mid-shift (closed, or killed) and started again at once, as its autostart
    // does: it is itself in the shop at once (never printing alone) and prints nothing the shop
    // printed; stopped cleanly, it freed its name meanwhile.
    void restartedStationPrintsNothingAgain_data() {
        QTest::addColumn<bool>("clean");
        QTest::newRow("SIGTERM") << true;
        QTest::newRow("SIGKILL") << false;
    }

    void restartedStationPrintsNothingAgain() {
        QFETCH(bool, clean);
        const QString database = freshDatabase(QStringLiteral("restart_") +
                                               QString::fromLatin1(QTest::currentDataTag()).toLower());
        SimulatorProcess simulator(TARVO_ORDER_SERVER_SIM,
                                   {"--initial-orders", "8", "--seed", "5", "--interval", "2"});
        StationProcess counter(home(), QStringLiteral("Counter"), database, simulator.baseUrl());
        auto kitchen = std::make_unique<StationProcess>(home(), QStringLiteral("Kitchen"), database,
                                                        simulator.baseUrl());
        const auto printedInShop = [&counter, &kitchen] {
            return counter.printedOrders().size() + kitchen->printedOrders().size();
        };
        QTRY_VERIFY_WITH_TIMEOUT(printedInShop() > 0, 15000);
        QTest::qWait(2 * pollMs + 500);
        if (clean) {
            QVERIFY(kitchen->terminate());
            QCOMPARE(psql(database, "SELECT count(*) FROM tarvo_stations WHERE name = 'Kitchen'"),
                     QStringLiteral("0"));
        } else {
            kitchen->stop();
        }
        const qsizetype printedBefore = printedInShop();
        kitchen = std::make_unique<StationProcess>(home(), QStringLiteral("Kitchen"), database,
                                                   simulator.baseUrl());
        // New orders arrive every two seconds, and the restarted station polls twice a second:
        // two of them printed in the shop, and it has seen every order many times.
        QTRY_VERIFY_WITH_TIMEOUT(printedInShop() >= printedBefore + 2, 15000);
        QTest::qWait(2 * pollMs + 500);
        counter.stop();
        kitchen->stop();
        QCOMPARE(kitchen->outputLines("failing shop-register"), 0);
        const QStringList printed = counter.printedOrders() + kitchen->printedOrders();
        QVERIFY2(duplicates(printed).isEmpty(), qPrintable(duplicates(printed).join(',')));
    }

    // A station closed while a receipt is on its way to the printer: it ends only once that receipt
    // went out and was recorded, starts no other, and started again it prints that order never again.
    void closedMidReceiptFinishesItFirst() {
        const QString database = freshDatabase(QStringLiteral("closed_mid_receipt"));
        SimulatorProcess simulator(TARVO_ORDER_SERVER_SIM,
                                   {"--initial-orders", "4", "--seed", "5", "--interval", "2"});
        const QString gate = m_home.filePath(QStringLiteral("printer-takes-it"));
        auto counter = std::make_unique<StationProcess>(home(), QStringLiteral("Counter"), database,
                                                        simulator.baseUrl(), gate);
        QTRY_VERIFY_WITH_TIMEOUT(counter->outputLines("printing") == 1, 15000);
        counter->askToStop();
        QTest::qWait(2 * pollMs);
        QVERIFY2(counter->running(), "the station quit with its receipt half way to the printer");
        QFile taken(gate);
        QVERIFY(taken.open(QIODevice::WriteOnly));
        taken.close();
        QVERIFY(counter->endsCleanlyWithin(10000));
        QCOMPARE(counter->outputLines("printing"), 1);
        const QStringList beforeRestart = counter->printedOrders();
        QCOMPARE(beforeRestart.size(), 1);
        QCOMPARE(counter->receipts(), 1);

        counter = std::make_unique<StationProcess>(home(), QStringLiteral("Counter"), database,
                                                   simulator.baseUrl());
        QTRY_VERIFY_WITH_TIMEOUT(counter->printedOrders().size() > 1, 15000);
        QTest::qWait(2 * pollMs + 500);
        counter->stop();
        const QStringList printed = counter->printedOrders();
        QVERIFY2(duplicates(printed).isEmpty(), qPrintable(printed.join(',')));
        QCOMPARE(counter->receipts(), printed.size());
    }

    // Both stations' printers fail (their receipt folders gone) and one comes back: that station
    // prints the waiting and the new orders, each once between the two.
    void bothPrintersFailThenOneComesBack() {
        const QString database = freshDatabase(QStringLiteral("printers"));
        SimulatorProcess simulator(TARVO_ORDER_SERVER_SIM,
                                   {"--initial-orders", "2", "--seed", "7", "--interval", "1"});
        StationProcess counter(home(), QStringLiteral("Counter"), database, simulator.baseUrl());
        StationProcess kitchen(home(), QStringLiteral("Kitchen"), database, simulator.baseUrl());
        QTRY_VERIFY_WITH_TIMEOUT(!(counter.printedOrders() + kitchen.printedOrders()).isEmpty(), 15000);
        // A file in each receipt folder's place: no job can be written.
        for (const StationProcess *station : {&counter, &kitchen}) {
            QVERIFY(QDir().mkpath(station->receiptFolder()));
            QVERIFY(
                QDir().rename(station->receiptFolder(), station->receiptFolder() + QStringLiteral(".away")));
            QFile blocker(station->receiptFolder());
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        QTRY_VERIFY_WITH_TIMEOUT(counter.outputLines("failing printer") == 1 &&
                                     kitchen.outputLines("failing printer") == 1,
                                 15000);
        QTest::qWait(2 * leaseMs);
        QVERIFY(QFile::remove(counter.receiptFolder()));
        QVERIFY(QDir().rename(counter.receiptFolder() + QStringLiteral(".away"), counter.receiptFolder()));
        const int counterBefore = counter.printedOrders().size();
        // The orders that waited, and new ones after them.
        QTRY_VERIFY_WITH_TIMEOUT(counter.printedOrders().size() >= counterBefore + 6, 20000);
        // The station's output is read as it comes, and the receipts that waited go out in a burst.
        QTRY_COMPARE_WITH_TIMEOUT(counter.outputLines("fine printer"), 1, 5000);
        QTest::qWait(pollMs);
        QCOMPARE(counter.outputLines("fine printer"), 1);
        counter.stop();
        kitchen.stop();
        const QStringList printed = counter.printedOrders() + kitchen.printedOrders();
        QVERIFY2(duplicates(printed).isEmpty(), qPrintable(duplicates(printed).join(',')));
        QCOMPARE(counter.receipts(), counter.printedOrders().size());
    }

    // A station whose clock is minutes off judges which stations are live as the others do: by the
    // database's clock. Told by its warning about a server the other station does not know, given
    // while that station is live and taken back once it died.
    void stationWithItsClockOffSeesLiveStations_data() {
        QTest::addColumn<QString>("clock");
        QTest::newRow("ahead") << "+10m";
        QTest::newRow("behind") << "-10m";
    }

    void stationWithItsClockOffSeesLiveStations() {
        QFETCH(QString, clock);
        if (!QFile::exists(fakeClockLibrary))
            QSKIP("faketime is not installed (scripts/install-deps installs it)");
        const QString database =
            freshDatabase(QStringLiteral("clock_") + QString::fromLatin1(QTest::currentDataTag()));
        SimulatorProcess kitchenServer(TARVO_ORDER_SERVER_SIM,
                                       {"--initial-orders", "1", "--interval", "3600"});
        SimulatorProcess counterServer(TARVO_ORDER_SERVER_SIM,
                                       {"--initial-orders", "1", "--interval", "3600"});
        StationProcess counter(home(), QStringLiteral("Counter"), database, counterServer.baseUrl(),
                               QString(), clock);
        StationProcess kitchen(home(), QStringLiteral("Kitchen"), database, kitchenServer.baseUrl());
        QTRY_VERIFY_WITH_TIMEOUT(counter.said("failing shop-server:"), 15000);
        kitchen.stop();
        QTRY_VERIFY_WITH_TIMEOUT(counter.said("fine shop-server:"), leaseMs + 5000);
        counter.stop();
    }

    // The database stops mid-run and comes back: both stations keep printing, each says so once,
    // and nothing printed before it came back prints again.
    void databaseStoppedAndStartedAgain() {
        const QString folder = qEnvironmentVariable("TARVO_PG_RESTART_DIR");
        fixture(QStringLiteral("start"), folder);
        const auto cleanup = qScopeGuard([folder] { fixture(QStringLiteral("stop"), folder); });
        SimulatorProcess simulator(TARVO_ORDER_SERVER_SIM,
                                   {"--initial-orders", "3", "--seed", "9", "--interval", "1"});
        StationProcess counter(home(), QStringLiteral("Counter"), databaseIn(folder), simulator.baseUrl());
        StationProcess kitchen(home(), QStringLiteral("Kitchen"), databaseIn(folder), simulator.baseUrl());
        QTest::qWait(3000);
        fixture(QStringLiteral("pause"), folder);
        QTRY_VERIFY_WITH_TIMEOUT(counter.outputLines("failing shop-register") == 1 &&
                                     kitchen.outputLines("failing shop-register") == 1,
                                 10000);
        const int counterBefore = counter.printedOrders().size();
        const int kitchenBefore = kitchen.printedOrders().size();
        QTest::qWait(3000);
        QVERIFY2(counter.printedOrders().size() > counterBefore &&
                     kitchen.printedOrders().size() > kitchenBefore,
                 "both stations print on their own");
        fixture(QStringLiteral("resume"), folder);
        QTRY_VERIFY_WITH_TIMEOUT(counter.outputLines("fine shop-register") == 1 &&
                                     kitchen.outputLines("fine shop-register") == 1,
                                 10000);
        const QStringList printedBefore = counter.printedOrders() + kitchen.printedOrders();
        const int counterAtRestart = counter.printedOrders().size();
        const int kitchenAtRestart = kitchen.printedOrders().size();
        QTest::qWait(4000);
        counter.stop();
        kitchen.stop();
        const QStringList printedAfter =
            counter.printedOrders().mid(counterAtRestart) + kitchen.printedOrders().mid(kitchenAtRestart);
        QVERIFY2(printedAfter.size() >= 2, "new orders print after the restart");
        QVERIFY2(duplicates(printedAfter).isEmpty(), qPrintable(printedAfter.join(',')));
        for (const QString &id : printedAfter)
            QVERIFY2(!printedBefore.contains(id), qPrintable(id + QStringLiteral(" printed again")));
        QCOMPARE(counter.outputLines("failing shop-register"), 1);
        QCOMPARE(kitchen.outputLines("failing shop-register"), 1);
    }

private:
    [[nodiscard]] QString home() const {
        // A row of its own: a station's data folder keeps its server from one run to the next.
        return m_home.filePath(QString::fromLatin1(QTest::currentTestFunction()) + QLatin1Char('/') +
                               QString::fromLatin1(QTest::currentDataTag()));
    }

    // A database of its own on the shared server, so that a test sees no other test's claims.
    // One value read with psql from `database`.
    static QString psql(const QString &database, const QString &query) {
        QProcess psql;
        psql.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        psql.start(QStringLiteral("psql"), {database, "-At", "-c", query});
        if (!psql.waitForFinished(30000) || psql.exitCode() != 0)
            return QStringLiteral("(psql failed)");
        return QString::fromUtf8(psql.readAllStandardOutput()).trimmed();
    }

    QString freshDatabase(const QString &name) {
        const QString folder = qEnvironmentVariable("TARVO_PG_DIR");
        QProcess psql;
        psql.setProcessChannelMode(QProcess::ForwardedChannels);
        psql.start(QStringLiteral("psql"),
                   {QStringLiteral("host=%1 user=postgres dbname=postgres").arg(folder), "-q", "-c",
                    QStringLiteral("DROP DATABASE IF EXISTS %1").arg(name), "-c",
                    QStringLiteral("CREATE DATABASE %1 OWNER tarvo").arg(name)});
        if (!psql.waitForFinished(30000) || psql.exitCode() != 0)
            qFatal("cannot make the database %s", qPrintable(name));
        return QStringLiteral("host=%1 user=tarvo dbname=%2").arg(folder, name);
    }

    QTemporaryDir m_home;
};

QTEST_GUILESS_MAIN(ShopStationsTest)
#include "tst_shop_stations.moc"
