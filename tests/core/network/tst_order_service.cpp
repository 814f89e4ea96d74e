/*
 * Runs OrderService against fake order servers that answer over HTTP on local base URLs. A test
 * scripts what each server replies, saves a register of sources through UrlService, and lets
 * runTask turn the service's coroutine into a plain value. It then checks two sides: the Result or
 * SourcePoll list that comes back, and the requests the servers received. The tests hold two ways
 * of asking apart: getOrders gives one Result for the whole register, while pollSources gives one
 * entry per server, in register order. Updates leave the register out of it and follow the url
 * carried by the order.
 */
#include <QtTest>

#include "config/data_directory.h"
#include "data/api_client.h"
#include "errors.h"
#include "fake_order_server.h"
#include "intake/order_service.h"
#include "intake/url_service.h"
#include "run_task.h"
#include "scratch_data_dir.h"
#include "test_network.h"

using namespace tarvo;
using namespace tarvo::test;

// QTest::addColumn accepts FakeReply only once it is declared to the meta-object system, and the
// macro has to stand outside any namespace.
Q_DECLARE_METATYPE(tarvo::test::FakeReply)

namespace {

const QByteArray ordersPath = ApiClient::ordersPath;
const QByteArray updatePath = ApiClient::updatePath;

// The array starts as the single character "[", so a size above 1 means an element is already
// there and a comma is due. {"12", "11"} gives two objects with one comma between them, an empty
// list gives "[]". The ids are pasted in unescaped, so they must not contain quotes.
QByteArray ordersJson(const QList<QByteArray> &ids) {
    QByteArray json = "[";
    for (const QByteArray &id : ids)
        json += QByteArray(json.size() > 1 ? "," : "") + R"({"order_id":")" + id +
                R"(","order_status":"processing"})";
    return json + "]";
}

// Outside the test class: moc loses its way in raw strings whose braces do not pair up.
QByteArray expectedUpdateBody(const QByteArray &status) {
    // Compared byte for byte with what the server received, so the order of the members and the
    // absence of spaces count. The id and the time are those of the order scripted in
    // updateGoesToTheOrdersOwnServer.
    return R"({"id":"77","status":")" + status + R"(","orderFor":"2024-05-17 18:45:00"})";
}

// Gives "id@url" for each order, with an empty part for a member that is not set. The result must
// carry a list of orders, as the pointer is dereferenced unchecked; the caller verifies success
// first.
QStringList idsOf(const Result &result) {
    QStringList ids;
    for (const OrderModel &order : *result.dataAs<QList<OrderModel>>())
        ids.append(order.order_id.value_or(QString()) + "@" + order.url.value_or(QString()));
    return ids;
}

} // namespace

