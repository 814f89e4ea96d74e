/*
 * Runs the order controller together with its poller, its alert and print flow and a folder
 * printer against scripted HTTPS servers, and checks what was requested, listed, sounded, printed,
 * logged and shown. A case scripts the replies and the register first, builds the chain with
 * makeController(), then either awaits single polls through fetch() or starts the poll timer.
 * Answers travel from the poller to the order list and to the flow that rings and prints. Receipts
 * finish later than the poll that caused them, so their results are waited for. init() gives a
 * case fresh data, and cleanup() takes the chain down from its users to what they use.
 */
#include <optional>

#include <QDir>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include "alert/audio_service.h"
#include "config/data_directory.h"
#include "controllers/order_controller.h"
#include "fake_alert_player.h"
#include "fake_order_server.h"
#include "flow/order_flow.h"
#include "intake/server_poller.h"
#include "models/order_key.h"
#include "printing/folder_print_backend.h"
#include "printing/print_ledger.h"
#include "reporting/failure_reporter.h"
#include "run_task.h"
#include "scratch_data_dir.h"
#include "services/dialog_service.h"
#include "single_printer.h"
#include "system/date_time.h"
#include "system/json.h"
#include "test_network.h"

using namespace tarvo;
using namespace std::chrono_literals;
using test::FakeAlertPlayer;
using test::FakeOrderServer;
using test::FakeReply;

// Needed for addColumn<FakeReply>() and QFETCH, which carry the reply in a QVariant. It has to
// stand outside any namespace, before the first such use.
Q_DECLARE_METATYPE(tarvo::test::FakeReply)

namespace {

// Replies are scripted and requests counted by path, so a count of list requests is not disturbed
// by logins or updates.
const QByteArray ordersPath = "/app/v1/orders.php/post";
const QByteArray loginPath = "/app/v1/login.php/post";
const QByteArray updatePath = "/app/v1/update.php";
// Short, so that a case waiting for three polls ends long before its 5000 ms limit. Several cases
// that count requests across a wait pass an hour to makeController() instead, which keeps the
// timer out of the count.
constexpr auto interval = 300ms;

QByteArray order(const char *id, const char *time, const char *status, const char *total = "\"12.50\"") {
    return QStringLiteral(
               "{\"order_id\":\"%1\",\"customer_name\":\"Ann\",\"customer_tel\":\"0700\","
               "\"items\":\"2x Burger - 5.50\",\"order_status\":\"%2\",\"delivery_collection\":\"Delivery\","
               "\"order_total\":%3,\"payment_method\":\"card\",\"discount_value\":\"0\","
               "\"order_time\":\"2024-03-01 %4:00\",\"order_for_time\":\"2024-03-01 19:30:00\","
               "\"delAdd\":\"1 Road\"}")
        .arg(QLatin1String(id), QLatin1String(status), QLatin1String(total), QLatin1String(time))
        .toUtf8();
}

// Keeps the sequence given, so a case can send orders unsorted and check the sorting. An empty
// list gives "[]".
QByteArray list(const QList<QByteArray> &orders) {
    return '[' + orders.join(',') + ']';
}

} // namespace

// The orders page's controller as the station builds it (the poller of the servers, the alert and the
// automatic receipts) against real HTTPS fake servers, the folder printer and a fake player.
class TestOrderController : public QObject {
    Q_OBJECT

private:
    // The flow and the controller get raw pointers to the poller, and the controller one to the
    // dialogs, so those must outlive them. The sequence of the members gives that on destruction,
    // and cleanup() keeps to it as well.
    std::unique_ptr<FakeOrderServer> m_server;
    std::unique_ptr<QTemporaryDir> m_receipts;
    std::unique_ptr<DialogService> m_dialogs;
    std::unique_ptr<ServerPoller> m_poller;
    std::unique_ptr<OrderFlow> m_incoming;
    std::unique_ptr<OrderController> m_controller;
    // Not owned here: makeController() hands it to the AudioService, which goes to the flow. Use
    // it between makeController() and cleanup(), not after.
    FakeAlertPlayer *m_player = nullptr;
    // A copy of the printer service given to the flow and the controller, kept so that
    // finishQueuedReceipts() can wait behind their receipts. That relies on copies sharing one
    // queue. Empty until makeController() has run.
    std::optional<PrinterService> m_printer;

    // Builds the chain but starts no polling: the case calls m_poller->start() or fetch()
    // afterwards. An empty receiptFolder means the case's temporary folder, the one receiptCount()
    // looks in. The poller is made first because the flow and the controller take its pointer.
    OrderController &makeController(const QString &receiptFolder = QString(),
                                    std::chrono::milliseconds pollInterval = interval) {
        m_player = new FakeAlertPlayer;
        const PrinterService printer = test::printingOn(std::make_shared<FolderPrintBackend>(
            receiptFolder.isEmpty() ? m_receipts->path() : receiptFolder));
        m_printer = printer;
        m_poller = std::make_unique<ServerPoller>(UrlService(), OrderService(), AuthService(), pollInterval);
        m_incoming = std::make_unique<OrderFlow>(m_poller.get(), printer, new AudioService(m_player));
        m_controller = std::make_unique<OrderController>(OrderController::Services{
            m_poller.get(), m_incoming.get(), OrderService(), printer, m_dialogs.get()});
        return *m_controller;
    }

