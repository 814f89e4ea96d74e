/*
 * Runs several stations in one process against a PostgreSQL server and checks which of them prints
 * which ticket. Each test creates its own database, builds stations whose registers meet in it,
 * polls them with the same orders, and compares the printed tickets with the claims left in
 * tarvo_orders. Two of the tests start from a register in an earlier table layout and follow its
 * upgrade. Settings, data folder and recorded failures are reset before each test, because the
 * stations and the failure reporter live in the same process.
 */
#include <QCoreApplication>
#include <QtTest>

#include "config/data_directory.h"
#include "errors.h"
#include "models/server_url.h"
#include "printing/print_failure.h"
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

#include "printer_installation.h"

using namespace tarvo;
using namespace tarvo::test;
using namespace std::chrono_literals;

namespace {

const QString server = QStringLiteral("https://orders.example");

QString databaseOf(const QString &user, const QString &name) {
    return QStringLiteral("host=%1 user=%2 dbname=%3").arg(qEnvironmentVariable("TARVO_PG_DIR"), user, name);
}

// One station of the shop in this process, printing on the printers its installation names.
struct TicketStation {
    // Gives the station a home folder named after it for its journal, printed ids and shop files,
    // so two stations meet only in the database and, if one is passed, in the shared fake printer.
    // The short lease lets claims run out during a test, while one of 1h outlasts it.
    TicketStation(const QString &name, const QString &database, std::chrono::milliseconds lease,
                  const QString &printers, FakeEscPosPrinter *shared = nullptr)
        : installation(printers, shared) {
        const QString home = QDir(qEnvironmentVariable("TARVO_DATA_DIR")).filePath(name);
        journal = home + QStringLiteral("/print_journal.jsonl");
        shop = std::make_shared<ShopRegister>(
            ShopRegister::Settings{database, name, 5s, lease, 1h, home + QStringLiteral("/shop_pending.json"),
                                   home + QStringLiteral("/shop_station_id")});
        printer = std::make_unique<PrinterService>(
            PrinterService::printersOf(installation.config),
            PrintLedger(PrintJournal(journal, home + QStringLiteral("/printed_ids.json"))),
            PrinterService::Context{shop});
    }
    // Runs one polling round to its end. A ticket that fails is an expected outcome, so the error
    // is swallowed and the tests judge the round by files, cuts and the failure reporter.
    void poll(const QList<OrderModel> &orders) const {
        try {
            std::ignore = runTask(printer->printOrders(orders), 30s);
        } catch (const TarvoError &) {
            // told by the printer service
        }
    }

    // Members are destroyed in reverse order, so the printer service goes first and the fake
    // printers it prints on go last.
    PrinterInstallation installation;
    QString journal;
    std::shared_ptr<ShopRegister> shop;
    std::unique_ptr<PrinterService> printer;
};

// Numbers the orders from 1001, so orders(2) gives 1001 and 1002, and orders(1) gives the first of
// them again. Each holds a burger and a beer, so a printer with except = beer and one with only =
// beer both have something to print.
QList<OrderModel> orders(int count) {
    QList<OrderModel> list;
    for (int n = 1; n <= count; ++n) {
        OrderModel order = sampleOrder(QString::number(1000 + n));
        order.url = server;
        order.items = QStringLiteral("2x Burger - 5.5<br>1x Beer - 3.00");
        list.append(order);
    }
    return list;
}

int startsOf(const QSignalSpy &spy, const QString &key) {
    return int(std::count_if(spy.cbegin(), spy.cend(),
                             [&key](const QList<QVariant> &args) { return args.at(0).toString() == key; }));
}

// Reads through a connection of its own, so it sees what the stations have committed and not what
// they hold in memory.
PgConnection::Rows query(const QString &database, const QByteArray &statement) {
    PgConnection connection;
    runTask(connection.open(database, 5s));
    const PgConnection::Rows rows = runTask(connection.exec(statement, {}, 5s));
    connection.close();
    return rows;
}

} // namespace

