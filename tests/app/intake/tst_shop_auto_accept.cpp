/*
 * Runs two stations in one process against a fake order server and a PostgreSQL database, and
 * checks which of them reports the order accepted. pollBoth() brings the scripted listing to both
 * stations; the receipt files, update requests, card notes and alert players then show the
 * outcome. init() has to come before any station is built, because it saves the server address and
 * empties the data directory and tables they work with. An arriving update request turns the
 * listing to accepted, so a later poll shows both stations the result.
 */
#include <chrono>
#include <memory>

#include <QDir>
#include <QtTest>

#include "alert/audio_service.h"
#include "controllers/order_controller.h"
#include "fake_alert_player.h"
#include "fake_order_server.h"
#include "flow/order_flow.h"
#include "intake/server_poller.h"
#include "models/order_key.h"
#include "printing/folder_print_backend.h"
#include "printing/print_journal.h"
#include "printing/print_ledger.h"
#include "reporting/failure_reporter.h"
#include "run_task.h"
#include "scratch_data_dir.h"
#include "services/dialog_service.h"
#include "shop/pg_connection.h"
#include "shop/shop_register.h"
#include "shop/shop_schema.h"
#include "single_printer.h"
#include "test_network.h"

using namespace tarvo;
using namespace std::chrono_literals;
using test::FakeOrderServer;
using test::FakeReply;

namespace {

const QByteArray ordersPath = "/app/v1/orders.php/post";
const QByteArray updatePath = "/app/v1/update.php";

// Only the status varies, so the listings before and after accepting describe the same order 1045.
QByteArray listing(const char *status) {
    return QStringLiteral("[{\"order_id\":\"1045\",\"customer_name\":\"Ann\",\"customer_tel\":\"0700\","
                          "\"items\":\"2x Burger - 5.50\",\"order_status\":\"%1\",\"delivery_collection\":"
                          "\"Delivery\",\"order_total\":\"12.50\",\"payment_method\":\"card\","
                          "\"discount_value\":\"0\",\"order_time\":\"2024-03-01 18:00:00\","
                          "\"order_for_time\":\"2024-03-01 19:30:00\",\"delAdd\":\"1 Road\"}]")
        .arg(QLatin1String(status))
        .toUtf8();
}

QString fixtureDatabase() {
    // libpq takes a host that starts with a slash as the directory of a Unix socket, so
    // TARVO_PG_DIR can name the folder of a local server.
    return QStringLiteral("host=%1 user=tarvo dbname=tarvo").arg(qEnvironmentVariable("TARVO_PG_DIR"));
}

// One station of the shop in this process, as the station builds it: its poller of the shared
// server register, its printer and print files, its seat in the shop register, its alert and its
// orders page's controller, accepting by itself.
struct ShopStation {
    ShopStation(const QString &name, DialogService *dialogs, bool printerWorks) {
        // Journal, printed ids, pending file and station id lie in a folder named after the
        // station; with one folder for both, they would share one identity and one record of what
        // was printed.
        const QString home = QDir(qEnvironmentVariable("TARVO_DATA_DIR")).filePath(name);
        receipts = home + QStringLiteral("/receipts");
        // A plain file where the receipt folder belongs makes the folder printer fail.
        // receiptCount() then gives 0, since listing a path that is not a folder finds nothing.
        if (!printerWorks)
            test::writeRaw(receipts, "not a folder");
        shop = std::make_shared<ShopRegister>(ShopRegister::Settings{
            fixtureDatabase(), name, 5s, 1h, 300ms, home + QStringLiteral("/shop_pending.json"),
            home + QStringLiteral("/shop_station_id")});
        shop->start();
        const PrinterService printer =
            test::printingOn(std::make_shared<FolderPrintBackend>(receipts),
                             PrintLedger(PrintJournal(home + QStringLiteral("/print_journal.jsonl"),
                                                      home + QStringLiteral("/printed_ids.json"))),
                             PrinterService::Context{shop});
        poller = std::make_unique<ServerPoller>(UrlService(), OrderService(), AuthService(), 1h);
        OrderFlow::Options options;
        options.autoAccept = true;
        // Kept here only to ask whether it is ringing; the station does not delete it.
        player = new test::FakeAlertPlayer;
        incoming = std::make_unique<OrderFlow>(poller.get(), printer, new AudioService(player), options);
        controller = std::make_unique<OrderController>(OrderController::Services{
            poller.get(), incoming.get(), OrderService(), printer, dialogs, 60000ms});
    }

    ~ShopStation() {
        // Users go before what they use: the controller was given plain pointers to the order flow
        // and the poller, and the order flow one to the poller.
        controller.reset();
        incoming.reset();
        poller.reset();
    }

    [[nodiscard]] int receiptCount() const { return int(QDir(receipts).entryList(QDir::Files).size()); }