    // Runs the event loop until one poll is done. Its receipts may still be in the queue by then,
    // so cases wait for files and ledger entries with QTRY after it. A poll also arms the timer
    // for the next one, even when start() was not called.
    void fetch() { test::runTask(m_poller->poll()); }
    // Aims at the top order of the list, the newest one. The list must not be empty, since first()
    // needs an element.
    void act(OrderController::Action action) {
        test::runTask(m_controller->act(m_controller->orders()->orders().first(), action));
    }
    // Counts plain files lying directly in the folder, one for a receipt. A file that a case puts
    // there itself, such as the one blocking the printer, would be counted too.
    int receiptCount() const {
        return static_cast<int>(QDir(m_receipts->path()).entryList(QDir::Files).size());
    }
    // Counts the list requests that reached m_server, not the calls of poll(): three overlapping
    // polls that share a request count as one, and requests to a second server are not included.
    int polls() const { return static_cast<int>(m_server->requestsTo(ordersPath).size()); }
    // An order id is unique within its server alone, so the key joins it with the address. This
    // one is for orders of m_server.
    QString key(const QString &id) const { return OrderKey{m_server->baseUrl(), id}.text(); }
    // The error log without the lines of receipts printed.
    static QStringList problemLines() {
        QStringList lines =
            QString::fromUtf8(test::readRaw(DataDirectory::logFile())).split('\n', Qt::SkipEmptyParts);
        // Cases count the lines of failures and recoveries. In samePrintFailureIsToldOnce the
        // receipt that succeeds at the end would otherwise add to the two lines expected.
        lines.removeIf(
            [](const QString &line) { return line.startsWith(QLatin1String("Order printed to ")); });
        return lines;
    }

    // Gives the ids in the sequence shown, newest first, and an id listed by two servers appears
    // twice. It reads order_id without a check, so the orders listed must have one.
    QStringList listedIds() const {
        QStringList ids;
        for (const OrderModel &o : m_controller->orders()->orders())
            ids.append(*o.order_id);
        return ids;
    }

    // Receipts that this case's polls queued behind one another finish now, not in the next case's
    // data folder: the queue lets one more receipt in only after all of them.
    void finishQueuedReceipts() {
        // Without makeController() there is no printer, and so no queue to wait for.
        if (!m_printer)
            return;
        OrderModel last;
        last.url = m_server->baseUrl();
        last.order_id = QStringLiteral("last of the case");
        try {
            test::runTask(m_printer->autoPrint(last));
        } catch (const std::exception &) {
            // Without its fields it has no receipt: it only had to wait its turn.
        }
        // Lets go of this queue, so that a later cleanup does not wait on the printer of an
        // earlier case.
        m_printer.reset();
    }

private slots:
    // Runs once, before the first case. refusedLoginNamesItsCure changes the configuration
    // variable and has to call install() again when it is done.
    void initTestCase() { test::TestNetwork::install(); }

    void init() {
        test::resetDataDirectory();
        // The reporter is one for the whole process and remembers what it has told. A failure left
        // over from an earlier case would count as a repeat here, and the log line or dialog that
        // a case expects would not come.
        FailureReporter::instance().forgetAll();
        m_server = std::make_unique<FakeOrderServer>();
        m_receipts = std::make_unique<QTemporaryDir>();
        m_dialogs = std::make_unique<DialogService>(nullptr);
        // The address is known once the server exists, so the register is written after it. Its id
        // 1 is what server(1) looks up in the cases; those that need other servers save over this
        // entry before they poll.
        UrlService().save({RemoteSource{1, m_server->baseUrl(), "token", 1}});
    }

    void cleanup() {
        m_controller.reset();
        m_incoming.reset();
        m_poller.reset();
        // After the flow and the controller are gone, so that no new receipt joins the queue, and
        // before the server goes, because the last order takes its address from it.
        finishQueuedReceipts();
        m_server.reset();
    }

    void noOrdersKeepsPollingAndSelectsNothing() {
        m_server->script(ordersPath, FakeReply::json("[]"));
        makeController();
        m_poller->start();
        // A third request shows that the timer is armed again after an empty answer, not just
        // after the first one.
        QTRY_VERIFY_WITH_TIMEOUT(polls() >= 3, 5000);
        QVERIFY(m_controller->orders()->orders().isEmpty());
        QCOMPARE(m_controller->selectedOrderId(), QString());
        QVERIFY(!m_controller->hasSelectedOrder());
    }

    void sortsNewestFirstAndSelectsTheNewest() {
        m_server->script(ordersPath, FakeReply::json(list({order("a", "18:05", "accepted"),
                                                           order("b", "18:20", "accepted"),
                                                           order("c", "18:10", "completed")})));
        makeController();
        fetch();
        // Sent as 18:05, 18:20 and 18:10, shown as 18:20, 18:10 and 18:05. The completed order
        // stays in the list, and since none is being processed, nothing rings or prints.
        QCOMPARE(listedIds(), (QStringList{"b", "c", "a"}));
        QCOMPARE(m_controller->selectedOrderId(), QStringLiteral("b"));
        QCOMPARE(m_controller->selectedOrderView().orderId, QStringLiteral("b"));
        QCOMPARE(m_player->starts, 0);
        QCOMPARE(receiptCount(), 0);
    }

    // Every poll took the selection back to the newest order being processed, and Accept went to an
    // order the operator never aimed at: only a new order may move it.
    void processingOrderAlertsPrintsOnceAndLeavesTheOperatorsSelection() {
        // The order being processed is the older one, 18:30 against 18:40. That it gets selected
        // shows that a new order to process goes before the newest order in the list.
        m_server->script(ordersPath, FakeReply::json(list({order("new", "18:30", "processing"),
                                                           order("old", "18:40", "accepted")})));
        makeController();
        fetch();
        QCOMPARE(m_controller->selectedOrderId(), QStringLiteral("new"));
        QVERIFY(m_player->isPlaying());
        QTRY_COMPARE(receiptCount(), 1);
        // The ledger entry is waited for as well as the file, so that the second fetch meets a
        // receipt already recorded and not one still under way.
        QTRY_VERIFY(PrintLedger().isPrinted(OrderKey{m_server->baseUrl(), QStringLiteral("new")}));

        m_controller->selectOrder(key("old"));
        fetch();
        QCOMPARE(m_controller->selectedOrderId(), QStringLiteral("old"));
        QCOMPARE(m_player->starts, 1); // still playing: not restarted
        // That nothing more happens cannot be waited for with QTRY, which would pass at once. The
        // pause gives a second receipt the time to appear before the count is read.
        QTest::qWait(200);
        QCOMPARE(receiptCount(), 1);
    }