class TestOrderService : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls this before each test and before each data row, so no row sees the register or
    // the log of the one before it.
    void init() {
        resetDataDirectory();
        TestNetwork::install();
    }

    // The ids run 12, 11, 3 over the sources, so sorting by id in either the whole list or one
    // source's part would not go unnoticed by an ascending order. The source in the middle lists
    // nothing, which must neither fail the poll nor end it early.
    void getOrdersGathersSourcesInRegisterOrder() {
        FakeOrderServer first;
        FakeOrderServer empty;
        FakeOrderServer last;
        first.script(ordersPath, FakeReply::json(ordersJson({"12", "11"})));
        empty.script(ordersPath, FakeReply::json("[]"));
        last.script(ordersPath, FakeReply::json(ordersJson({"3"})));
        UrlService().save(
            {{1, first.baseUrl(), "t1", 0}, {2, empty.baseUrl(), "t2", 0}, {3, last.baseUrl(), "t3", 0}});

        const Result result = runTask(OrderService().getOrders());

        QVERIFY(result.success);
        QCOMPARE(idsOf(result),
                 (QStringList{"12@" + first.baseUrl(), "11@" + first.baseUrl(), "3@" + last.baseUrl()}));
        // Each server gets the token of its own register entry.
        QCOMPARE(first.requests().first().header("Authorization"), "Bearer t1");
        QCOMPARE(last.requests().first().header("Authorization"), "Bearer t3");
    }

    // One failing source fails the whole poll with its own Result, and later sources are not asked.
    void failingSourceFailsThePoll_data() {
        QTest::addColumn<int>("failing"); // index of the failing source among three
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QByteArray>("data"); // JSON of the Result's data; empty for none

        const QString refused = QStringLiteral("Authentication Failed");
        QTest::newRow("second refuses the token") << 1 << FakeReply::json(R"({"error":"expired"})", 401)
                                                  << refused << QByteArray(R"({"error":"expired"})");
        QTest::newRow("second is down")
            << 1 << FakeReply::json("[]", 500) << QStringLiteral("Data fetching failed") << QByteArray();
        QTest::newRow("first never answers") << 0 << FakeReply::misbehaving(FakeReply::Behaviour::Silent)
                                             << QStringLiteral("Data fetching failed") << QByteArray();
    }

    // Only the server at index `failing` gets the row's reply; the other two would list orders.
    // With `failing` at 1, the first server has already delivered two orders when the second
    // fails, and the Result still carries the failure and not those orders.
    void failingSourceFailsThePoll() {
        QFETCH(int, failing);
        QFETCH(FakeReply, reply);
        QFETCH(QString, message);
        QFETCH(QByteArray, data);
        std::array<FakeOrderServer, 3> servers;
        QList<RemoteSource> sources;
        for (int i = 0; i < 3; ++i) {
            servers[i].script(ordersPath, i == failing ? reply : FakeReply::json(ordersJson({"1", "2"})));
            sources.append({i, servers[i].baseUrl(), "t", 0});
        }
        UrlService().save(sources);

        const Result result = runTask(OrderService().getOrders());

        QCOMPARE(result.messageText(), message);
        const Json *json = result.dataAs<Json>();
        // A Result without JSON data compares as an empty array, which is what the rows without
        // data expect. dump() writes no spaces, so the refused reply comes back exactly as the row
        // spells it.
        QCOMPARE(json ? QByteArray::fromStdString(json->dump()) : QByteArray(), data);
        // There has to be a server after the failing one: the rows may use 0 and 1, but not 2.
        QVERIFY(servers[failing + 1].requests().isEmpty());
    }

    void emptyRegisterSendsNothing_data() {
        QTest::addColumn<QByteArray>("content"); // null: no register file
        QTest::newRow("no register") << QByteArray();
        QTest::newRow("empty file") << QByteArray("");
        QTest::newRow("empty array") << QByteArray("[]");
    }

    // The null check matters: QByteArray() is null and writes no file, while QByteArray("") is
    // empty but not null and writes a file of zero bytes. Testing isEmpty() instead would turn the
    // second row into a repeat of the first.
    void emptyRegisterSendsNothing() {
        QFETCH(QByteArray, content);
        if (!content.isNull())
            writeRaw(DataDirectory::urlsFile(), content);

        const Result result = runTask(OrderService().getOrders());

        QCOMPARE(result.messageText(), QStringLiteral("No URL found to fetch orders"));
        QVERIFY(std::holds_alternative<std::monostate>(result.data));
    }

    // A reply that is no list of orders fails that server alone.
    void replyThatIsNoListFailsItsServer_data() {
        // Each row is valid JSON whose top level is not an array; text that does not parse at all
        // is a row of failingServerHidesNothing.
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("an object") << QByteArray(R"({"order_id":"1"})");
        QTest::newRow("null") << QByteArray("null");
        QTest::newRow("a text") << QByteArray(R"("orders")");
    }

    // The same two servers are asked both ways: getOrders turns the bad reply into one failed
    // Result, while pollSources confines it to the first entry and still delivers order 4 from the
    // second.
    void replyThatIsNoListFailsItsServer() {
        QFETCH(QByteArray, reply);
        FakeOrderServer broken;
        FakeOrderServer fine;
        broken.script(ordersPath, FakeReply::json(reply));
        fine.script(ordersPath, FakeReply::json(ordersJson({"4"})));
        UrlService().save({{1, broken.baseUrl(), "t", 0}, {2, fine.baseUrl(), "t", 0}});

        QCOMPARE(runTask(OrderService().getOrders()).messageText(), QStringLiteral("Data fetching failed"));
        const QList<SourcePoll> polls = runTask(OrderService().pollSources());
        QCOMPARE(polls.size(), 2);
        QCOMPARE(polls.at(0).outcome, SourcePoll::Outcome::Failed);
        QCOMPARE(polls.at(1).outcome, SourcePoll::Outcome::Listed);
        QCOMPARE(polls.at(1).orders.size(), 1);
    }

    // An element that cannot be read is left out; the server's other orders stay, and the log says
    // so once, not at every poll.
    void unreadableElementIsLeftOutAndLoggedOnce_data() {
        QTest::addColumn<QByteArray>("element");
        QTest::addColumn<QString>("named"); // what the log line names besides the server
        QTest::newRow("a number for a text")
            << QByteArray(R"({"order_id":"1","order_total":12.5})") << "order_id 1";
        QTest::newRow("a list for a text") << QByteArray(R"({"order_id":"1","items":["a"]})") << "order_id 1";
        // Here the id itself cannot be read, so the log line has no id to name and the column
        // stays empty.
        QTest::newRow("a number for the id") << QByteArray(R"({"order_id":1})") << "";
        QTest::newRow("no object") << QByteArray(R"("2")") << "";
    }

    void unreadableElementIsLeftOutAndLoggedOnce() {
        QFETCH(QByteArray, element);
        QFETCH(QString, named);
        FakeOrderServer server;
        // The unreadable element stands before a good order, so giving up at the first bad element
        // would lose order 3.
        server.script(ordersPath,
                      FakeReply::json("[" + element + R"(,{"order_id":"3","order_status":"processing"}])"));
        UrlService().save({{1, server.baseUrl(), "t", 0}});
        const OrderService service;

        // The same service polls three times: a line written at each poll would leave three lines
        // in the log instead of one.
        for (int poll = 0; poll < 3; ++poll) {
            const QList<SourcePoll> polls = runTask(service.pollSources());
            QCOMPARE(polls.first().outcome, SourcePoll::Outcome::Listed);
            QCOMPARE(polls.first().orders.size(), 1);
            QCOMPARE(polls.first().orders.first().order_id, QStringLiteral("3"));
        }
        const QStringList log =
            QString::fromUtf8(readRaw(DataDirectory::logFile())).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(log.size(), 1);
        QVERIFY2(log.first().contains(server.baseUrl()), qPrintable(log.first()));
        // Every string contains the empty one, so for an empty `named` the check is turned round:
        // the line must then not claim order_id 1.
        QVERIFY2(named.isEmpty() ? !log.first().contains("order_id 1") : log.first().contains(named),
                 qPrintable(log.first()));
        // The element's values are not copied into the log.
        QVERIFY2(!log.first().contains("12.5"), qPrintable(log.first()));
    }

    // One server that fails hides nothing of the others, and every server is asked each poll.
    void failingServerHidesNothing_data() {
        QTest::addColumn<FakeReply>("reply");
        // The outcome travels as an int, which a test column takes as it is; the test casts the
        // poll's outcome the same way before comparing.
        QTest::addColumn<int>("outcome");
        QTest::newRow("500") << FakeReply::json("[]", 500) << int(SourcePoll::Outcome::Failed);
        QTest::newRow("hangs past the deadline")
            << FakeReply::misbehaving(FakeReply::Behaviour::Silent) << int(SourcePoll::Outcome::Failed);
        // The reply has status 200 in form but breaks off inside the array, so it is the parsing
        // that fails.
        QTest::newRow("unreadable reply") << FakeReply::json("[{") << int(SourcePoll::Outcome::Failed);
        QTest::newRow("401") << FakeReply::json(R"({"error":"expired"})", 401)
                             << int(SourcePoll::Outcome::Refused);
    }

    void failingServerHidesNothing() {
        QFETCH(FakeReply, reply);
        QFETCH(int, outcome);
        FakeOrderServer failing;
        FakeOrderServer fine;
        failing.script(ordersPath, reply);
        fine.script(ordersPath, FakeReply::json(ordersJson({"1", "2"})));
        // The failing server stands first: the later one is asked all the same.
        UrlService().save({{1, failing.baseUrl(), "t", 0}, {2, fine.baseUrl(), "t", 0}});

        const QList<SourcePoll> polls = runTask(OrderService().pollSources());

        QCOMPARE(polls.size(), 2);
        QCOMPARE(int(polls.at(0).outcome), outcome);
        QVERIFY(polls.at(0).orders.isEmpty());
        QCOMPARE(polls.at(1).outcome, SourcePoll::Outcome::Listed);
        QCOMPARE(polls.at(1).orders.size(), 2);
        // The scripted orders have no url member, so this value can only have been filled in from
        // the source that was asked.
        QCOMPARE(polls.at(1).orders.first().url, fine.baseUrl());
    }

    // The server named in the argument keeps its place in the list, at index 0, with an outcome of
    // its own. It has no scripted reply, as no request may reach it.
    void standingByServerIsNotAsked() {
        FakeOrderServer waiting;
        FakeOrderServer fine;
        fine.script(ordersPath, FakeReply::json(ordersJson({"1"})));
        UrlService().save({{1, waiting.baseUrl(), "t", 0}, {2, fine.baseUrl(), "t", 0}});

        const QList<SourcePoll> polls = runTask(OrderService().pollSources({waiting.baseUrl()}));

        QCOMPARE(polls.at(0).outcome, SourcePoll::Outcome::StandingBy);
        QVERIFY(waiting.requests().isEmpty());
        QCOMPARE(polls.at(1).outcome, SourcePoll::Outcome::Listed);
    }

    // The text breaks off in the middle of an object. Unlike a missing or empty register, which
    // ends in a Result with a message, this comes out of the task as an exception.
    void damagedRegisterReachesCaller() {
        writeRaw(DataDirectory::urlsFile(), "[{\"id\":1,");
        QVERIFY_THROWS_EXCEPTION(FormatError, runTask(OrderService().getOrders()));
    }

    // The update goes to the server the order came from, even after the register dropped it.
    void updateGoesToTheOrdersOwnServer_data() {
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QByteArray>("status");
        QTest::newRow("accept") << true << QByteArray("accepted");
        QTest::newRow("complete") << false << QByteArray("completed");
    }

    void updateGoesToTheOrdersOwnServer() {
        QFETCH(bool, accept);
        QFETCH(QByteArray, status);
        FakeOrderServer first;
        FakeOrderServer second;
        first.script(ordersPath, FakeReply::json("[]"));
        // The first server lists nothing, so the first order of the gathered list is surely 77
        // from the second.
        second.script(
            ordersPath,
            FakeReply::json(R"([{"order_id":"77","order_for_time":"2024-05-17 18:45:00","items":"x"}])"));
        second.script(updatePath, FakeReply::text(R"({"success":true})"));
        UrlService().save({{1, first.baseUrl(), "t1", 0}, {2, second.baseUrl(), "t2", 0}});
        // The order is copied, not bound by reference: the Result holding it is a temporary that
        // ends with this statement.
        const OrderModel order = runTask(OrderService().getOrders()).dataAs<QList<OrderModel>>()->first();
        // Saving again replaces the register, so the second server is no longer in it when the
        // update is sent.
        UrlService().save({{1, first.baseUrl(), "t1", 0}});

        const Result result =
            runTask(accept ? OrderService().acceptOrder(order) : OrderService().completeOrder(order));

        QVERIFY(result.success);
        QCOMPARE(first.requestsTo(updatePath).size(), 0);
        const QList<ReceivedRequest> updates = second.requestsTo(updatePath);
        QCOMPARE(updates.size(), 1);
        QCOMPARE(updates.first().body, expectedUpdateBody(status));
        // The update carries no Authorization header at all, unlike the request for the orders.
        QVERIFY(updates.first().header("Authorization").isNull());
    }

    // The order is built by hand and no register is saved, so its url alone leads the update to
    // the server. The body "{}" parses well, which leaves the 503 as the reason for the failure;
    // it arrives as a Result, without an exception, and the order keeps its values.
    void updateFailureIsOnlyAResult() {
        FakeOrderServer server;
        server.script(updatePath, FakeReply::text("{}", 503));
        OrderModel order;
        order.order_id = "5";
        order.order_for_time = "2024-05-17 18:45:00";
        order.url = server.baseUrl();

        const Result result = runTask(OrderService().acceptOrder(order));

        QCOMPARE(result.messageText(), QStringLiteral("Update failed"));
        QCOMPARE(order.order_for_time, QStringLiteral("2024-05-17 18:45:00"));
    }

    void orderMissingWhatAnUpdateNeedsSendsNothing_data() {
        QTest::addColumn<QString>("missing");
        QTest::newRow("order_id") << QStringLiteral("order_id");
        QTest::newRow("empty order_id") << QStringLiteral("empty order_id");
        QTest::newRow("order_for_time") << QStringLiteral("order_for_time");
        QTest::newRow("url") << QStringLiteral("url");
    }

    // Starts from a complete order and takes away the one member the row names. The last branch
    // stands for "url", so a new row needs a branch of its own or it would quietly test the url
    // again.
    void orderMissingWhatAnUpdateNeedsSendsNothing() {
        QFETCH(QString, missing);
        FakeOrderServer server;
        server.script(updatePath, FakeReply::text("{}"));
        OrderModel order;
        order.order_id = "5";
        order.order_for_time = "2024-05-17 18:45:00";
        order.url = server.baseUrl();
        if (missing == "order_id")
            order.order_id.reset();
        else if (missing == "empty order_id")
            order.order_id = QString("");
        else if (missing == "order_for_time")
            order.order_for_time.reset();
        else
            order.url.reset();

        QVERIFY_THROWS_EXCEPTION(TypeError, runTask(OrderService().completeOrder(order)));
        // The exception alone would not show when the check happens; no request at all means it
        // comes before anything is sent.
        QVERIFY(server.requests().isEmpty());
    }
};

// The tests need an event loop for the network but no GUI, so a QCoreApplication is enough. The
// class with Q_OBJECT lives in a .cpp, hence the .moc include below.
QTEST_GUILESS_MAIN(TestOrderService)
#include "tst_order_service.moc"
