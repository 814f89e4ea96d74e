/*
 * Drives a HealthModel through order server polls, print jobs and alert changes, and checks the
 * word, detail and colour its rows show. init() builds a fresh model, a fake order server and a
 * poller that share the clock m_now, and cleanup() takes them down again. A server test scripts
 * the server's next answers, moves m_now, runs poll() and reads the rows by label through m_strip.
 * The printer tests run jobs on a folder or receipt printer backend, and the alert test puts an
 * OrderFlow on the same poller. Several tests also compare the log file, so they depend on the
 * data directory and the failure reporter being reset first.
 */
#include <QAbstractItemModelTester>
#include <QQmlExtensionPlugin>
#include <QtTest>

#include "alert/audio_service.h"
#include "config/data_directory.h"
#include "data/api_client.h"
#include "errors.h"
#include "escpos/escpos_print_backend.h"
#include "fake_alert_player.h"
#include "fake_escpos_printer.h"
#include "fake_order_server.h"
#include "flow/order_flow.h"
#include "health_strip_reader.h"
#include "intake/server_poller.h"
#include "models/server_label.h"
#include "presentation/health_model.h"
#include "printing/folder_print_backend.h"
#include "printing/printer_service.h"
#include "reporting/failure_reporter.h"
#include "run_task.h"
#include "scratch_data_dir.h"
#include "services/dialog_service.h"
#include "single_printer.h"
#include "test_network.h"

using namespace tarvo;
using namespace std::chrono_literals;
using test::FakeOrderServer;
using test::FakeReply;

// QTest::addColumn and QFETCH carry values through QVariant, so the types used as data columns are
// made known to the metatype system.
Q_DECLARE_METATYPE(tarvo::test::FakeReply)
Q_DECLARE_METATYPE(tarvo::test::FakeEscPosPrinter::Status)

Q_IMPORT_QML_PLUGIN(TarvoPlugin)