    // A server that refuses its token (it restarted, the token expired) is logged in again by the
    // station itself, once per refusal, and asked again at once with the new token; the other server
    // lists on. Only a refused login asks the operator, once, and that server is not asked until the
    // operator's Refresh logs it in.
    void refusedTokenLogsInAgainByItself_data() {
        QTest::addColumn<FakeReply>("login");
        QTest::addColumn<int>("dialogs");
        QTest::newRow("the login succeeds") << FakeReply::text(R"({"jwt":"fresh","expireAt":99})") << 0;
        QTest::newRow("the login is refused") << FakeReply::text("no", 403) << 1;
    }

    void refusedTokenLogsInAgainByItself() {
        QFETCH(FakeReply, login);
        QFETCH(int, dialogs);
        FakeOrderServer other;
        UrlService().save(
            {RemoteSource{1, m_server->baseUrl(), "old", 1}, RemoteSource{2, other.baseUrl(), "t", 1}});
        m_server->script(ordersPath, FakeReply::json(list({order("a", "18:05", "processing")})));
        // Answers the first list request alone, and later ones get the order list scripted above.
        // So the first request is refused, and the one sent with the fresh token lists order a.
        m_server->scriptOnce(ordersPath, FakeReply::json("{\"error\":\"expired\"}", 401));
        m_server->script(loginPath, login);
        other.script(ordersPath, FakeReply::json(list({order("b", "18:00", "accepted")})));
        QSignalSpy relogin(m_dialogs.get(), &DialogService::refreshRequested);
        QSignalSpy messages(m_dialogs.get(), &DialogService::messageRequested);
        makeController();
        m_poller->start();
        // The fourth request to the other server shows that it is asked on while this one is
        // refused, and gives the poller several rounds in which a repeated login or notice would
        // show.
        QTRY_VERIFY_WITH_TIMEOUT(other.requestsTo(ordersPath).size() >= 4, 5000);

        QCOMPARE(relogin.size(), dialogs);
        QVERIFY(messages.isEmpty());
        // One login in both rows: a fresh token is not refused again, and a refused login is not
        // repeated by the polls that follow.
        QCOMPARE(m_server->requestsTo(loginPath).size(), 1);
        const OrderServer *refusing = m_poller->server(1);
        if (dialogs == 0) {
            QCOMPARE(listedIds(), (QStringList{"a", "b"}));
            // Request 0 is the one that was refused; request 1 is its repeat and must carry the
            // token from the login reply.
            QCOMPARE(m_server->requestsTo(ordersPath).at(1).header("Authorization"),
                     QByteArray("Bearer fresh"));
            // The token is written back to the register as well, where the next reader of the
            // sources finds it.
            QCOMPARE(UrlService().sources().first().jwt, QStringLiteral("fresh"));
            QCOMPARE(refusing->state(), OrderServer::State::Listing);
            QTRY_COMPARE(receiptCount(), 1);
            return;
        }
        QVERIFY2(relogin.first().first().toString().contains(m_server->baseUrl()),
                 qPrintable(relogin.first().first().toString()));
        QCOMPARE(refusing->state(), OrderServer::State::LoginRefused);
        QCOMPARE(polls(), 1); // standing by: not asked again
        QCOMPARE(listedIds(), QStringList{"b"});
        QVERIFY(m_poller->isPolling());

        m_server->script(loginPath, FakeReply::text(R"({"jwt":"fresh","expireAt":99})"));
        // Logs in the server whose login was refused and leaves the other one alone, as its empty
        // list of login requests shows below.
        m_controller->refreshToken();
        QTRY_COMPARE(listedIds(), (QStringList{"a", "b"}));
        QCOMPARE(m_server->requestsTo(ordersPath).last().header("Authorization"), QByteArray("Bearer fresh"));
        QVERIFY(other.requestsTo(loginPath).isEmpty());
        // Request 1 was refused and request 2 came from Refresh. A third one means that the server
        // is back in the timer's rounds.
        QTRY_VERIFY_WITH_TIMEOUT(polls() >= 3, 5000);
        QCOMPARE(relogin.size(), 1);
    }

    // A login refused with the station's own secret is cured in the settings file: the notice names
    // the file and its [login], and Refresh logs in with what the file says by then. A login that
    // failed otherwise only needs another try.
    void refusedLoginNamesItsCure_data() {
        QTest::addColumn<FakeReply>("login");
        QTest::addColumn<bool>("secretRefused");
        QTest::newRow("refused (401)") << FakeReply::text("no", 401) << true;
        QTest::newRow("refused (403)") << FakeReply::text("no", 403) << true;
        QTest::newRow("server error") << FakeReply::text("oops", 500) << false;
    }

