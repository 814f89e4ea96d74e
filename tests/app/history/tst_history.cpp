/*
 * Feeds the order history through the parts that fill it in a running station and reads it back
 * through HistoryController. Two fake servers answer the poller, an OrderFlow prints new orders to
 * a folder, and listeners on the print ledger record the receipts in the history. fresh() clears
 * everything and starts new servers, build() makes the station objects, and pollTwice() plays the
 * exchange that several tests share; they are called in that order. The last two tests use
 * OrderHistory directly with a clock they set, to check when the file is written and when old
 * orders are dropped.
 */
#include <memory>

#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <sqlite3.h>

#include "../intake/fake_alert_player.h"
#include "alert/audio_service.h"
#include "config/data_directory.h"
#include "config/station_config.h"
#include "controllers/history_controller.h"
#include "fake_order_server.h"
#include "flow/order_flow.h"
#include "history/order_history.h"
#include "intake/server_poller.h"
#include "models/order_key.h"
#include "models/server_url.h"
#include "printing/folder_print_backend.h"
#include "reporting/failure_reporter.h"
#include "run_task.h"
#include "scratch_data_dir.h"
#include "services/dialog_service.h"
#include "single_printer.h"
#include "system/json.h"
#include "test_network.h"

using namespace tarvo;
using namespace std::chrono_literals;
using test::FakeAlertPlayer;
using test::FakeOrderServer;
using test::FakeReply;

namespace {

const QByteArray ordersPath = "/app/v1/orders.php/post";

struct Customer {
    QString name;
    QString tel;
    QString address;
};

// All orders are placed on 2024-03-01 and differ in the time, which decides their place in the
// list. The url is left unset.
OrderModel order(const QString &id, const QString &time, const QString &status, const Customer &customer) {
    OrderModel o;
    o.order_id = id;
    o.customer_name = customer.name;
    o.customer_tel = customer.tel;
    o.delAdd = customer.address;
    o.items = "2x Burger - 5.50";
    o.order_status = status;
    o.delivery_collection = "Delivery";
    o.order_total = "12.50";
    o.payment_method = "card";
    o.discount_value = "0";
    o.order_time = "2024-03-01 " + time;
    o.order_for_time = "2024-03-01 19:30:00";
    return o;
}

// An order server's reply, its charset named as real servers name it.
FakeReply reply(const QList<OrderModel> &orders) {
    Json array = Json::array();
    for (const OrderModel &o : orders) {
        Json element = o.toJson();
        // The url is taken out so that the reply does not say which server it comes from. The
        // server found in an order's key must therefore come from the poll itself.
        element.erase("url");
        array.push_back(element);
    }
    return FakeReply::typed("application/json; charset=utf-8", QByteArray::fromStdString(array.dump()));
}

QString pdfText(const QString &path) {
    QProcess tool;
    tool.start("pdftotext", {path, "-"});
    if (!tool.waitForFinished(60000) || tool.exitCode() != 0)
        qFatal("pdftotext failed on %s", qPrintable(path));
    return QString::fromUtf8(tool.readAllStandardOutput());
}

// The three customers are chosen for the search rows: Ann and Zoë share Leeds, two names have
// accents, and the addresses have <br> between their lines.
const Customer ann{"Ann Smith", "07700 900123", "1 High Street<br>Leeds"};
const Customer jose{"JOSÉ Ortega", "+44 20 7946 0958", "Flat 2<br>9 Mill Lane<br>York"};
const Customer zoe{"Zoë Brown", "0113 496 0000", "7 Park Road<br>Leeds"};

} // namespace

// The shift's record as the station keeps it: answers of the real poller against two HTTPS fake
// servers, receipts of the real printer service on the folder printer, and the History page's
// controller searching, showing and printing again.
class TestHistory : public QObject {
    Q_OBJECT

private:
    // The later objects use the earlier ones through plain pointers, so wherever they are reset by
    // hand the order is controller, flow, poller, history.
    std::unique_ptr<FakeOrderServer> m_a;
    std::unique_ptr<FakeOrderServer> m_b;
    std::unique_ptr<QTemporaryDir> m_receipts;
    std::unique_ptr<DialogService> m_dialogs;
    std::unique_ptr<OrderHistory> m_history;
    std::unique_ptr<ServerPoller> m_poller;
    std::unique_ptr<OrderFlow> m_incoming;
    std::unique_ptr<HistoryController> m_controller;
    bool m_searchReady = false;