    // Anything but exactly one listed order gives a text no test expects, so an empty result
    // proves that the order is listed without a note.
    [[nodiscard]] QString acceptNote() const {
        const OrderListModel *orders = controller->orders();
        return orders->rowCount() == 1
                   ? orders->data(orders->index(0), OrderListModel::AcceptNoteRole).toString()
                   : QStringLiteral("(not listed)");
    }

    QString receipts;
    std::shared_ptr<ShopRegister> shop;
    std::unique_ptr<ServerPoller> poller;
    test::FakeAlertPlayer *player = nullptr;
    std::unique_ptr<OrderFlow> incoming;
    std::unique_ptr<OrderController> controller;
};

} // namespace

// Hands-free accepting on two stations of one shop register: the order is accepted at its server
// once, by the station whose receipt went out.
class TestShopAutoAccept : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<FakeOrderServer> m_server;
    std::unique_ptr<DialogService> m_dialogs;

    // Both stations poll at the same moment, and wait for what follows (receipt, accept, the fetch
    // after it) to settle.
    void pollBoth(ShopStation &counter, ShopStation &kitchen) {
        // QCoro tasks start when called, so both polls are under way before the first is waited
        // for, and the stations compete for the order.
        QCoro::Task<> first = counter.poller->poll();
        QCoro::Task<> second = kitchen.poller->poll();
        test::runTask(std::move(first));
        test::runTask(std::move(second));
        QTest::qWait(500);
    }

private slots:
    void initTestCase() {
        QVERIFY2(!qEnvironmentVariable("TARVO_PG_DIR").isEmpty(), "run through ctest");
        test::TestNetwork::install();
    }

    void init() {
        test::resetDataDirectory();
        FailureReporter::instance().forgetAll();
        PgConnection connection;
        test::runTask(connection.open(fixtureDatabase(), 5s));
        std::ignore = test::runTask(ShopSchema::upgrade(connection, 5s));
        // The database outlives a test, unlike the data directory emptied above, so rows left by
        // an earlier one are deleted. The upgrade comes first because the deletes need the tables.
        std::ignore = test::runTask(connection.exec("DELETE FROM tarvo_orders", {}, 5s));
        std::ignore = test::runTask(connection.exec("DELETE FROM tarvo_stations", {}, 5s));
        m_server = std::make_unique<FakeOrderServer>();
        m_dialogs = std::make_unique<DialogService>(nullptr);
        UrlService().save({RemoteSource{1, m_server->baseUrl(), "token", 1}});
        m_server->script(ordersPath, FakeReply::json(listing("processing")));
        m_server->script(updatePath, FakeReply::text(R"({"success":true})"));
        // The server lists the order accepted once a station told it so.
        connect(m_server.get(), &FakeOrderServer::requestArrived, this,
                [this](const test::ReceivedRequest &request) {
                    if (request.path == updatePath)
                        m_server->script(ordersPath, FakeReply::json(listing("accepted")));
                });
    }

    // The stations are locals of the test function, so they are gone before their server is.
    void cleanup() { m_server.reset(); }

    void onlyTheStationThatPrintedAccepts_data() {
        QTest::addColumn<bool>("counterPrinterWorks");
        QTest::newRow("both printers work") << true;
        QTest::newRow("the counter's printer fails") << false;
    }

    void onlyTheStationThatPrintedAccepts() {
        QFETCH(bool, counterPrinterWorks);
        ShopStation counter(QStringLiteral("Counter"), m_dialogs.get(), counterPrinterWorks);
        ShopStation kitchen(QStringLiteral("Kitchen"), m_dialogs.get(), true);
        // A station whose printer failed gives the order back, and leaves the next ones to a station it
        // has seen live (a heartbeat later): the other's next poll prints it.
        for (int round = 0; round < 3 && m_server->requestsTo(updatePath).isEmpty(); ++round)
            pollBoth(counter, kitchen);
        // One more round after the accept lets both stations fetch the accepted listing, and would
        // bring a second accept into the count below. If the first round accepts, this is the
        // second; at most there are four.
        pollBoth(counter, kitchen);

        QCOMPARE(m_server->requestsTo(updatePath).size(), 1);
        QVERIFY(m_server->requestsTo(updatePath).first().body.contains("\"status\":\"accepted\""));
        // One receipt in total makes the choice below certain: a counter with 1 leaves the kitchen
        // 0, and a counter with 0 leaves it 1.
        QCOMPARE(counter.receiptCount() + kitchen.receiptCount(), 1);
        ShopStation &printed = counter.receiptCount() == 1 ? counter : kitchen;
        ShopStation &other = counter.receiptCount() == 1 ? kitchen : counter;
        if (!counterPrinterWorks)
            QCOMPARE(&printed, &kitchen);
        QCOMPARE(printed.acceptNote(), QStringLiteral("Accepted automatically"));
        QCOMPARE(other.acceptNote(), QString());
        // Both stop ringing once the server lists the order accepted.
        QVERIFY(!counter.player->isPlaying());
        QVERIFY(!kitchen.player->isPlaying());
    }
};

QTEST_MAIN(TestShopAutoAccept)
#include "tst_shop_auto_accept.moc"