    void refusedLoginNamesItsCure() {
        QFETCH(FakeReply, login);
        QFETCH(bool, secretRefused);
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("tarvo.ini"));
        // Rewrites the whole settings file. The second call, after the notice, changes the secret
        // while the station runs, so the login that follows shows whether the file is read afresh.
        const auto writeSecret = [&ini](const QByteArray &secret) {
            test::writeRaw(ini, "[login]\nname=tv\nsecret=" + secret + "\n");
        };
        writeSecret("Wr0ng-Secrt");
        qputenv("TARVO_CONFIG", QFile::encodeName(ini));
        // A failing QCOMPARE or QVERIFY returns from the case at once. The guard still takes the
        // variable back and installs the test network again, so later cases do not read a settings
        // file that is gone with its folder.
        const auto restore = qScopeGuard([] {
            qunsetenv("TARVO_CONFIG");
            test::TestNetwork::install();
        });
        m_server->script(ordersPath, FakeReply::json("{\"error\":\"expired\"}", 401));
        m_server->script(loginPath, login);
        QSignalSpy relogin(m_dialogs.get(), &DialogService::refreshRequested);
        makeController();
        m_poller->start();
        QTRY_COMPARE(relogin.size(), 1);
        const QString told = relogin.first().first().toString();
        QVERIFY2(told.contains(m_server->baseUrl()), qPrintable(told));
        // The two cures exclude each other: a login refused with 401 or 403 names the file, and
        // one that failed with 500 asks for Refresh.
        QCOMPARE(told.contains(QStringLiteral("under [login] in ") + ini), secretRefused);
        QCOMPARE(told.contains(QStringLiteral("Press Refresh")), !secretRefused);
        // Looks for a fragment, so a secret shown in part would fail the case as well.
        QVERIFY(!told.contains(QStringLiteral("Secrt")));