    // What the station's composition root builds, with a short retry for a busy history.
    void build() {
        const PrinterService printer =
            test::printingOn(std::make_shared<FolderPrintBackend>(m_receipts->path()));
        OrderHistory::Options options;
        options.retryInterval = 100ms;
        options.station = "till-1";
        m_history = std::make_unique<OrderHistory>(options);
        m_history->open();
        // The listeners are added to this service, and the same one goes to the order flow and to
        // the controller. Receipts printed by a poll and reprints asked for on the History page
        // are thus both recorded.
        PrinterService recording = printer;
        // The listeners keep this plain pointer, so the history has to outlive whatever can still
        // print through the service.
        OrderHistory *history = m_history.get();
        recording.ledger().addReceiptListener(
            [history](const OrderModel &o, bool automatic) { history->recordReceipt(o, automatic); });
        recording.ledger().addTicketListener([history](const OrderModel &o, const PrintedTicket &ticket) {
            history->recordTicket(o, ticket.printer, ticket.copies, ticket.automatic, ticket.batch);
        });
        m_poller = std::make_unique<ServerPoller>(UrlService(), OrderService(), AuthService(), 1h);
        OrderFlow::Options flow;
        flow.history = m_history.get();
        m_incoming = std::make_unique<OrderFlow>(m_poller.get(), recording,
                                                 new AudioService(new FakeAlertPlayer), flow);
        m_controller = std::make_unique<HistoryController>(
            HistoryController::Services{m_history.get(), recording, m_dialogs.get()});
    }

    // Leaves a new data directory, servers and receipt folder but no station objects, so that a
    // test can prepare the history file before it calls build(). The old objects go first, which
    // closes the history before its directory is emptied.
    void fresh() {
        m_controller.reset();
        m_incoming.reset();
        m_poller.reset();
        m_history.reset();
        test::resetDataDirectory();
        FailureReporter::instance().forgetAll();
        m_a = std::make_unique<FakeOrderServer>();
        m_b = std::make_unique<FakeOrderServer>();
        m_receipts = std::make_unique<QTemporaryDir>();
        m_dialogs = std::make_unique<DialogService>(nullptr);
        // The sources are saved after the data directory has been reset, or the reset would remove
        // them, and after the servers exist, since their addresses are needed.
        UrlService().save(
            {RemoteSource{1, m_a->baseUrl(), "token", 1}, RemoteSource{2, m_b->baseUrl(), "token", 1}});
        // The orders shared by the search rows are gone now, so the next search row must set them
        // up again.
        m_searchReady = false;
    }

    void poll() { test::runTask(m_poller->poll()); }
    // Waits until every new order's receipt is out.
    void waitForReceipts(int count) { QTRY_COMPARE_WITH_TIMEOUT(receiptCount(), count, 10000); }
    // Counts every file since fresh(), so the numbers given to waitForReceipts() are running
    // totals: 2 after the first poll, 3 after the second, 4 after a reprint.
    int receiptCount() const {
        return static_cast<int>(QDir(m_receipts->path()).entryList(QDir::Files).size());
    }

    // "A:1017:accepted" for each row of the History list, top to bottom.
    QStringList shown() const {
        QStringList rows;
        const HistoryListModel *model = m_controller->orders();
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row);
            // The key is used without a check, so every row of the list must have a key that can
            // be parsed.
            const std::optional<OrderKey> key =
                OrderKey::fromText(model->data(index, HistoryListModel::OrderKeyRole).toString());
            const QString server = ServerUrl::sameServer(key->baseUrl, m_a->baseUrl()) ? "A" : "B";
            rows << server + ":" + model->data(index, HistoryListModel::OrderIdRole).toString() + ":" +
                        model->data(index, HistoryListModel::StatusRole).toString();
        }
        return rows;
    }

    // Two polls of two servers: A lists 1017 (Ann) and later 1018 (Zoë) while 1017 is accepted;
    // B lists its own 1017 (José) once and then nothing.
    void pollTwice() {
        // The first poll brings two new orders and so two receipts. In the second, 1018 is new and
        // makes the third, while 1017 changes its status and must not print again. The empty
        // answer of B must not remove its order from the history, where it stays "processing".
        m_a->script(ordersPath, reply({order("1017", "12:00:00", "processing", ann)}));
        m_b->script(ordersPath, reply({order("1017", "12:30:00", "processing", jose)}));
        poll();
        waitForReceipts(2);
        m_a->script(ordersPath, reply({order("1018", "13:00:00", "processing", zoe),
                                       order("1017", "12:00:00", "accepted", ann)}));
        m_b->script(ordersPath, FakeReply::json("[]"));
        poll();
        waitForReceipts(3);
    }

