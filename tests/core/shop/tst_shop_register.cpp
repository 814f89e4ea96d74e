#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include <QDir>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <dlfcn.h>
#include <netdb.h>

#include <QCoroTimer>

#include "config/data_directory.h"
#include "errors.h"
#include "escpos/escpos_print_backend.h"
#include "fake_escpos_printer.h"

#include "printing/folder_print_backend.h"
#include "printing/print_journal.h"
#include "printing/print_ledger.h"
#include "printing/printer_service.h"
#include "reporting/failure_reporter.h"
#include "run_task.h"
#include "sample_order.h"
#include "scratch_data_dir.h"
#include "shop/pg_connection.h"
#include "shop/shop_register.h"
#include "shop/shop_schema.h"
#include "single_printer.h"

using namespace tarvo;
using namespace tarvo::test;
using namespace std::chrono_literals;

namespace {

// A name that only a slow name server knows: it answers once the window's event loop has turned
// while it was asked, and after five seconds at the latest (libpq asking on the window's thread
// would leave it no turn).
const char *const slowName = "shop-db.slow-name-server.test";
std::thread::id windowThread;
std::atomic<bool> slowLookupRuns{false};
std::atomic<int> slowLookupsOnTheWindowThread{0};
std::atomic<int> turnsDuringSlowLookups{0};

} // namespace

// Every name lookup of this process passes here first: the test executable's own getaddrinfo comes
// before the C library's, also for libpq.
extern "C" int getaddrinfo(const char *node, const char *service, const struct addrinfo *hints,
                           struct addrinfo **result) {
    using Lookup = int (*)(const char *, const char *, const struct addrinfo *, struct addrinfo **);
    static const auto system = reinterpret_cast<Lookup>(dlsym(RTLD_NEXT, "getaddrinfo"));
    if (!node || std::strcmp(node, slowName) != 0)
        return system(node, service, hints, result);
    if (std::this_thread::get_id() == windowThread)
        ++slowLookupsOnTheWindowThread;
    slowLookupRuns = true;
    for (int waited = 0; waited < 5000 && turnsDuringSlowLookups == 0; waited += 10)
        std::this_thread::sleep_for(10ms);
    slowLookupRuns = false;
    return system("127.0.0.1", service, hints, result);
}

namespace {

// Carries TCP connections on 127.0.0.1 to the test server, which listens on its unix socket only.
class TcpToSocket : public QObject {
public:
    explicit TcpToSocket(QString socketPath)
        : m_socketPath(std::move(socketPath)) {
        connect(&m_server, &QTcpServer::newConnection, this, &TcpToSocket::carry);
        m_server.listen(QHostAddress::LocalHost);
    }
    [[nodiscard]] quint16 port() const { return m_server.serverPort(); }

private:
    void carry() {
        while (QTcpSocket *client = m_server.nextPendingConnection()) {
            auto *server = new QLocalSocket(client);
            server->connectToServer(m_socketPath);
            server->waitForConnected(5000);
            connect(client, &QTcpSocket::readyRead, server,
                    [client, server] { server->write(client->readAll()); });
            connect(server, &QLocalSocket::readyRead, client,
                    [client, server] { client->write(server->readAll()); });
            connect(server, &QLocalSocket::disconnected, client, &QTcpSocket::disconnectFromHost);
            connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
        }
    }

    QString m_socketPath;
    QTcpServer m_server;
};

// Holds every job until release(), or fails it, and takes `perJob` for each: a printer the test
// controls. It says a copy may take `longest` at most, though it keeps a held job for ever.
class HeldPrintBackend : public PrintBackend {
public:
    explicit HeldPrintBackend(QString folder)
        : m_inner(std::move(folder)) {}