namespace {

// Fills only the url field of printed orders; the polls go to the address of m_server.
const QString orderServer = QStringLiteral("https://orders.example:8443");
const QByteArray ordersPath = ApiClient::ordersPath;
const QByteArray loginPath = ApiClient::loginPath;

// Only the id varies, so two calls with the same id describe the same order and a repeated print
// is a true second try.
OrderModel printableOrder(const QString &id) {
    OrderModel order;
    order.url = orderServer;
    order.order_id = id;
    order.customer_name = QStringLiteral("Ann");
    order.customer_tel = QStringLiteral("0700");
    order.items = QStringLiteral("2x Burger - 5.50");
    order.order_status = QStringLiteral("processing");
    order.delivery_collection = QStringLiteral("Delivery");
    order.order_total = QStringLiteral("12.50");
    order.payment_method = QStringLiteral("card");
    order.discount_value = QStringLiteral("0");
    order.order_time = QStringLiteral("2024-03-01 18:05:00");
    order.order_for_time = QStringLiteral("2024-03-01 19:30:00");
    order.delAdd = QStringLiteral("1 Road");
    return order;
}

// A server's answer listing orders by id and status.
QByteArray ordersJson(const QList<std::pair<QString, QString>> &orders) {
    QStringList elements;
    // The id goes into two places, the order_id and the last digit of the order time: id "3" gives
    // 18:03:00. An id must therefore be a single digit, or the time is no longer well formed. Both
    // values are put in by one arg() call, so a percent sign within the id would not be taken for
    // a marker.
    for (const auto &[id, status] : orders)
        elements.append(
            QStringLiteral("{\"order_id\":\"%1\",\"order_status\":\"%2\",\"customer_name\":\"Ann\","
                           "\"items\":\"1x Tea - 1.00\",\"order_total\":\"1.00\","
                           "\"payment_method\":\"card\",\"discount_value\":\"0\","
                           "\"delivery_collection\":\"Collection\",\"delAdd\":\"\","
                           "\"order_time\":\"2024-03-01 18:0%1:00\","
                           "\"order_for_time\":\"2024-03-01 19:30:00\"}")
                .arg(id, status));
    // An empty list of orders gives "[]", still a valid array.
    return '[' + elements.join(QLatin1Char(',')).toUtf8() + ']';
}

// Empty parts are skipped, so the newline that ends the file does not count as a line and the size
// of the list is the number of lines logged.
QStringList logLines() {
    return QString::fromUtf8(test::readRaw(DataDirectory::logFile()))
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

// The health model fed through the same entries as in the station: the poller of the order servers
// (against a fake HTTPS server), the printer service and the alert.
class TestHealthModel : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<HealthModel> m_model;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
    std::unique_ptr<test::HealthStripReader> m_strip;
    std::unique_ptr<FakeOrderServer> m_server;
    std::unique_ptr<ServerPoller> m_poller;
    // Both clocks are lambdas that read this member when called, so assigning to it moves the time
    // for the model and the poller together.
    QDateTime m_now = QDateTime(QDate(2024, 3, 1), QTime(18, 5));

    // The fake server's row label: its host alone, or with the port while another server shares it.
    [[nodiscard]] QString serverLabel() const {
        // Read from the register on each call, because the label depends on what else is
        // registered: the same server can be named differently before and after a second one is
        // saved or removed.
        QStringList registered;
        for (const RemoteSource &source : UrlService().sources())
            registered.append(source.baseUrl);
        return ServerLabel::of(m_server->baseUrl(), registered);
    }
    void poll() { test::runTask(m_poller->poll()); }

    // Gives the first row with that label, or -1 if there is none, which is how a test checks that
    // a row has gone.
    [[nodiscard]] int rowOf(const QString &label) const {
        for (int row = 0; row < m_model->rowCount(); ++row) {
            if (m_model->index(row).data(HealthModel::LabelRole).toString() == label)
                return row;
        }
        return -1;
    }
    [[nodiscard]] QString word(const QString &label) const { return m_strip->word(label); }
    [[nodiscard]] QString detail(const QString &label) const { return m_strip->detail(label); }

private slots:
    // Runs once, before the first init() creates a server or a poller.
    void initTestCase() { test::TestNetwork::install(); }

    void init() {
        test::resetDataDirectory();
        // The reporter is a single instance for the whole process, so a failure left over from one
        // test could change what the next one sees logged.
        FailureReporter::instance().forgetAll();
        // One test object runs all the tests, and serverFailsAndRecovers() moves the time on, so
        // it is put back to 18:05 here.
        m_now = QDateTime(QDate(2024, 3, 1), QTime(18, 5));
        m_model = std::make_unique<HealthModel>(nullptr);
        m_model->setClock([this] { return m_now; });
        // Watches the model from before the server's row is added, so a wrong insert, removal or
        // change signal fails the test in which it happens.
        m_tester = std::make_unique<QAbstractItemModelTester>(
            m_model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        m_strip = std::make_unique<test::HealthStripReader>(m_model.get());
        m_server = std::make_unique<FakeOrderServer>();
        // An empty list is a good answer: a server without orders shows as ok, not as failing.
        m_server->script(ordersPath, FakeReply::json("[]"));
        // Registered before followRegister() below, so that the poller finds it. The id 1 is the
        // one removedServerLosesItsRow() removes.
        UrlService().save({RemoteSource{1, m_server->baseUrl(), "token", 1}});
        m_poller = std::make_unique<ServerPoller>(UrlService(), OrderService(), AuthService(), 10min);
        m_poller->setClock([this] { return m_now; });
        // The model follows the poller before the poller takes up the register, so it is already
        // listening when the server appears.
        m_model->followServers(m_poller.get());
        m_poller->followRegister();
    }

    void cleanup() {
        // The order matters: the reader and the tester hold a pointer to the model, the model was
        // given one to the poller, and the poller talks to the server. Each goes before what it
        // uses.
        m_strip.reset();
        m_tester.reset();
        m_model.reset();
        m_poller.reset();
        m_server.reset();
    }

    void startsWithPrinterReadyAndAlertSilent() {
        // init() leaves three rows; following no poller drops the server's and leaves those of the
        // printer and the alert.
        m_model->followServers(nullptr);
        QCOMPARE(m_model->rowCount(), 2);
        QCOMPARE(word("Printer"), QStringLiteral("ready"));
        QCOMPARE(word("Alert"), QStringLiteral("silent"));
        QVERIFY(m_model->allOk());
    }

    // Each way a server fails shows its word and the time its run began, is logged once, and
    // clears only when the server lists its orders again.
    void serverFailsAndRecovers_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("tone");       // the Theme colour of its mark
        QTest::addColumn<QStringList>("logged"); // %1: the server
        // The failures counted up to the recovery, which is not always the number of polls: three
        // polls answered with status 500 give 3, while three polls after a refused login give 2.
        QTest::addColumn<int>("tries");
        const QString noOrders = QStringLiteral("Order server %1 gives no orders: Data fetching failed");
        QTest::newRow("server error") << FakeReply::text("oops", 500) << "no answer"
                                      << "since 18:05: Data fetching failed"
                                      << "statusFailing" << QStringList{noOrders} << 3;
        // An array cut off in the middle ends in the same word and log line as a status 500.
        QTest::newRow("unreadable reply") << FakeReply::json("[{") << "no answer"
                                          << "since 18:05: Data fetching failed"
                                          << "statusFailing" << QStringList{noOrders} << 3;
        // It is not asked again until the operator logs it in: one refusal and one refused login.
        QTest::newRow("token and login refused")
            << FakeReply::json(R"({"error":"expired"})", 401) << "login refused"
            << "log in again"
            << "statusNeedsLogin"
            << QStringList{"Order server %1 refused the station's token; logging in again",
                           "Request to %1/app/v1/login.php/post failed: the server answered with status 403",
                           "Order server %1 refused the login"}
            << 2;
    }

    void serverFailsAndRecovers() {
        QFETCH(FakeReply, reply);
        QFETCH(QStringList, logged);
        QFETCH(int, tries);
        // Set up before the first poll, so that it also counts a change made on the way from
        // "checking" to "ok".
        QSignalSpy allOk(m_model.get(), &HealthModel::allOkChanged);
        QCOMPARE(m_model->rowCount(), 3);
        QCOMPARE(word(serverLabel()), QStringLiteral("checking"));
        QCOMPARE(m_strip->tone(serverLabel()), m_strip->themeColour("statusUnknown"));
        poll();
        QCOMPARE(word(serverLabel()), QStringLiteral("ok"));
        QCOMPARE(m_strip->tone(serverLabel()), m_strip->themeColour("statusFine"));
        QCOMPARE(detail(serverLabel()), QStringLiteral("last good poll 18:05"));

        m_server->script(ordersPath, reply);
        // Matters to the refused token only, where the poller tries to log in by itself. The other
        // cases expect no line about a login in the log.
        m_server->script(loginPath, FakeReply::text("no", 403));
        // The polls run at 18:05:30, 18:06:00 and 18:06:30, so a detail that followed the latest
        // failure would read 18:06 instead of 18:05. The counter hides the method of the same
        // name, hence this->poll().
        for (int poll = 0; poll < 3; ++poll) {
            m_now = m_now.addSecs(30);
            this->poll();
        }
        QTEST(word(serverLabel()), "word");
        // The time is that of the first failed poll, not of the latest.
        QTEST(detail(serverLabel()), "detail");
        QFETCH(QString, tone);
        QCOMPARE(m_strip->tone(serverLabel()), m_strip->themeColour(tone));
        QVERIFY(!m_model->allOk());
        // One change over four polls: a server still being checked already counts as ok, the good
        // poll alters nothing, and repeated failures do not signal again.
        QCOMPARE(allOk.size(), 1);

        // From 18:06:30 to 18:07:30, which the detail below shows as 18:07.
        m_now = m_now.addSecs(60);
        m_server->script(ordersPath, FakeReply::json("[]"));
        m_server->script(loginPath, FakeReply::text(R"({"jwt":"fresh","expireAt":99})"));
        // After a refused login a plain poll would not ask the server, so the operator's login
        // comes first. It runs in the other cases too.
        test::runTask(m_poller->logInAgain());
        poll();
        QCOMPARE(word(serverLabel()), QStringLiteral("ok"));
        QCOMPARE(detail(serverLabel()), QStringLiteral("last good poll 18:07"));
        QVERIFY(m_model->allOk());
        QStringList expected;
        for (const QString &line : logged)
            expected.append(line.arg(m_server->baseUrl()));
        expected.append(
            QStringLiteral("Order server %1 fine again after %2 tries").arg(m_server->baseUrl()).arg(tries));
        // Compares the whole log, so a failure logged again by the second or third poll would show
        // up as an extra line.
        QCOMPARE(logLines(), expected);
    }

    // A removed server's row goes, and with it the side bar's dot when nothing else fails.
    void removedServerLosesItsRow() {
        FakeOrderServer other;
        other.script(ordersPath, FakeReply::json("[]"));
        m_server->script(ordersPath, FakeReply::text("oops", 500));
        UrlService().save(
            {RemoteSource{1, m_server->baseUrl(), "token", 1}, RemoteSource{2, other.baseUrl(), "t", 1}});
        // followRegister() is not called after the save: the poll itself picks up the second
        // server, which makes four rows.
        poll();
        QCOMPARE(m_model->rowCount(), 4);
        QCOMPARE(word(serverLabel()), QStringLiteral("no answer"));
        QVERIFY(!m_model->allOk());

        UrlService().removeById(1);
        m_poller->followRegister();
        QCOMPARE(m_model->rowCount(), 3);
        // Looked up by host and port, the label the row had while two servers shared the host.
        // serverLabel() would not do, as it goes by the register, which no longer lists this
        // server.
        QCOMPARE(rowOf(QUrl(m_server->baseUrl()).authority()), -1);
        // Alone on its host again, the other server is named by the host only.
        QCOMPARE(word(QUrl(other.baseUrl()).host()), QStringLiteral("ok"));
        // The failing server never recovered; removing its row is enough to make the model ok
        // again.
        QVERIFY(m_model->allOk());
    }

    void printerFailsAndRecovers() {
        QTemporaryDir scratch;
        // A file where the receipt folder should be: no job can be written.
        const QString receipts = scratch.filePath(QStringLiteral("receipts"));
        test::writeRaw(receipts, "in the way");
        PrinterService printer = test::printingOn(std::make_shared<FolderPrintBackend>(receipts));
        DialogService dialogs(nullptr);
        QSignalSpy told(&dialogs, &DialogService::messageRequested);

        // The same job fails twice, so the checks below can tell two tries from one message to the
        // operator.
        QVERIFY_THROWS_EXCEPTION(IoError, test::runTask(printer.printOrders({printableOrder("1")})));
        QVERIFY_THROWS_EXCEPTION(IoError, test::runTask(printer.printOrders({printableOrder("1")})));
        QCOMPARE(word("Printer"), QStringLiteral("failing"));
        QVERIFY(detail("Printer").startsWith(QStringLiteral("since 18:05: cannot create the print folder")));
        QVERIFY(!m_model->allOk());
        QCOMPARE(told.size(), 1);
        // The second argument of the signal carries the message text.
        QVERIFY(told.first().at(1).toString().startsWith(QStringLiteral("Receipts cannot be printed:")));

        // With the file out of the way the folder can be created, and the same service prints
        // without being set up anew.
        QFile::remove(receipts);
        QVERIFY(test::runTask(printer.printOrders({printableOrder("1")})));
        QCOMPARE(word("Printer"), QStringLiteral("ready"));
        QVERIFY(m_model->allOk());
        QCOMPARE(logLines().size(), 3); // started, one receipt printed, fine again
        QCOMPARE(logLines().last(), QStringLiteral("Printing fine again after 2 tries"));
    }

    // A receipt printer that says why it cannot print is shown by that cause, told once, and ready
    // again once a receipt went out.
    void receiptPrinterShowsItsCause_data() {
        QTest::addColumn<test::FakeEscPosPrinter::Status>("status");
        QTest::addColumn<QString>("cause");
        QTest::newRow("paper out") << test::FakeEscPosPrinter::paperOut << "paper out";
        QTest::newRow("cover open") << test::FakeEscPosPrinter::coverOpen << "cover open";
        QTest::newRow("offline") << test::FakeEscPosPrinter::offline << "offline";
    }
    void receiptPrinterShowsItsCause() {
        QFETCH(test::FakeEscPosPrinter::Status, status);
        QFETCH(QString, cause);
        test::FakeEscPosPrinter device;
        device.setStatus(status);
        const auto backend = std::make_shared<EscPosPrintBackend>(PrinterDevice::parse(device.device()), 0,
                                                                  EscPosPrintBackend::Timing{2s, 1s});
        // Tells the model whether this backend can report a status; deviceFileStatusNotKnown()
        // shows the row when it cannot.
        m_model->printerStatusKnown(backend->answersStatus());
        PrinterService printer = test::printingOn(backend);
        DialogService dialogs(nullptr);
        QSignalSpy told(&dialogs, &DialogService::messageRequested);

        QVERIFY_THROWS_EXCEPTION(IoError, test::runTask(printer.printOrders({printableOrder("1")})));
        QVERIFY_THROWS_EXCEPTION(IoError, test::runTask(printer.printOrders({printableOrder("1")})));
        QCOMPARE(word("Printer"), cause);
        // The cause is already the row's word, so the detail holds the time alone, unlike a folder
        // failure, whose detail also gives the error.
        QCOMPARE(detail("Printer"), QStringLiteral("since 18:05"));
        QCOMPARE(told.size(), 1);
        // Cuts stand for receipts that came out: none after the two failed jobs, one after the
        // good one.
        QVERIFY(device.cuts().isEmpty());

        device.setStatus(test::FakeEscPosPrinter::ready);
        QVERIFY(test::runTask(printer.printOrders({printableOrder("1")})));
        QCOMPARE(device.cuts().size(), 1);
        QCOMPARE(word("Printer"), QStringLiteral("ready"));
        QVERIFY(m_model->allOk());
    }

    // A receipt printer behind a device file gives no status: it is printed to, and its row says
    // that its status is not known rather than that it is ready; a failure still shows as one.
    void deviceFileStatusNotKnown() {
        QTemporaryDir scratch;
        const QString file = scratch.filePath(QStringLiteral("lp0"));
        // An empty ordinary file takes the place of the device, so a size above zero later proves
        // that the job's bytes were written.
        test::writeRaw(file, "");
        const auto backend = std::make_shared<EscPosPrintBackend>(PrinterDevice::parse(file), 0,
                                                                  EscPosPrintBackend::Timing{2s, 1s});
        m_model->printerStatusKnown(backend->answersStatus());
        // Being reported ready does not make the row say "ready" while the status cannot be known,
        // and neither does the successful print below.
        m_model->printerReady(QStringLiteral("receipt printer ") + file);
        QCOMPARE(word("Printer"), QStringLiteral("status not known"));
        PrinterService printer = test::printingOn(backend);
        QVERIFY(test::runTask(printer.printOrders({printableOrder("1")})));
        QVERIFY(QFileInfo(file).size() > 0);
        QCOMPARE(word("Printer"), QStringLiteral("status not known"));
        // A status that is not known does not count as a failure.
        QVERIFY(m_model->allOk());

        QFile::remove(file);
        QVERIFY(QDir().mkdir(file)); // a folder where the device was: nothing can be written
        QVERIFY_THROWS_EXCEPTION(IoError, test::runTask(printer.printOrders({printableOrder("2")})));
        QCOMPARE(word("Printer"), QStringLiteral("failing"));
    }

    // The alert's row says what the alert does: muted with the reason while it cannot be heard,
    // ringing for the orders still waiting at every server, silenced by the operator until a new
    // order comes.
    void alertRowSaysWhatTheAlertDoes() {
        QTemporaryDir scratch;
        PrinterService printer = test::printingOn(
            std::make_shared<FolderPrintBackend>(scratch.filePath(QStringLiteral("receipts"))));
        // The pointer is kept after the player is handed on, because the test changes its silence
        // and reads its starts later.
        auto *player = new test::FakeAlertPlayer;
        // The text is the reason the alert cannot be heard, shown as the row's detail; clearing it
        // makes the player audible again.
        player->silence = QStringLiteral("no sound output");
        auto *audio = new AudioService(player);
        OrderFlow incoming(m_poller.get(), printer, audio);
        m_model->followAlert(&incoming);
        QCOMPARE(word("Alert"), QStringLiteral("silent"));
        QVERIFY(m_model->allOk());

        audio->checkOutput();
        // Orders 1 and 2 are waiting and order 3 is already accepted, so the row later counts two
        // orders, not three.
        m_server->script(ordersPath, FakeReply::json(ordersJson(
                                         {{"1", "processing"}, {"2", "processing"}, {"3", "accepted"}})));
        poll();
        // A second poll while muted must not log the reason again, which the single expected log
        // line checks.
        poll();
        QCOMPARE(word("Alert"), QStringLiteral("muted"));
        QCOMPARE(detail("Alert"), QStringLiteral("no sound output"));
        QVERIFY(!m_model->allOk());
        QCOMPARE(player->starts, 0);
        QCOMPARE(logLines().filter(QStringLiteral("Alert")),
                 QStringList{"Alert sound muted: no sound output"});

        player->silence.clear();
        poll();
        QTRY_COMPARE(word("Alert"), QStringLiteral("ringing")); // once sound is heard for a while
        QCOMPARE(detail("Alert"), QStringLiteral("for 2 orders"));
        QVERIFY(m_model->allOk());

        incoming.silenceFor(std::chrono::minutes(2));
        QCOMPARE(word("Alert"), QStringLiteral("silent"));
        QCOMPARE(detail("Alert"), QStringLiteral("silenced for 2 orders"));

        // Order 1 is accepted, 2 still waits and 4 is new. Two orders wait before and after, so it
        // is the new order, not a higher count, that ends the silence.
        m_server->script(ordersPath, FakeReply::json(ordersJson(
                                         {{"1", "accepted"}, {"2", "processing"}, {"4", "processing"}})));
        poll();
        QCOMPARE(word("Alert"), QStringLiteral("ringing"));
        QCOMPARE(detail("Alert"), QStringLiteral("for 2 orders"));
    }
};

// Creates the application object and runs the slots, with init() and cleanup() around each test
// and each row of its data. The moc file is included below because the Q_OBJECT class is declared
// in this source file and not in a header.
QTEST_MAIN(TestHealthModel)
#include "tst_health_model.moc"