private slots:
    void initTestCase() {
        qRegisterMetaType<QList<tarvo::OrderModel>>();
        test::TestNetwork::install();
    }

    // Takes the objects down in the order of their dependence, users before the history they point
    // to.
    void cleanupTestCase() {
        m_controller.reset();
        m_incoming.reset();
        m_poller.reset();
        m_history.reset();
    }

    void searchFindsOrdersOfEveryPollAndServer_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("found");
        // Newest first goes by the time of the order: 13:00 at A, 12:30 at B, 12:00 at A. The
        // statuses are the last ones heard, so Ann's 1017 is "accepted".
        QTest::newRow("nothing typed: all, newest first")
            << "" << QStringList{"A:1018:processing", "B:1017:processing", "A:1017:accepted"};
        QTest::newRow("name, other case") << "ann" << QStringList{"A:1017:accepted"};
        // Matches without the accent and without regard to case, and the second word is just the
        // start of "Ortega".
        QTest::newRow("name without its accent") << "jose ort" << QStringList{"B:1017:processing"};
        QTest::newRow("two letters") << "zo" << QStringList{"A:1018:processing"};
        QTest::newRow("telephone as written") << "07700 900" << QStringList{"A:1017:accepted"};
        // The number was sent as "07700 900123"; spaces must not matter to someone who types the
        // digits alone.
        QTest::newRow("telephone digits run together") << "07700900123" << QStringList{"A:1017:accepted"};
        // "Mill Lane" and "York" are separated by <br> in the address, and the search has to see
        // through it.
        QTest::newRow("address across its lines") << "mill lane york" << QStringList{"B:1017:processing"};
        QTest::newRow("address shared by two")
            << "leeds" << QStringList{"A:1018:processing", "A:1017:accepted"};
        QTest::newRow("one id at two servers")
            << "1017" << QStringList{"B:1017:processing", "A:1017:accepted"};
        // Every word has to match, though not in the same field. B also has a 1017, but its
        // customer is not called Smith.
        QTest::newRow("id and name") << "1017 smith" << QStringList{"A:1017:accepted"};
        // If % and _ kept their meaning in LIKE, this text would match any order of two characters
        // or more.
        QTest::newRow("LIKE wildcards are plain text") << "%_" << QStringList{};
        // In FTS syntax the quotes and OR are operators, and a trailing OR is an error; typed
        // here, they must simply find nothing.
        QTest::newRow("FTS syntax is plain text") << "\"ann\" OR" << QStringList{};
        QTest::newRow("nothing matches") << "pizza" << QStringList{};
    }
    void searchFindsOrdersOfEveryPollAndServer() {
        QFETCH(QString, typed);
        QFETCH(QStringList, found);
        // The two polls are slow and the rows just search, so the first row sets up the orders and
        // the others use them again.
        if (!m_searchReady) {
            fresh();
            build();
            pollTwice();
            m_searchReady = true;
        }
        m_controller->setQuery(typed);
        QCOMPARE(shown(), found);
        // Both servers stand on 127.0.0.1: each row names its own with the port, whatever the search shows.
        const HistoryListModel *model = m_controller->orders();
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row);
            const QUrl server =
                OrderKey::fromText(model->data(index, HistoryListModel::OrderKeyRole).toString())->baseUrl;
            QCOMPARE(model->data(index, HistoryListModel::ServerLabelRole).toString(),
                     QStringLiteral("127.0.0.1:%1").arg(server.port()));
        }
    }

    void detailsAndReprintOfAKeptOrder() {
        fresh();
        build();
        pollTwice();
        // Keys hold the address in its canonical form, so the server's own spelling is converted
        // before the order is selected.
        const QString key = OrderKey{ServerUrl::canonical(m_b->baseUrl()), "1017"}.text();
        m_controller->selectOrder(key);
        QVERIFY(m_controller->hasSelectedOrder());
        QCOMPARE(m_controller->selectedOrderView().customerLine,
                 QString::fromUtf8("JOSÉ Ortega - +44 20 7946 0958"));
        QCOMPARE(m_controller->selectedOrderView().status, "processing");
        QCOMPARE(m_controller->selectedOrderView().serverLabel,
                 QStringLiteral("127.0.0.1:%1").arg(QUrl(m_b->baseUrl()).port()));
        // Server B no longer lists it: it prints from the history alone, marked as a reprint.
        const QDir folder(m_receipts->path());
        // Three receipts are in the folder already. The reprint is found as the one name that was
        // not there before, without relying on how files are named.
        const QStringList before = folder.entryList(QDir::Files);
        m_controller->printOrder(key);
        waitForReceipts(4);
        QStringList added = folder.entryList(QDir::Files);
        added.removeIf([&before](const QString &name) { return before.contains(name); });
        QCOMPARE(added.size(), 1);
        const QString text = pdfText(folder.filePath(added.first()));
        QVERIFY2(text.startsWith("REPRINT ") && text.contains("Order 1017"), qPrintable(text));
        // The file can be there before the receipt is recorded and shown, so the list is waited
        // for separately.
        QTRY_COMPARE(m_controller->selectedReceipts().size(), 2);
        // The one printer of an installation that names none is the "Receipt" printer.
        static const QRegularExpression line(
            "^(Printed|Reprinted) \\w{3} \\d{1,2}\\w{2} \\w{3}( \\d{4})? on till-1: "
            "Receipt \\d{1,2}:\\d{2} [AP]M$");
        // The pattern accepts a line such as "Reprinted Fri 1st Mar on till-1: Receipt 7:05 PM",
        // where till-1 is the station name set in build(). A line that does not match captures
        // nothing, so comparing the first word checks the whole form too. The original receipt
        // comes before the reprint.
        const QStringList lines = m_controller->selectedReceipts();
        QVERIFY2(line.match(lines.at(0)).captured(1) == "Printed" &&
                     line.match(lines.at(1)).captured(1) == "Reprinted",
                 qPrintable(lines.join(" | ")));
        m_controller->showDay("2024-03-01");
        // Four files were printed: three receipts and one reprint, and the two are counted apart.
        // They count on the day of the order, 1 March 2024, although they were printed when the
        // test ran.
        QCOMPARE(m_controller->totals().receipts, 3);
        QCOMPARE(m_controller->totals().reprints, 1);
    }

    void damagedHistoryIsKeptAsideAndANewOneStarted() {
        fresh();
        // Written before build(), because the history meets the damaged file when it is opened.
        const QByteArray garbage = QByteArray("not a database at all ").repeated(400);
        test::writeRaw(OrderHistory::defaultPath(), garbage);
        // Listens before build(), since the operator is told while the history opens.
        QSignalSpy told(&FailureReporter::instance(), &FailureReporter::operatorMustSee);
        build();
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.first().first().toString().contains("history.sqlite.bad"),
                 qPrintable(told.first().first().toString()));
        // The damaged file must be kept byte for byte, not repaired or cut short.
        QCOMPARE(test::readRaw(OrderHistory::defaultPath() + ".bad"), garbage);
        pollTwice();
        QCOMPARE(m_poller->listedOrders().size(), 2); // B no longer lists its order
        QVERIFY(m_controller->available());
        m_controller->setQuery("ann");
        QCOMPARE(shown(), QStringList{"A:1017:accepted"});
        // Still one message after two polls: the new history works and has nothing more to report.
        QCOMPARE(told.size(), 1);
    }

    void lockedHistoryIsWaitedForWhileListingAndPrintingGoOn() {
        fresh();
        build(); // makes the file
        // The station's own connection has to be closed before the other one can take the
        // exclusive lock. The second build() then meets a file that exists but is locked.
        m_controller.reset();
        m_incoming.reset();
        m_poller.reset();
        m_history.reset();
        sqlite3 *other = nullptr;
        QCOMPARE(sqlite3_open(OrderHistory::defaultPath().toUtf8().constData(), &other), SQLITE_OK);
        QCOMPARE(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        QSignalSpy started(&FailureReporter::instance(), &FailureReporter::failureStarted);
        build();
        QVERIFY(!m_controller->available());
        pollTwice();                                  // every receipt printed
        QCOMPARE(m_poller->listedOrders().size(), 2); // B no longer lists its order
        QTest::qWait(350);                            // several retries
        QVERIFY(!m_controller->available());
        // The failure is reported once, however many retries have failed in the meantime.
        QCOMPARE(started.size(), 1);
        sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        QTRY_VERIFY_WITH_TIMEOUT(m_controller->available(), 5000);
        // Everything from the time of the lock is there, including B's order, which was listed in
        // the first poll alone. The history must therefore hold answers and receipts back until
        // the file opens, since polling again could not bring that order back.
        QCOMPARE(shown(), (QStringList{"A:1018:processing", "B:1017:processing", "A:1017:accepted"}));
        m_controller->showDay("2024-03-01");
        QCOMPARE(m_controller->totals().receipts, 3);
    }

    // A poll that brings nothing new writes nothing to the history file; a changed order is written,
    // and an order still listed a day later has its last sighting moved, once.
    void pollWithNothingNewWritesNothing() {
        fresh();
        QDateTime now = QDateTime::currentDateTime();
        // This first object is never opened. start() replaces it, and gives the new one the test's
        // clock before opening it, so that moving "now" moves the time the history sees.
        auto history = std::make_unique<OrderHistory>(OrderHistory::Options{});
        const auto start = [&history, &now] {
            history = std::make_unique<OrderHistory>(OrderHistory::Options{});
            history->setClock([&now] { return now; });
            history->open();
        };
        start();
        const QString path = OrderHistory::defaultPath();
        // SQLite in write-ahead mode puts changes into the -wal file first, so the main file alone
        // could look untouched after a write. Size and time of both are compared.
        const auto fileState = [&path] {
            QStringList state;
            for (const QString &file : {path, path + "-wal"}) {
                const QFileInfo info(file);
                state << QString::number(info.size()) + "@" +
                             QString::number(info.lastModified().toMSecsSinceEpoch());
            }
            return state;
        };
        const QList<OrderModel> listed{order("1", "12:00:00", "processing", ann),
                                       order("2", "12:05:00", "accepted", zoe)};
        history->recordAnswer(listed);
        // The first poll of a station started again reads what the file has, and writes nothing.
        start();
        QTest::qWait(20); // file times have to be able to tell two writes apart
        const QStringList written = fileState();
        now = now.addSecs(30);
        history->recordAnswer(listed);
        // The clock now stands 12 hours and 30 seconds after the first sighting, less than a day,
        // so listing the same orders again must not touch the file.
        now = now.addSecs(12 * 3600);
        history->recordAnswer(listed);
        history->recordAnswer(listed);
        QCOMPARE(fileState(), written);

        // Another 13 hours make 25 hours and 30 seconds in all. That is past a day, so the last
        // sighting is written.
        now = now.addSecs(13 * 3600);
        history->recordAnswer(listed);
        QCOMPARE_NE(fileState(), written);
        const QStringList touched = fileState();
        QTest::qWait(20);
        // The clock has not moved, so this write comes from the new status of order 1 alone; order
        // 2 is passed on unchanged.
        history->recordAnswer({order("1", "12:00:00", "accepted", ann), listed.at(1)});
        QCOMPARE_NE(fileState(), touched);
        QCOMPARE(history->search("ann").value(0).order.order_status.value_or(QString()), QString("accepted"));
    }

    void oldOrdersArePrunedAtStart() {
        fresh();
        QDateTime now = QDateTime::currentDateTime();
        {
            // The block closes this history before the same file is opened again below.
            OrderHistory history({});
            history.setClock([&now] { return now; });
            history.open();
            // The clock is moved after opening, so that each order is recorded as if on that day.
            // Both orders have the same order time, so what decides between them is when they were
            // seen, not when they were placed.
            now = QDateTime::currentDateTime().addDays(-91);
            history.recordAnswer({order("1", "12:00:00", "accepted", ann)});
            now = QDateTime::currentDateTime().addDays(-89);
            history.recordAnswer({order("2", "12:00:00", "accepted", zoe)});
            QCOMPARE(history.search("").size(), 2);
        }
        OrderHistory::Options options;
        // The orders were last seen 91 and 89 days ago, one on each side of the limit. This
        // history uses the real clock, and opening it is what removes the older order.
        options.keepDays = 90;
        OrderHistory history(options);
        history.open();
        const QList<HistoryEntry> kept = history.search("");
        QCOMPARE(kept.size(), 1);
        QCOMPARE(kept.first().order.order_id.value_or(QString()), QString("2"));
        // The removed order must be gone from the search by name as well, not just from the full
        // list.
        QVERIFY(history.search("ann smith").isEmpty());
        // The number of days comes from the station's configuration, and is 90 when the file says
        // nothing.
        QCOMPARE(StationConfig::fromIniText("[history]\nkeepDays = 10\n").historyDays, 10);
        QCOMPARE(StationConfig().historyDays, 90);
    }
};

QTEST_MAIN(TestHistory)
#include "tst_history.moc"