// Stations of one shop printing on several printers each: the customer receipt once in the shop,
// a printer that several stations name alike once, a printer of one station's own at that station.
class ShopTicketsTest : public QObject {
    Q_OBJECT

private slots:
    // When this check fails, Qt Test runs none of the test functions, so a missing server is
    // reported once with a hint.
    void initTestCase() { QVERIFY2(!qEnvironmentVariable("TARVO_PG_DIR").isEmpty(), "run through ctest"); }

    void init() {
        resetDataDirectory();
        FailureReporter::instance().forgetAll();
        writeSettings(PrinterSetting{});
    }

    // The shared kitchen printer is out of paper while both stations poll: each order's customer
    // receipt prints once in the shop, and each kitchen ticket once when the paper is back.
    void sharedKitchenOutOfPaper() {
        const QString name = QStringLiteral("kitchen_%1").arg(QCoreApplication::applicationPid());
        const QString database = freshDatabase(name);
        const auto lease = 1500ms;
        // Both stations print on this one object, declared before them so that it outlives them.
        FakeEscPosPrinter kitchen;
        kitchen.setStatus(FakeEscPosPrinter::paperOut);
        TicketStation counter(QStringLiteral("Counter"), database, lease,
                              "[printer.Counter]\nkind = receipt\nfolder = {folder}\n"
                              "[printer.Kitchen]\nkind = kitchen\nexcept = beer\ndevice = {escpos}\n"
                              "widthDots = 384\n"
                              "[printer.Bar]\nkind = kitchen\nonly = beer\nfolder = {folder}\n",
                              &kitchen);
        TicketStation window(QStringLiteral("Window"), database, lease,
                             "[printer.Window]\nkind = receipt\nfolder = {folder}\n"
                             "[printer.Kitchen]\nkind = kitchen\nexcept = beer\ndevice = {escpos}\n"
                             "widthDots = 384\n",
                             &kitchen);
        const QList<OrderModel> waiting = orders(2);
        // The second round meets the claims of the first: a receipt must not print again although
        // the kitchen ticket of the same order is still open.
        for (int poll = 0; poll < 2; ++poll) {
            window.poll(waiting);
            counter.poll(waiting);
        }
        const auto receipts = [&] {
            return counter.installation.files("Counter").size() + window.installation.files("Window").size();
        };
        QCOMPARE(receipts(), 2);
        QCOMPARE(kitchen.cuts().size(), 0);
        QVERIFY(FailureReporter::instance().isFailing(PrintFailure::printerKey() + ":Kitchen"));

        // Paper back: the stations go on polling for longer than a lease.
        kitchen.setStatus(FakeEscPosPrinter::ready);
        QElapsedTimer polling;
        polling.start();
        // Polls for 3000 ms against a lease of 1500 ms, so a claim left unsent while the paper was
        // out has time to lapse, and both stations get the chance to print a ticket twice if the
        // claims failed to hold.
        while (polling.elapsed() < 2 * lease.count()) {
            counter.poll(waiting);
            window.poll(waiting);
            QTest::qWait(100);
        }
        QCOMPARE(kitchen.cuts().size(), 2);
        QCOMPARE(receipts(), 2);
        QCOMPARE(counter.installation.files("Bar").size(), 2);
        QVERIFY(!FailureReporter::instance().isFailing(PrintFailure::printerKey() + ":Kitchen"));
        // count(sent_at) passes over nulls, so it equals count(*) only if every claim was also
        // marked as sent. Receipts are claimed under the empty printer name, which is why Counter
        // and Window share one group of 2 instead of appearing by name.
        const PgConnection::Rows claims = query(
            database,
            "SELECT printer, count(*), count(sent_at) FROM tarvo_orders GROUP BY printer ORDER BY printer");
        QCOMPARE(claims, PgConnection::Rows({{"", "2", "2"}, {"Bar", "2", "2"}, {"Kitchen", "2", "2"}}));
        dropDatabase(name);
    }