    QCoro::Task<QList<PrinterInfo>> listPrinters() override { return m_inner.listPrinters(); }
    std::chrono::milliseconds longestCopy(const ReceiptDocument *) const override { return longest; }
    QCoro::Task<> printPdf(QString printerId, QByteArray pdf, QString jobName, QSizeF pageSize) override {
        const int job = ++started;
        co_await QCoro::sleepFor(perJob);
        while (job > passing && !released && !failing) {
            // Not an await on QTimer::timeout: its private-signal argument trips the
            // undefined-behaviour checker inside Qt's signal call.
            co_await QCoro::sleepFor(std::chrono::milliseconds(20));
        }
        if (failing)
            throw IoError(QStringLiteral("the printer is out of paper"));
        co_await m_inner.printPdf(std::move(printerId), std::move(pdf), std::move(jobName), pageSize);
    }

    int started = 0;
    int passing = 0; ///< the first jobs, printed without waiting for release()
    std::chrono::milliseconds perJob{0};
    std::chrono::milliseconds longest{0};
    bool released = false;
    bool failing = false;

private:
    FolderPrintBackend m_inner;
};

// One station in this process: its own receipt folder, register files and shop register.
struct TestStation {
    // `printerBackend`: the station's printer; by default one that writes to the receipt folder.
    // `dataFolder`: the folder of its files, by default named as the station.
    TestStation(const QString &name, const QString &database, std::chrono::milliseconds lease,
                std::chrono::milliseconds retry = 1h, std::shared_ptr<PrintBackend> printerBackend = nullptr,
                const QString &dataFolder = QString()) {
        const QString home =
            QDir(qEnvironmentVariable("TARVO_DATA_DIR")).filePath(dataFolder.isEmpty() ? name : dataFolder);
        folder = home + QStringLiteral("/receipts");
        journal = home + QStringLiteral("/print_journal.jsonl");
        ShopRegister::Settings settings{database,
                                        name,
                                        5s,
                                        lease,
                                        retry,
                                        home + QStringLiteral("/shop_pending.json"),
                                        home + QStringLiteral("/shop_station_id")};
        shop = std::make_shared<ShopRegister>(settings);
        backend = std::make_shared<HeldPrintBackend>(folder);
        backend->released = true;
        printer = std::make_unique<PrinterService>(
            test::printingOn(printerBackend ? printerBackend : backend,
                             PrintLedger(PrintJournal(journal, home + QStringLiteral("/printed_ids.json"))),
                             PrinterService::Context{shop}));
    }
    [[nodiscard]] int receipts() const { return int(QDir(folder).entryList(QDir::Files).size()); }
    [[nodiscard]] QByteArray journalText() const {
        QFile file(journal);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QString folder;
    QString journal;
    std::shared_ptr<ShopRegister> shop;
    std::shared_ptr<HeldPrintBackend> backend;
    std::unique_ptr<PrinterService> printer;
};

QList<OrderModel> ordersOf(const QString &url, int count) {
    QList<OrderModel> orders;
    for (int n = 1; n <= count; ++n) {
        OrderModel order = sampleOrder(QString::number(1000 + n));
        order.url = url;
        orders.append(order);
    }
    return orders;
}

QString fixtureDatabase() {
    return QStringLiteral("host=%1 user=tarvo dbname=tarvo").arg(qEnvironmentVariable("TARVO_PG_DIR"));
}

QString superuserDatabase(const QString &name) {
    return QStringLiteral("host=%1 user=postgres dbname=%2").arg(qEnvironmentVariable("TARVO_PG_DIR"), name);
}

void runAll(std::vector<QCoro::Task<bool>> &tasks) {
    for (QCoro::Task<bool> &task : tasks) {
        try {
            std::ignore = runTask(std::move(task), 30s);
        } catch (const TarvoError &) {
        }
    }
}

} // namespace

// Stations sharing one shop register through the printer service, the way each poll prints.
class ShopRegisterTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY2(!qEnvironmentVariable("TARVO_PG_DIR").isEmpty(), "run through ctest"); }

    void init() {
        resetDataDirectory();
        FailureReporter::instance().forgetAll();
        PrinterSetting setting;
        writeSettings(setting);
        // Every test starts with an empty register.
        PgConnection connection;
        runTask(connection.open(fixtureDatabase(), 5s));
        std::ignore = runTask(ShopSchema::upgrade(connection, 5s));
        std::ignore = runTask(connection.exec("DELETE FROM tarvo_orders", {}, 5s));
        std::ignore = runTask(connection.exec("DELETE FROM tarvo_stations", {}, 5s));
    }

    // Two stations print the same poll at the same moment, each naming the server its own way.
    void twoStationsPrintEachOrderOnce() {
        TestStation counter(QStringLiteral("Counter"), fixtureDatabase(), 1h);
        TestStation kitchen(QStringLiteral("Kitchen"), fixtureDatabase(), 1h);
        // Each holds its first receipt until the other has one too, however late it connects.
        counter.backend->released = false;
        kitchen.backend->released = false;
        std::vector<QCoro::Task<bool>> tasks;
        tasks.push_back(
            counter.printer->printOrders(ordersOf(QStringLiteral("https://orders.example/"), 12)));
        // From the other end: the two meet in the middle and ask for the same orders at once.
        QList<OrderModel> fromTheEnd = ordersOf(QStringLiteral("HTTPS://Orders.Example:443"), 12);
        std::reverse(fromTheEnd.begin(), fromTheEnd.end());
        tasks.push_back(kitchen.printer->printOrders(fromTheEnd));
        QTRY_VERIFY_WITH_TIMEOUT(counter.backend->started > 0 && kitchen.backend->started > 0, 20000);
        counter.backend->released = true;
        kitchen.backend->released = true;
        runAll(tasks);
        QCOMPARE(counter.receipts() + kitchen.receipts(), 12);
        QVERIFY2(counter.receipts() > 0 && kitchen.receipts() > 0, "both stations took part");

        // The next poll prints nothing anywhere, and the order printed elsewhere says where.
        tasks.clear();
        tasks.push_back(counter.printer->printOrders(ordersOf(QStringLiteral("https://orders.example"), 12)));
        tasks.push_back(kitchen.printer->printOrders(ordersOf(QStringLiteral("https://orders.example"), 12)));
        runAll(tasks);
        QCOMPARE(counter.receipts() + kitchen.receipts(), 12);
        int namedElsewhere = 0;
        for (const OrderModel &order : ordersOf(QStringLiteral("https://orders.example"), 12)) {
            const auto elsewhere = counter.shop->printedElsewhere(OrderKey::of(order));
            if (elsewhere) {
                QCOMPARE(elsewhere->station, QStringLiteral("Kitchen"));
                ++namedElsewhere;
            }
        }
        QCOMPARE(namedElsewhere, kitchen.receipts());
    }

    // A claim given back (the print failed) goes to the next station at once; a claim never marked
    // sent goes to the next station only once its lease ran out.
    // A printer that hangs past the longest its copy may take is taken over as late as that.
    void unprintedClaimsGoToTheOtherStation_data() {
        QTest::addColumn<bool>("printFails");
        QTest::addColumn<int>("longestMs");
        QTest::newRow("print fails") << true << 0;
        QTest::newRow("print hangs") << false << 0;
        QTest::newRow("print hangs past its longest") << false << 2000;
    }

    void unprintedClaimsGoToTheOtherStation() {
        QFETCH(bool, printFails);
        QFETCH(int, longestMs);
        const auto lease = 1500ms;
        TestStation counter(QStringLiteral("Counter"), fixtureDatabase(), lease);
        TestStation kitchen(QStringLiteral("Kitchen"), fixtureDatabase(), lease);
        const QList<OrderModel> orders = ordersOf(QStringLiteral("https://orders.example"), 1);
        counter.backend->released = false;
        counter.backend->failing = printFails;
        counter.backend->longest = std::chrono::milliseconds(longestMs);
        QCoro::Task<bool> counterRun = counter.printer->printOrders(orders);
        QTRY_COMPARE(counter.backend->started, 1);
        if (printFails) {
            QVERIFY_THROWS_EXCEPTION(std::exception, runTask(std::move(counterRun)));
            std::ignore = runTask(kitchen.printer->printOrders(orders));
            QCOMPARE(kitchen.receipts(), 1);
            return;
        }
        // Within the lease the claim holds; after it the other station prints.
        std::ignore = runTask(kitchen.printer->printOrders(orders));
        QCOMPARE(kitchen.receipts(), 0);
        QTest::qWait(longestMs + int(lease.count()) + 200);
        std::ignore = runTask(kitchen.printer->printOrders(orders));
        QCOMPARE(kitchen.receipts(), 1);
        // The late station's receipt still goes out; the register keeps the one that took over, and
        // the journals of both say what happened.
        counter.backend->released = true;
        std::ignore = runTask(std::move(counterRun));
        std::ignore = runTask(kitchen.printer->printOrders(orders));
        QCOMPARE(kitchen.receipts(), 1);
        QVERIFY(kitchen.journalText().contains("\"outcome\":\"sent\",\"takenOverFrom\":\"Counter\""));
        QVERIFY(counter.journalText().contains("\"kind\":\"taken over\",\"by\":\"Kitchen\""));
    }

    // A receipt whose copies, or whose one copy at a slow printer, take longer than the lease stays
    // with the station printing it: another station polling meanwhile prints nothing.
    void jobOutlastingTheLeaseIsNotTakenOver_data() {
        QTest::addColumn<int>("copies");
        QTest::addColumn<int>("perCopyMs");
        QTest::addColumn<int>("longestMs");
        QTest::newRow("3 copies of 1.2 s") << 3 << 1200 << 0;
        QTest::newRow("1 copy of 3.5 s") << 1 << 3500 << 6000;
    }

    void jobOutlastingTheLeaseIsNotTakenOver() {
        QFETCH(int, copies);
        QFETCH(int, perCopyMs);
        QFETCH(int, longestMs);
        PrinterSetting setting;
        setting.copies = copies;
        writeSettings(setting);
        const auto lease = 2000ms;
        TestStation counter(QStringLiteral("Counter"), fixtureDatabase(), lease);
        TestStation kitchen(QStringLiteral("Kitchen"), fixtureDatabase(), lease);
        counter.backend->perJob = std::chrono::milliseconds(perCopyMs);
        counter.backend->longest = std::chrono::milliseconds(longestMs);
        const QList<OrderModel> orders = ordersOf(QStringLiteral("https://orders.example"), 1);
        QCoro::Task<bool> counterRun = counter.printer->printOrders(orders);
        QTRY_COMPARE(counter.backend->started, 1);
        QElapsedTimer printing;
        printing.start();
        while (counter.receipts() < copies && printing.elapsed() < 20000) {
            std::ignore = runTask(kitchen.printer->printOrders(orders));
            QTest::qWait(200);
        }
        QVERIFY(runTask(std::move(counterRun)));
        std::ignore = runTask(kitchen.printer->printOrders(orders));
        QCOMPARE(kitchen.receipts(), 0);
        QCOMPARE(counter.receipts(), copies);
    }

    // A station that stopped after copy 1 of 2 (its printer hung, or the station froze): the station
    // that takes its claim over once the lease ran out prints only copy 2.
    void claimLeftMidReceiptIsFinishedElsewhere() {
        PrinterSetting setting;
        setting.copies = 2;
        writeSettings(setting);
        const auto lease = 1500ms;
        TestStation counter(QStringLiteral("Counter"), fixtureDatabase(), lease);
        TestStation kitchen(QStringLiteral("Kitchen"), fixtureDatabase(), lease);
        counter.backend->released = false;
        counter.backend->passing = 1;
        const QList<OrderModel> orders = ordersOf(QStringLiteral("https://orders.example"), 1);
        QCoro::Task<bool> counterRun = counter.printer->printOrders(orders);
        QTRY_COMPARE(counter.backend->started, 2);
        QCOMPARE(counter.receipts(), 1);
        QTest::qWait(int((lease + 500ms).count()));
        std::ignore = runTask(kitchen.printer->printOrders(orders));
        QCOMPARE(kitchen.receipts(), 1);
        counter.backend->failing = true;
        QVERIFY_THROWS_EXCEPTION(std::exception, runTask(std::move(counterRun)));
        std::ignore = runTask(kitchen.printer->printOrders(orders));
        QCOMPARE(counter.receipts() + kitchen.receipts(), 2);
    }

    // A receipt printer out of paper takes no job: the claim goes back at once and the other station
    // prints the order.
    void paperOutHandsTheOrderOver() {
        test::FakeEscPosPrinter paperless;
        paperless.setStatus(test::FakeEscPosPrinter::paperOut);
        TestStation counter(QStringLiteral("Counter"), fixtureDatabase(), 1h, 1h,
                            std::make_shared<EscPosPrintBackend>(PrinterDevice::parse(paperless.device()), 0,
                                                                 EscPosPrintBackend::Timing{2s, 2s}));
        TestStation kitchen(QStringLiteral("Kitchen"), fixtureDatabase(), 1h);
        const QList<OrderModel> first = ordersOf(QStringLiteral("https://orders.example"), 1);
        QVERIFY_THROWS_EXCEPTION(std::exception, runTask(counter.printer->printOrders(first)));
        QCOMPARE(paperless.cuts().size(), 0);
        std::ignore = runTask(kitchen.printer->printOrders(first));
        QCOMPARE(kitchen.receipts(), 1);
    }

    // Without an answer the station prints on its own and says so once; once the register answers
    // again it writes what it printed meanwhile, so another station prints none of it again, even
    // when the station was restarted in between.
    void printedWhileAwayIsWrittenOnceBack_data() {
        QTest::addColumn<bool>("restart");
        QTest::newRow("same run") << false;
        QTest::newRow("restarted before it answers") << true;
    }

    void printedWhileAwayIsWrittenOnceBack() {
        QFETCH(bool, restart);
        // The register is reached through a link that first leads nowhere.
        QTemporaryDir links;
        const QString link = links.filePath(QStringLiteral("db"));
        QVERIFY(QFile::link(links.filePath(QStringLiteral("nowhere")), link));
        const QString linked = QStringLiteral("host=%1 user=tarvo dbname=tarvo").arg(link);
        auto counter = std::make_unique<TestStation>(QStringLiteral("Counter"), linked, 1h, 100ms);
        TestStation kitchen(QStringLiteral("Kitchen"), fixtureDatabase(), 1h);
        QSignalSpy started(&FailureReporter::instance(), &FailureReporter::failureStarted);
        QSignalSpy cleared(&FailureReporter::instance(), &FailureReporter::failureCleared);

        std::ignore =
            runTask(counter->printer->printOrders(ordersOf(QStringLiteral("https://orders.example"), 2)));
        std::ignore =
            runTask(counter->printer->printOrders(ordersOf(QStringLiteral("https://orders.example"), 3)));
        QCOMPARE(counter->receipts(), 3);
        QCOMPARE(started.count(), 1);
        QCOMPARE(started.first().at(0).toString(), ShopRegister::failureKey());
        QVERIFY(!counter->shop->isAnswering());

        if (restart) {
            counter.reset();
            FailureReporter::instance().forgetAll();
        }
        QVERIFY(QFile::remove(link));
        QVERIFY(QFile::link(qEnvironmentVariable("TARVO_PG_DIR"), link));
        if (restart)
            counter = std::make_unique<TestStation>(QStringLiteral("Counter"), linked, 1h, 100ms);
        QTest::qWait(150);
        std::ignore =
            runTask(counter->printer->printOrders(ordersOf(QStringLiteral("https://orders.example"), 4)));
        QCOMPARE(counter->receipts(), 4);
        QVERIFY(counter->shop->isAnswering());
        QCOMPARE(cleared.count(), restart ? 0 : 1);
        std::ignore =
            runTask(kitchen.printer->printOrders(ordersOf(QStringLiteral("https://orders.example"), 4)));
        QCOMPARE(kitchen.receipts(), 0);
    }

    // A file of receipts printed while away that cannot be read is kept aside and said in the log;
    // the station goes on printing.
    void damagedPendingFileIsKeptAside() {
        const QString home = QDir(qEnvironmentVariable("TARVO_DATA_DIR")).filePath(QStringLiteral("Counter"));
        QVERIFY(QDir().mkpath(home));
        QFile damaged(home + QStringLiteral("/shop_pending.json"));
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write("\x89PNG not a list of receipts");
        damaged.close();
        TestStation counter(QStringLiteral("Counter"), fixtureDatabase(), 1h);
        QVERIFY(QFileInfo::exists(damaged.fileName() + QStringLiteral(".bad")));
        QFile log(DataDirectory::logFile());
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(log.readAll().contains("could not be read from " + damaged.fileName().toUtf8()));
        std::ignore =
            runTask(counter.printer->printOrders(ordersOf(QStringLiteral("https://orders.example"), 1)));
        QCOMPARE(counter.receipts(), 1);
    }

    // A second station under a live station's name (another data folder) is refused, with the name
    // in the reason.
    void liveNameIsRefused() {
        TestStation first(QStringLiteral("Counter"), fixtureDatabase(), 1h);
        TestStation second(QStringLiteral("Counter"), fixtureDatabase(), 1h, 1h, nullptr,
                           QStringLiteral("Another counter"));
        std::ignore =
            runTask(first.printer->printOrders(ordersOf(QStringLiteral("https://orders.example"), 1)));
        QVERIFY(first.shop->isAnswering());
        std::ignore =
            runTask(second.printer->printOrders(ordersOf(QStringLiteral("https://orders.example"), 2)));
        QVERIFY(!second.shop->isAnswering());
        QVERIFY2(second.shop->downReason().contains(QStringLiteral("\"Counter\" is live")),
                 qPrintable(second.shop->downReason()));
    }

    // Stations starting at once against an empty database make the tables once, without an error,
    // and of their claims on one order exactly one wins.
    void stationsStartingAtOnceMakeOneSchema() {
        const QString name = QStringLiteral("fresh_%1").arg(QCoreApplication::applicationPid());
        PgConnection admin;
        runTask(admin.open(superuserDatabase(QStringLiteral("postgres")), 5s));
        std::ignore = runTask(admin.exec("DROP DATABASE IF EXISTS " + name.toUtf8(), {}, 5s));
        std::ignore = runTask(admin.exec("CREATE DATABASE " + name.toUtf8(), {}, 5s));
        const OrderKey order = OrderKey::of(ordersOf(QStringLiteral("https://orders.example"), 1).first());
        QList<std::shared_ptr<ShopRegister>> stations;
        std::vector<QCoro::Task<ShopRegister::Claim>> claims;
        for (int n = 0; n < 4; ++n) {
            stations.append(std::make_shared<ShopRegister>(ShopRegister::Settings{
                superuserDatabase(name), QStringLiteral("S%1").arg(n), 10s, 1h, 1h, {}, {}}));
            QCOMPARE(runTask(stations.last()->check()), 0);
        }
        for (const std::shared_ptr<ShopRegister> &station : stations)
            claims.push_back(station->claim(order));
        int won = 0;
        for (QCoro::Task<ShopRegister::Claim> &claim : claims) {
            const ShopRegister::Claim outcome = runTask(std::move(claim), 20s);
            QVERIFY(outcome.outcome != ShopRegister::Outcome::Unreachable);
            won += outcome.outcome == ShopRegister::Outcome::Won ? 1 : 0;
        }
        QCOMPARE(won, 1);
        QCOMPARE(runTask(stations.first()->check()), ShopSchema::latest);
        PgConnection fresh;
        runTask(fresh.open(superuserDatabase(name), 5s));
        const PgConnection::Rows versions = runTask(fresh.exec("SELECT version FROM tarvo_schema", {}, 5s));
        QCOMPARE(versions, PgConnection::Rows({{QString::number(ShopSchema::latest)}}));
        fresh.close();
        stations.clear();
        std::ignore = runTask(admin.exec("DROP DATABASE " + name.toUtf8(), {}, 5s));
    }

    // A setting that cannot be read is told by a fixed message, in the log, the dialog and the
    // register's reason: the client library's own quotes the piece it could not read, the password.
    void unreadableSettingIsToldWithoutItsText_data() {
        QTest::addColumn<QString>("conninfo");
        QTest::addColumn<QString>("password");
        QTest::newRow("URL with a bare % in the password")
            << "postgresql://tarvo:50%off@shop-db.invalid/tarvo"
            << "50%off";
        QTest::newRow("pairs with a blank in the password")
            << "host=shop-db.invalid user=tarvo password=ab cd dbname=tarvo"
            << "\"cd\"";
    }
    void unreadableSettingIsToldWithoutItsText() {
        QFETCH(QString, conninfo);
        QFETCH(QString, password);
        QSignalSpy dialogs(&FailureReporter::instance(), &FailureReporter::operatorMustSee);
        ShopRegister shop({conninfo, QStringLiteral("Counter"), 5s, 1h, 1h, {}, {}});
        const OrderKey order = OrderKey::of(ordersOf(QStringLiteral("https://orders.example"), 1).first());
        QCOMPARE(runTask(shop.claim(order)).outcome, ShopRegister::Outcome::Unreachable);

        QString told = QString::fromUtf8(test::readRaw(DataDirectory::logFile())) + shop.downReason();
        QCOMPARE(dialogs.size(), 1);
        told += dialogs.first().first().toString();
        QVERIFY2(told.contains(QStringLiteral("the [shop] database setting cannot be read")),
                 qPrintable(told));
        QVERIFY2(!told.contains(password), qPrintable(told));
    }

    // libpq looks a host name up with the blocking call on the thread that connects: the register
    // has it looked up on another thread first, so the window keeps turning while a name server
    // takes its time, and connects to the address found.
    void hostNameIsLookedUpOffTheWindowThread() {
        windowThread = std::this_thread::get_id();
        TcpToSocket tcp(QDir(qEnvironmentVariable("TARVO_PG_DIR")).filePath(QStringLiteral(".s.PGSQL.5432")));
        QTimer turns;
        connect(&turns, &QTimer::timeout, this, [] {
            if (slowLookupRuns)
                ++turnsDuringSlowLookups;
        });
        turns.start(1);
        ShopRegister shop({QStringLiteral("host=%1 port=%2 user=tarvo dbname=tarvo")
                               .arg(QLatin1String(slowName))
                               .arg(tcp.port()),
                           QStringLiteral("Counter"),
                           10s,
                           1h,
                           1h,
                           {},
                           {}});
        const OrderKey order = OrderKey::of(ordersOf(QStringLiteral("https://orders.example"), 1).first());
        QCOMPARE(runTask(shop.claim(order), 20s).outcome, ShopRegister::Outcome::Won);
        QCOMPARE(slowLookupsOnTheWindowThread.load(), 0);
        QVERIFY(turnsDuringSlowLookups > 0);
    }

    // The connection string as a person sees it: no password, whichever way it was written.
    void shownDatabaseHasNoPassword_data() {
        QTest::addColumn<QString>("conninfo");
        QTest::newRow("url") << "postgresql://tarvo:hunter2@shop-db/tarvo";
        QTest::newRow("pairs") << "host=shop-db user=tarvo password=hunter2 dbname=tarvo";
        QTest::newRow("url parameter")
            << "postgresql://tarvo@shop-db/tarvo?password=hunter2&sslpassword=hunter2";
        QTest::newRow("unreadable") << "postgresql://tarvo:hunter2@[shop-db/tarvo";
    }

    void shownDatabaseHasNoPassword() {
        QFETCH(QString, conninfo);
        const QString shown = PgConnection::shown(conninfo);
        QVERIFY2(!shown.contains(QStringLiteral("hunter2")), qPrintable(shown));
        if (!conninfo.contains(QLatin1Char('[')))
            QVERIFY2(shown.contains(QStringLiteral("shop-db")), qPrintable(shown));
    }
};

// A painting printer needs the GUI application.
QTEST_MAIN(ShopRegisterTest)
#include "tst_shop_register.moc"