        writeSecret("R1ght-Secrt");
        m_server->script(loginPath, FakeReply::text(R"({"jwt":"fresh","expireAt":99})"));
        m_server->script(ordersPath, FakeReply::json(list({order("a", "18:05", "accepted")})));
        m_controller->refreshToken();
        QTRY_COMPARE(listedIds(), QStringList{"a"});
        // Takes the last login request, since the refused one before it carried the earlier
        // secret.
        const Json body = Json::parse(m_server->requestsTo(loginPath).last().body.toStdString());
        QCOMPARE(jsonString(body["secret"]), QStringLiteral("R1ght-Secrt"));
    }

    void failuresShowNothingAndPollAgain_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::newRow("server error") << FakeReply::text("oops", 500);
        // The cases about a refused token send JSON along with their 401. This reply is plain
        // text, and no notice to log in is expected for it.
        QTest::newRow("401 without JSON") << FakeReply::text("denied", 401);
        // Without quotes the total is a JSON number, where readable orders have a string.
        QTest::newRow("unreadable order") << FakeReply::json(list({order("a", "18:05", "accepted", "12.5")}));
        QTest::newRow("order time not a time") << FakeReply::json(list({order("a", "tea", "accepted")}));
    }

    void failuresShowNothingAndPollAgain() {
        QFETCH(FakeReply, reply);
        m_server->script(ordersPath, reply);
        QSignalSpy relogin(m_dialogs.get(), &DialogService::refreshRequested);
        QSignalSpy messages(m_dialogs.get(), &DialogService::messageRequested);
        makeController();
        m_poller->start();
        // A second request shows that the failure did not stop the timer. The notices are checked
        // after it, when the first failure has been dealt with.
        QTRY_VERIFY_WITH_TIMEOUT(polls() >= 2, 5000);
        QVERIFY(relogin.isEmpty());
        QVERIFY(messages.isEmpty());
    }

    void unreachableServerPollsAgain() {
        // Port 1 of the local machine, where normally nothing listens, so the connection fails
        // without leaving the machine. The entry replaces the one from init() under the same id.
        UrlService().save({RemoteSource{1, QStringLiteral("https://127.0.0.1:1"), "t", 1}});
        QSignalSpy messages(m_dialogs.get(), &DialogService::messageRequested);
        makeController();
        fetch();
        QVERIFY(m_poller->isPolling());
        QCOMPARE(m_poller->server(1)->state(), OrderServer::State::Failing);
        QVERIFY(messages.isEmpty());
    }

    // An empty answer is not taken as word that the orders are gone: the list and the selection
    // stay. An answer that has orders does replace the list, as
    // selectedOrderLeavingAnEquallyLongListIsAnnounced shows.
    void emptyReplyKeepsTheShownOrders() {
        m_server->script(ordersPath, FakeReply::json(list({order("a", "18:05", "accepted")})));
        makeController();
        fetch();
        m_server->script(ordersPath, FakeReply::json("[]"));
        fetch();
        QCOMPARE(listedIds(), QStringList{"a"});
        QCOMPARE(m_controller->selectedOrderId(), QStringLiteral("a"));
    }

    // The view names the action by a word; an unknown word sends nothing.
    void actionsSendTheirStatusAndFetch_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QByteArray>("status"); // empty: nothing is sent
        QTest::addColumn<int>("stops");
        QTest::newRow("accept stops the alert") << "accept" << QByteArray("accepted") << 1;
        QTest::newRow("complete keeps it") << "complete" << QByteArray("completed") << 0;
        QTest::newRow("update stops it too") << "update" << QByteArray("accepted") << 1;
        QTest::newRow("another word") << "ready" << QByteArray() << 0;
    }

    void actionsSendTheirStatusAndFetch() {
        QFETCH(QString, action);
        QFETCH(QByteArray, status);
        m_server->script(ordersPath, FakeReply::json(list({order("p", "18:05", "processing")})));
        m_server->script(updatePath, FakeReply::text(R"({"success":true})"));
        makeController(QString(), std::chrono::hours(1)); // no poll of its own meanwhile
        fetch();
        const int pollsBefore = polls();
        m_controller->updateOrder(key("p"), action);
        if (status.isEmpty()) {
            // Time for a request to arrive, had the unknown word caused one; without the pause the
            // empty list of updates would prove nothing.
            QTest::qWait(300);
            QVERIFY(m_server->requestsTo(updatePath).isEmpty());
            QCOMPARE(polls(), pollsBefore);
            return;
        }
        QTRY_COMPARE(m_server->requestsTo(updatePath).size(), 1);
        const QList<test::ReceivedRequest> updates = m_server->requestsTo(updatePath);
        // Compared byte for byte, so the sequence of the fields counts too. The due time goes back
        // as the server listed it, even for the "update" action.
        QCOMPARE(updates.first().body,
                 "{\"id\":\"p\",\"status\":\"" + status + "\",\"orderFor\":\"2024-03-01 19:30:00\"}");
        // The update goes out without a token, unlike the list requests, which carry theirs as a
        // Bearer header.
        QCOMPARE(updates.first().header("Authorization"), QByteArray());
        // Read without waiting: by the time the server has the update, the alert must already be
        // stopped, or left ringing for "complete".
        QTEST(m_player->stops, "stops");
        // The action brings a single fetch of its own. With the timer an hour away, one more
        // request can come from nothing else.
        QTRY_COMPARE(polls(), pollsBefore + 1);
    }

    // The card says why an action failed, through the fetches that list the order unchanged, until
    // the server lists it changed (or another try starts).
    void failedActionIsToldOnItsCard_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("told");
        QTest::newRow("accept refused")
            << "accept" << FakeReply::text("no", 401) << "Accept failed: the server refused (401). Try again";
        QTest::newRow("ready, server error") << "complete" << FakeReply::text("oops", 500)
                                             << "Ready failed: the server answered 500. Try again";
        // Nothing comes back, so the text appears when the request's own deadline runs out, which
        // has to be within the 5000 ms waited below.
        QTest::newRow("new time, no answer")
            << "update" << FakeReply::misbehaving(FakeReply::Behaviour::Silent)
            << "New time failed: no answer from the server. Try again";
        QTest::newRow("reply served as JSON")
            << "accept" << FakeReply::json("{}")
            << "Accept failed: the server's reply could not be read. Try again";
    }

    void failedActionIsToldOnItsCard() {
        QFETCH(QString, action);
        QFETCH(FakeReply, reply);
        QFETCH(QString, told);
        m_server->script(ordersPath, FakeReply::json(list({order("p", "18:05", "processing")})));
        m_server->script(updatePath, reply);
        makeController(QString(), std::chrono::hours(1)); // no poll of its own meanwhile
        fetch();
        // Reads the text through the model's role, as a view would, and takes the index anew at
        // each call, so it stays right after a fetch has changed the rows.
        const auto shown = [this] {
            OrderListModel *orders = m_controller->orders();
            return orders->data(orders->index(0), OrderListModel::ActionFailureRole).toString();
        };
        QCOMPARE(shown(), QString());
        m_controller->updateOrder(key("p"), action);
        QTRY_COMPARE_WITH_TIMEOUT(shown(), told, 5000);
        fetch();
        QCOMPARE(shown(), told);

        m_server->script(updatePath, FakeReply::text(R"({"success":true})"));
        m_controller->updateOrder(key("p"), action);
        // Checked without waiting: the old text goes as soon as the new try starts, not when its
        // answer comes.
        QCOMPARE(shown(), QString());
        // The second update must have reached the server before the failing reply is scripted
        // again, or it could get that reply itself.
        QTRY_COMPARE(m_server->requestsTo(updatePath).size(), 2);
        m_server->script(updatePath, reply);
        m_controller->updateOrder(key("p"), action);
        QTRY_COMPARE_WITH_TIMEOUT(shown(), told, 5000);
        // The same order with another status counts as changed, so this fetch clears the text that
        // the unchanged listing above left in place.
        m_server->script(ordersPath, FakeReply::json(list({order("p", "18:05", "accepted")})));
        fetch();
        QCOMPARE(shown(), QString());
    }

    // A poll that was asked before the Accept and answers after it still says "processing": its
    // answer is dropped, so the alert stays off and the list shows the server's answer to the
    // Accept's own fetch.
    void answerFromBeforeAnAcceptIsDropped() {
        m_server->script(ordersPath, FakeReply::json(list({order("p", "18:05", "processing")})));
        m_server->script(updatePath, FakeReply::text(R"({"success":true})"));
        makeController();
        fetch();
        QVERIFY(m_player->isPlaying());

        FakeReply slow = FakeReply::json(list({order("p", "18:05", "processing")}));
        slow.delay = 800ms;
        m_server->script(ordersPath, slow);
        FakeReply accepted = FakeReply::json(list({order("p", "18:05", "accepted")}));
        // Switches the list reply at the moment the update arrives. The fetch that follows the
        // Accept then gets "accepted", while the poll asked earlier still has its slow
        // "processing" answer to come.
        connect(m_server.get(), &FakeOrderServer::requestArrived, this,
                [&](const test::ReceivedRequest &request) {
                    if (request.path == updatePath)
                        m_server->script(ordersPath, accepted);
                });
        QSignalSpy finished(m_poller.get(), &ServerPoller::pollFinished);
        // The task is not awaited: a QCoro coroutine runs up to its first wait at once and goes on
        // when its task object is dropped.
        m_poller->poll();
        // Makes sure that the slow request is with the server before the Accept starts. Otherwise
        // the poll could be asked after the Accept, and its answer would not be an old one.
        QTRY_COMPARE(polls(), 2);
        act(OrderController::Action::Accept);
        QTRY_COMPARE(finished.size(), 1);

        // One request from the first fetch, one from the slow poll and one from the Accept. Had
        // the slow answer been used, the alert would have started a second time and the order
        // would read "processing" again.
        QCOMPARE(polls(), 3);
        QVERIFY(!m_player->isPlaying());
        QCOMPARE(m_player->starts, 1);
        QCOMPARE(m_controller->orders()->orders().first().order_status, QStringLiteral("accepted"));
    }

    // Removing a server takes its orders off the list; the alert it rang stops unless an order still
    // being processed is listed from another server.
    void removedServerTakesItsOrdersAndAlertAlong_data() {
        QTest::addColumn<QString>("otherStatus");
        QTest::addColumn<bool>("alerting");
        QTest::newRow("no other order waits") << "accepted" << false;
        QTest::newRow("another server's order waits") << "processing" << true;
    }

    void removedServerTakesItsOrdersAndAlertAlong() {
        QFETCH(QString, otherStatus);
        QFETCH(bool, alerting);
        FakeOrderServer other;
        UrlService().save(
            {RemoteSource{1, m_server->baseUrl(), "t", 1}, RemoteSource{2, other.baseUrl(), "t", 1}});
        m_server->script(ordersPath, FakeReply::json(list({order("a", "18:30", "processing")})));
        other.script(ordersPath,
                     FakeReply::json(list({order("b", "18:00", otherStatus.toLatin1().constData())})));
        makeController();
        fetch();
        QVERIFY(m_player->isPlaying());

        UrlService().removeById(1);
        // Applies the changed register without a poll: the list, the servers and the alert are
        // checked before another request is made.
        m_poller->followRegister();
        QCOMPARE(listedIds(), QStringList{"b"});
        QCOMPARE(m_poller->servers().size(), 1);
        QCOMPARE(m_player->isPlaying(), alerting);
        fetch();
        // The removed server still has just the request from the first fetch, so the second one
        // went to the other server alone.
        QCOMPARE(polls(), 1);
        QCOMPARE(m_player->isPlaying(), alerting);
    }

    // One server written two ways in the register is asked, listed and printed once.
    void oneServerSpelledTwiceIsOneServer() {
        UrlService().save({RemoteSource{1, m_server->baseUrl(), "t", 1},
                           RemoteSource{2, m_server->baseUrl().replace("https", "HTTPS") + "/", "t", 1}});
        m_server->script(ordersPath, FakeReply::json(list({order("p", "18:05", "processing")})));
        makeController();
        fetch();
        fetch();
        QCOMPARE(polls(), 2);
        QCOMPARE(listedIds(), QStringList{"p"});
        QCOMPARE(m_poller->servers().size(), 1);
        QTRY_COMPARE(receiptCount(), 1);
        QTest::qWait(200);
        QCOMPARE(receiptCount(), 1);
    }

    void postponeSendsTheNewDueTime() {
        m_server->script(ordersPath, FakeReply::json(list({order("p", "18:05", "accepted")})));
        m_server->script(updatePath, FakeReply::text(R"({"success":true})"));
        makeController();
        fetch();
        const int pollsBefore = polls();
        const QDateTime before = QDateTime::currentDateTime();
        m_controller->postponeOrder(key("p"), 7200);
        QTRY_COMPARE(m_server->requestsTo(updatePath).size(), 1);
        const Json body = Json::parse(m_server->requestsTo(updatePath).first().body.toStdString());
        const QDateTime due = parseDateTime(jsonString(body["orderFor"])).toDateTime();
        // The new time counts from the moment of the call, not from the order's old due time. The
        // clock is read on both sides of it: a call at 12:00:00 must send about 14:00:00, with one
        // millisecond of slack below.
        QVERIFY(due >= before.addSecs(7200).addMSecs(-1) &&
                due <= QDateTime::currentDateTime().addSecs(7200));
        QCOMPARE(jsonString(body["status"]), QStringLiteral("accepted"));
        QTRY_COMPARE(polls(), pollsBefore + 1);
    }

    // A failure that repeats at every poll is told once: one dialog, one log line when it starts and
    // one when it clears. Only an order whose own fields break its receipt is blamed on the order.
    void samePrintFailureIsToldOnce_data() {
        QTest::addColumn<bool>("printerDown");
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("cleared");
        // The place %1 takes the server's address, which is known when the case runs. The text of
        // the other row has no such place and stays as it is.
        QTest::newRow("the order's own fields") << false << "This order has formating issue"
                                                << "The receipt of order p of %1 fine again after 50 tries";
        QTest::newRow("the printer") << true << "Receipts cannot be printed: cannot create the print folder"
                                     << "Printing fine again after 50 tries";
    }

    void samePrintFailureIsToldOnce() {
        QFETCH(bool, printerDown);
        QFETCH(QString, dialog);
        QFETCH(QString, cleared);
        // Without a total the receipt cannot be built; a file where the receipts go stops the printer.
        m_server->script(
            ordersPath,
            FakeReply::json(list({order("p", "18:05", "processing", printerDown ? "\"12.50\"" : "null")})));
        // The printer is to create a folder at this path. A plain file of that name makes that
        // fail until it is removed, which is the cure further down.
        const QString blocked = m_receipts->filePath(QStringLiteral("down"));
        if (printerDown)
            test::writeRaw(blocked, "not a folder");
        QSignalSpy messages(m_dialogs.get(), &DialogService::messageRequested);
        makeController(printerDown ? blocked : QString(), std::chrono::hours(1)); // 50 polls, no more
        // A poll makes one failed try, and the recovery line counts them: 50 polls give "after 50
        // tries". One more poll from the timer would change the text, hence the hour.
        for (int poll = 0; poll < 50; ++poll)
            fetch();
        QTRY_COMPARE(messages.size(), 1);
        QVERIFY2(messages.first().at(1).toString().startsWith(dialog),
                 qPrintable(messages.first().at(1).toString()));
        QTest::qWait(300);
        QCOMPARE(messages.size(), 1);
        QCOMPARE(problemLines().size(), 1);
        // A failed receipt is not recorded as printed; if it were, the fetch after the cure would
        // skip it.
        QVERIFY(!PrintLedger().isPrinted(OrderKey{m_server->baseUrl(), QStringLiteral("p")}));

        if (printerDown)
            QFile::remove(blocked);
        else
            m_server->script(ordersPath, FakeReply::json(list({order("p", "18:05", "processing")})));
        fetch();
        QTRY_VERIFY(PrintLedger().isPrinted(OrderKey{m_server->baseUrl(), QStringLiteral("p")}));
        QTRY_COMPARE(problemLines().size(), 2);
        QCOMPARE(problemLines().last(), cleared.arg(m_server->baseUrl()));
        QCOMPARE(messages.size(), 1);
    }

    // Polls that overlap ask a server once: the later ones leave it to the request under way. One
    // timer: the next interval brings one poll, not three at once.
    void overlappingFetchesLeaveOnePollTimer() {
        m_server->script(ordersPath, FakeReply::json("[]"));
        makeController();
        // A coroutine of this kind starts as soon as it is called, so the first request is under
        // way before the second poll begins. The tasks are awaited afterwards, when all three have
        // started.
        auto first = m_poller->poll();
        auto second = m_poller->poll();
        auto third = m_poller->poll();
        test::runTask(std::move(first));
        test::runTask(std::move(second));
        test::runTask(std::move(third));
        QCOMPARE(polls(), 1);
        QTRY_COMPARE(polls(), 2);
        // Timers armed by three polls at about the same moment would fire close together. Half an
        // interval, 150 ms, is long enough to see the extra requests and too short for the next
        // regular poll.
        QTest::qWait(static_cast<int>(interval.count() / 2));
        QCOMPARE(polls(), 2);
    }

    // A server refuses its token and then the login, slowly, while a poll and an Accept's fetch both
    // reach it: one login, one notice to the operator, and no request beside the one logging in.
    void refusedLoginMeetsAnActionsFetch_data() {
        QTest::addColumn<bool>("actionFirst");
        QTest::addColumn<int>("asked"); // requests to the server after the first listing
        QTest::newRow("a poll comes while the Accept's fetch logs in") << true << 1;
        QTest::newRow("the Accept's fetch comes while a poll logs in") << false << 2;
    }

    void refusedLoginMeetsAnActionsFetch() {
        QFETCH(bool, actionFirst);
        m_server->script(ordersPath, FakeReply::json(list({order("p", "18:05", "processing")})));
        m_server->script(updatePath, FakeReply::text(R"({"success":true})"));
        makeController(QString(), std::chrono::hours(1)); // the test runs each poll itself
        fetch();
        QSignalSpy relogin(m_dialogs.get(), &DialogService::refreshRequested);
        m_server->script(ordersPath, FakeReply::json("{\"error\":\"expired\"}", 401));
        FakeReply refused = FakeReply::text("no", 403);
        // Keeps the login open long enough for the second caller to arrive while it is under way.
        refused.delay = 600ms;
        m_server->script(loginPath, refused);
        const auto loggingIn = [this] {
            QTRY_COMPARE(m_server->requestsTo(loginPath).size(), 1);
        };
        const auto accept = [this] {
            return m_controller->act(m_controller->orders()->orders().first(),
                                     OrderController::Action::Accept);
        };

        if (actionFirst) {
            // Starts the Accept without waiting for its end; loggingIn() then runs the event loop
            // until the login has reached the server. The task is kept so that its end can be
            // awaited after the poll has met it.
            QCoro::Task<> accepting = accept();
            loggingIn();
            test::runTask(m_poller->poll());
            test::runTask(std::move(accepting));
        } else {
            QCoro::Task<> polling = m_poller->poll();
            loggingIn();
            test::runTask(accept());
            test::runTask(std::move(polling));
        }
        QCOMPARE(m_server->requestsTo(loginPath).size(), 1);
        QCOMPARE(relogin.size(), 1);
        QCOMPARE(m_poller->server(1)->state(), OrderServer::State::LoginRefused);
        // The listing at the start is taken off, so the column counts what came after the token
        // was refused. The same count after one more poll shows that a refused login keeps the
        // server from being asked.
        QTEST(polls() - 1, "asked");
        test::runTask(m_poller->poll());
        QTEST(polls() - 1, "asked"); // standing by
    }

    // The operator points the server's entry at another server while an Accept's fetch waits for the
    // old one: the next poll asks the new server at once, not after the old answer.
    void editedEntryIsAskedBesideAnOldFetch() {
        m_server->script(ordersPath, FakeReply::json(list({order("p", "18:05", "processing")})));
        m_server->script(updatePath, FakeReply::text(R"({"success":true})"));
        makeController(QString(), std::chrono::hours(1));
        fetch();
        FakeReply late = FakeReply::json(list({order("p", "18:05", "accepted")}));
        late.delay = 2s;
        m_server->script(ordersPath, late);
        QCoro::Task<> accepting =
            m_controller->act(m_controller->orders()->orders().first(), OrderController::Action::Accept);
        // The Accept's fetch must be waiting at the old server before the register changes, or it
        // would go to the new one.
        QTRY_COMPARE(polls(), 2);

        FakeOrderServer other;
        other.script(ordersPath, FakeReply::json(list({order("q", "18:10", "accepted")})));
        // Keeps id 1 and changes the address, so this is the same entry pointing elsewhere, not a
        // server added beside it.
        UrlService().save({RemoteSource{1, other.baseUrl(), "token", 1}});
        test::runTask(m_poller->poll());
        QCOMPARE(other.requestsTo(ordersPath).size(), 1);
        QCOMPARE(listedIds(), QStringList{"q"});
        // Waits out the rest of the two seconds, so that the last check is made after the old
        // answer has come.
        test::runTask(std::move(accepting));
        QCOMPARE(listedIds(), QStringList{"q"}); // the old server's late answer is dropped
    }

    // One server down hides nothing of the other: its new order is listed, alerted, printed and
    // selected, and the failing server's orders stay listed as they were.
    void failingServerHidesNothing_data() {
        QTest::addColumn<QString>("failure");
        QTest::newRow("500") << "500";
        QTest::newRow("hangs past the deadline") << "silent";
        QTest::newRow("unreadable reply") << "unreadable";
        QTest::newRow("connection refused") << "gone";
    }

    void failingServerHidesNothing() {
        QFETCH(QString, failure);
        auto other = std::make_unique<FakeOrderServer>();
        UrlService().save({RemoteSource{1, other->baseUrl(), "token", 1},
                           RemoteSource{2, m_server->baseUrl(), "token", 1}});
        other->script(ordersPath, FakeReply::json(list({order("1", "18:00", "accepted")})));
        m_server->script(ordersPath, FakeReply::json(list({order("1", "18:01", "accepted")})));
        makeController();
        fetch();
        QCOMPARE(m_controller->orders()->orders().size(), 2);

        // Kept now, because the "gone" case destroys the server and the address is still needed to
        // recognise its order.
        const QString down = other->baseUrl();
        if (failure == "500")
            other->script(ordersPath, FakeReply::text("oops", 500));
        else if (failure == "silent")
            other->script(ordersPath, FakeReply::misbehaving(FakeReply::Behaviour::Silent));
        else if (failure == "unreadable")
            other->script(ordersPath, FakeReply::json("[{"));
        else
            other.reset();
        m_server->script(ordersPath, FakeReply::json(list({order("1", "18:01", "accepted"),
                                                           order("2", "18:30", "processing")})));
        QSignalSpy messages(m_dialogs.get(), &DialogService::messageRequested);
        fetch();

        // Times 18:30, 18:01 and 18:00. Both servers use the id 1, so the address of the last
        // order tells that it is the failing server's.
        QCOMPARE(listedIds(), (QStringList{"2", "1", "1"}));
        QCOMPARE(m_controller->orders()->orders().last().url, down);
        // The id alone would not say which server the order is from, so the whole key is compared.
        QCOMPARE(m_controller->selectedKey(), std::optional(OrderKey{m_server->baseUrl(), "2"}));
        QVERIFY(m_player->isPlaying());
        QTRY_COMPARE(receiptCount(), 1);
        QVERIFY(m_poller->isPolling());
        QVERIFY(messages.isEmpty());
        QCOMPARE(m_poller->server(1)->state(), OrderServer::State::Failing);
        QCOMPARE(m_poller->server(1)->reason(), QStringLiteral("Data fetching failed"));
        QCOMPARE(m_poller->server(2)->state(), OrderServer::State::Listing);
    }

    // A register damaged while the station runs is told once; the servers known before are asked on.
    void damagedRegisterIsToldOnceAndPollingGoesOn() {
        m_server->script(ordersPath, FakeReply::json(list({order("a", "18:05", "accepted")})));
        QSignalSpy messages(m_dialogs.get(), &DialogService::messageRequested);
        makeController();
        fetch();
        // JSON that breaks off in the middle. The poller cannot read the servers from it and goes
        // on with those it has.
        test::writeRaw(DataDirectory::urlsFile(), "[{\"id\":1,");
        for (int poll = 0; poll < 3; ++poll)
            fetch();
        // One request before the damage and three after it, so no poll was skipped because of the
        // register.
        QCOMPARE(polls(), 4);
        QCOMPARE(listedIds(), QStringList{"a"});
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages.first().at(1).toString().contains(DataDirectory::urlsFile()),
                 qPrintable(messages.first().at(1).toString()));
        QCOMPARE(problemLines().size(), 1);
        QVERIFY(m_poller->isPolling());
    }

    void selectionOfAnOrderNoLongerListedGivesNone() {
        m_server->script(ordersPath, FakeReply::json(list({order("a", "18:05", "accepted")})));
        makeController();
        fetch();
        // A key that is not listed is accepted, but it gives no order and an empty view. The
        // selection does not fall back to the newest order.
        m_controller->selectOrder(key("gone"));
        QVERIFY(!m_controller->selectedOrder());
        QCOMPARE(m_controller->selectedOrderView(), OrderDetailsView());
        QCOMPARE(listedIds(), QStringList{"a"});
    }

    // The list keeps its length while the selected order leaves it: the details must still hear of it.
    void selectedOrderLeavingAnEquallyLongListIsAnnounced() {
        m_server->script(ordersPath, FakeReply::json(list({order("a", "18:05", "accepted")})));
        makeController();
        fetch();
        QVERIFY(m_controller->hasSelectedOrder());
        QSignalSpy changed(m_controller.get(), &OrderController::selectedOrderChanged);
        // Order a makes way for b, so the list has one row before and after, and a signal tied to
        // its length would stay silent. Order b is already accepted and does not take the
        // selection, which therefore has no order left.
        m_server->script(ordersPath, FakeReply::json(list({order("b", "18:06", "accepted")})));
        fetch();
        QVERIFY(!changed.isEmpty());
        QVERIFY(!m_controller->hasSelectedOrder());
    }
};

// Timers, sockets and coroutines need an application's event loop but no display, and the sound
// comes from the fake player.
QTEST_GUILESS_MAIN(TestOrderController)
#include "tst_order_controller.moc"