    // A shop register of the version before printers had names: its claims are the customer
    // receipts', so an order an earlier station printed prints only its kitchen ticket here.
    void registerOfTheEarlierVersionCarriesOver() {
        const QString name = QStringLiteral("tickets_%1").arg(QCoreApplication::applicationPid());
        const QString database = earlierRegister(name);
        // The values follow the column order of the earlier table. The second now() fills sent_at,
        // so order 1001 counts as printed by Earlier and not merely as claimed.
        runStatement(database, "INSERT INTO tarvo_orders VALUES ($1, '1001', 'Earlier', now(), now(), 1)",
                     {ServerUrl::canonical(server).toUtf8()});
        {
            TicketStation counter(QStringLiteral("Counter"), database, 1h,
                                  "[printer.Counter]\nkind = receipt\nfolder = {folder}\n"
                                  "[printer.Kitchen]\nkind = kitchen\nfolder = {folder}\n");
            // Only 1002 still needs a receipt, which makes one file at Counter, but both orders
            // need a kitchen ticket, because the earlier row speaks for the receipt alone.
            counter.poll(orders(2));
            QCOMPARE(counter.installation.files("Counter").size(), 1);
            QCOMPARE(counter.installation.files("Kitchen").size(), 2);
            QVERIFY(counter.shop->printedElsewhere(OrderKey::of(orders(1).first())));
            QCOMPARE(query(database, "SELECT version FROM tarvo_schema"),
                     PgConnection::Rows({{QString::number(ShopSchema::latest)}}));
            QCOMPARE(query(database, "SELECT order_id, printer, station FROM tarvo_orders ORDER BY 1, 2"),
                     PgConnection::Rows({{"1001", "", "Earlier"},
                                         {"1001", "Kitchen", "Counter"},
                                         {"1002", "", "Counter"},
                                         {"1002", "Kitchen", "Counter"}}));
        }
        dropDatabase(name);
    }
    // A station of the earlier version is live: the register stays as that station knows it, and
    // both stations' claims meet there; once it has gone, the next station to connect upgrades the
    // register, and a station that wrote in the earlier form goes on in the new one without a fault.
    void earlierStationLiveKeepsTheRegister() {
        const QString name = QStringLiteral("mixed_%1").arg(QCoreApplication::applicationPid());
        const QString database = earlierRegister(name);
        const QByteArray canonical = ServerUrl::canonical(server).toUtf8();
        // A last_seen of now makes this row pass for a running station. Its servers text is a bare
        // address, without the tarvo-schema prefix that the query below looks for.
        runStatement(database, "INSERT INTO tarvo_stations VALUES ('Earlier', 'e', now(), $1)", {canonical});
        QSignalSpy started(&FailureReporter::instance(), &FailureReporter::failureStarted);
        const QString printers = QStringLiteral("[printer.Counter]\nkind = receipt\nfolder = {folder}\n"
                                                "[printer.Kitchen]\nkind = kitchen\nfolder = {folder}\n");
        TicketStation counter(QStringLiteral("Counter"), database, 1h, printers);
        counter.shop->start();
        // The row is awaited with the event loop running, so that Counter is listed beside Earlier
        // before it starts to claim anything.
        QTRY_COMPARE(
            query(database, "SELECT count(*) FROM tarvo_stations WHERE servers LIKE 'tarvo-schema 2%'"),
            PgConnection::Rows({{"1"}}));
        counter.poll(orders(1));
        // The statement below depends on the earlier key, since PostgreSQL rejects ON CONFLICT
        // (server, order_id) without a unique constraint on just those columns. Counter has
        // already sent the receipt of 1001, so the WHERE clause blocks the update and RETURNING
        // yields no row.
        QCOMPARE(query(database, "SELECT version FROM tarvo_schema"), PgConnection::Rows({{"1"}}));
        // The earlier station asks for the order's receipt as it always did, and loses it.
        QCOMPARE(
            runStatement(database,
                         "INSERT INTO tarvo_orders AS o (server, order_id, station, claimed_at) "
                         "VALUES ($1, '1001', 'Earlier', now()) ON CONFLICT (server, order_id) DO UPDATE "
                         "SET station = EXCLUDED.station WHERE o.sent_at IS NULL RETURNING 1",
                         {canonical}),
            PgConnection::Rows());

        // It has gone: the next station to connect upgrades, and the tickets keep their printers.
        runStatement(database, "DELETE FROM tarvo_stations WHERE name = 'Earlier'", {});
        // Only the receipt printer is renamed. Both stations still name Kitchen alike, so they
        // compete for one ticket per order there, though each prints into its own installation.
        TicketStation window(QStringLiteral("Window"), database, 1h,
                             QString(printers).replace(QStringLiteral("Counter"), QStringLiteral("Window")));
        // Counter already holds both claims of 1001, so Window upgrades the register and prints
        // only 1002.
        window.poll(orders(2));
        QCOMPARE(query(database, "SELECT version FROM tarvo_schema"),
                 PgConnection::Rows({{QString::number(ShopSchema::latest)}}));
        // Counter last wrote in the earlier form and now meets the upgraded table. Both orders are
        // done, so it must print nothing more and the sums stay at 2.
        counter.poll(orders(2));
        QCOMPARE(counter.installation.files("Counter").size() + window.installation.files("Window").size(),
                 2);
        QCOMPARE(counter.installation.files("Kitchen").size() + window.installation.files("Kitchen").size(),
                 2);
        QCOMPARE(query(database, "SELECT order_id, printer, station FROM tarvo_orders ORDER BY 1, 2"),
                 PgConnection::Rows({{"1001", "", "Counter"},
                                     {"1001", "Kitchen", "Counter"},
                                     {"1002", "", "Window"},
                                     {"1002", "Kitchen", "Window"}}));
        QCOMPARE(startsOf(started, ShopRegister::failureKey()), 0);
        dropDatabase(name);
    }

private:
    // An empty database of its own, for the stations of one test.
    static QString freshDatabase(const QString &name) {
        // CREATE DATABASE fails if the name exists, so a leftover goes first. The name is spliced
        // in unquoted and PostgreSQL folds it to lower case, so it must be a plain lower-case
        // identifier to match the dbname used for connecting.
        dropDatabase(name);
        PgConnection admin;
        runTask(admin.open(databaseOf(QStringLiteral("postgres"), QStringLiteral("postgres")), 5s));
        std::ignore = runTask(admin.exec("CREATE DATABASE " + name.toUtf8() + " OWNER tarvo", {}, 5s));
        admin.close();
        return databaseOf(QStringLiteral("tarvo"), name);
    }
    // A database holding the register as the version before printers had names made it.
    static QString earlierRegister(const QString &name) {
        const QString database = freshDatabase(name);
        // The primary key is server and order_id with no printer column, and the version row says
        // 1. A connecting station finds both before it upgrades.
        for (const QByteArray &statement :
             {QByteArray("CREATE TABLE tarvo_schema (version integer NOT NULL)"),
              QByteArray("INSERT INTO tarvo_schema VALUES (1)"),
              QByteArray("CREATE TABLE tarvo_stations (name text PRIMARY KEY, instance text NOT NULL, "
                         "last_seen timestamptz NOT NULL, servers text NOT NULL DEFAULT '')"),
              QByteArray("CREATE TABLE tarvo_orders (server text NOT NULL, order_id text NOT NULL, "
                         "station text NOT NULL, claimed_at timestamptz NOT NULL, sent_at timestamptz, "
                         "copies integer, PRIMARY KEY (server, order_id))")})
            runStatement(database, statement, {});
        return database;
    }
    static PgConnection::Rows runStatement(const QString &database, const QByteArray &statement,
                                           const QList<QByteArray> &parameters) {
        PgConnection connection;
        runTask(connection.open(database, 5s));
        const PgConnection::Rows rows = runTask(connection.exec(statement, parameters, 5s));
        connection.close();
        return rows;
    }
    static void dropDatabase(const QString &name) {
        PgConnection admin;
        runTask(admin.open(databaseOf(QStringLiteral("postgres"), QStringLiteral("postgres")), 5s));
        // FORCE ends sessions that stations still hold, without which PostgreSQL refuses the drop.
        // The statement is sent from the postgres database because a session cannot drop the one
        // it is connected to.
        std::ignore =
            runTask(admin.exec("DROP DATABASE IF EXISTS " + name.toUtf8() + " WITH (FORCE)", {}, 5s));
        admin.close();
    }
};

QTEST_MAIN(ShopTicketsTest)
#include "tst_shop_tickets.moc"
