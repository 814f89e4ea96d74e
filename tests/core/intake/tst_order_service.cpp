#include <QtTest>

#include "config/data_directory.h"
#include "data/api_client.h"
#include "errors.h"
#include "fake_order_server.h"
#include "intake/order_service.h"
#include "run_task.h"
#include "scratch_data_dir.h"
#include "storage/url_service.h"
#include "test_network.h"

using namespace tarvo;
using namespace tarvo::test;

Q_DECLARE_METATYPE(tarvo::test::FakeReply)

namespace {

const QByteArray ordersPath = ApiClient::ordersPath;
const QByteArray updatePath = ApiClient::updatePath;

QByteArray ordersJson(const QList<QByteArray> &ids) {
    QByteArray json = "[";
    for (const QByteArray &id : ids)
        json += QByteArray(json.size() > 1 ? "," : "") + R"({"order_id":")" + id +
                R"(","order_status":"processing"})";
    return json + "]";
}

// Outside the test class: moc loses its way in raw strings whose braces do not pair up.
QByteArray expectedUpdateBody(const QByteArray &status) {
    return R"({"id":"77","status":")" + status + R"(","orderFor":"2024-05-17 18:45:00"})";
}

} // namespace

class TestOrderService : public QObject {
    Q_OBJECT

private slots:
    void init() {
        resetDataDirectory();
        TestNetwork::install();
    }

    void fetchAsksWithTheTokenAndNamesTheServer() {
        FakeOrderServer server;
        server.script(ordersPath, FakeReply::json(ordersJson({"12", "11"})));

        const SourcePoll poll = runTask(OrderService().fetchOrders({1, server.baseUrl(), "t1", 0}));

        QCOMPARE(poll.outcome, SourcePoll::Outcome::Listed);
        QStringList ids;
        for (const OrderModel &order : poll.orders)
            ids.append(order.order_id.value_or(QString()) + "@" + order.url.value_or(QString()));
        QCOMPARE(ids, (QStringList{"12@" + server.baseUrl(), "11@" + server.baseUrl()}));
        QCOMPARE(server.requests().first().header("Authorization"), "Bearer t1");
    }

    // Every way a server can fail gives its outcome and no orders.
    void failureGivesItsOutcome_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<int>("outcome");
        QTest::newRow("500") << FakeReply::json("[]", 500) << int(SourcePoll::Outcome::Failed);
        QTest::newRow("hangs past the deadline")
            << FakeReply::misbehaving(FakeReply::Behaviour::Silent) << int(SourcePoll::Outcome::Failed);
        QTest::newRow("unreadable reply") << FakeReply::json("[{") << int(SourcePoll::Outcome::Failed);
        QTest::newRow("an object, not a list")
            << FakeReply::json(R"({"order_id":"1"})") << int(SourcePoll::Outcome::Failed);
        QTest::newRow("null") << FakeReply::json("null") << int(SourcePoll::Outcome::Failed);
        QTest::newRow("401") << FakeReply::json(R"({"error":"expired"})", 401)
                             << int(SourcePoll::Outcome::Refused);
        QTest::newRow("401 without JSON")
            << FakeReply::text("denied", 401) << int(SourcePoll::Outcome::Failed);
    }

    void failureGivesItsOutcome() {
        QFETCH(FakeReply, reply);
        QFETCH(int, outcome);
        FakeOrderServer failing;
        failing.script(ordersPath, reply);

        const SourcePoll poll = runTask(OrderService().fetchOrders({1, failing.baseUrl(), "t", 0}));

        QCOMPARE(int(poll.outcome), outcome);
        QVERIFY(poll.orders.isEmpty());
        QVERIFY(!poll.reason.isEmpty());
    }

    // An element that cannot be read is left out; the server's other orders stay, and the log says
    // so once, not at every poll.
    void unreadableElementIsLeftOutAndLoggedOnce_data() {
        QTest::addColumn<QByteArray>("element");
        QTest::addColumn<QString>("named"); // what the log line names besides the server
        QTest::newRow("a number for a text")
            << QByteArray(R"({"order_id":"1","order_total":12.5})") << "order_id 1";
        QTest::newRow("a list for a text") << QByteArray(R"({"order_id":"1","items":["a"]})") << "order_id 1";
        QTest::newRow("a number for the id") << QByteArray(R"({"order_id":1})") << "";
        QTest::newRow("no object") << QByteArray(R"("2")") << "";
    }

    void unreadableElementIsLeftOutAndLoggedOnce() {
        QFETCH(QByteArray, element);
        QFETCH(QString, named);
        FakeOrderServer server;
        server.script(ordersPath,
                      FakeReply::json("[" + element + R"(,{"order_id":"3","order_status":"processing"}])"));
        const OrderService service;

        for (int poll = 0; poll < 3; ++poll) {
            const SourcePoll answer = runTask(service.fetchOrders({1, server.baseUrl(), "t", 0}));
            QCOMPARE(answer.outcome, SourcePoll::Outcome::Listed);
            QCOMPARE(answer.orders.size(), 1);
            QCOMPARE(answer.orders.first().order_id, QStringLiteral("3"));
        }
        const QStringList log =
            QString::fromUtf8(readRaw(DataDirectory::logFile())).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(log.size(), 1);
        QVERIFY2(log.first().contains(server.baseUrl()), qPrintable(log.first()));
        QVERIFY2(named.isEmpty() ? !log.first().contains("order_id 1") : log.first().contains(named),
                 qPrintable(log.first()));
        // The element's values are not copied into the log.
        QVERIFY2(!log.first().contains("12.5"), qPrintable(log.first()));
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
        second.script(
            ordersPath,
            FakeReply::json(R"([{"order_id":"77","order_for_time":"2024-05-17 18:45:00","items":"x"}])"));
        second.script(updatePath, FakeReply::text(R"({"success":true})"));
        UrlService().save({{1, first.baseUrl(), "t1", 0}});
        const OrderModel order =
            runTask(OrderService().fetchOrders({2, second.baseUrl(), "t2", 0})).orders.first();

        const Result result =
            runTask(accept ? OrderService().acceptOrder(order) : OrderService().completeOrder(order));

        QVERIFY(result.success);
        QCOMPARE(first.requestsTo(updatePath).size(), 0);
        const QList<ReceivedRequest> updates = second.requestsTo(updatePath);
        QCOMPARE(updates.size(), 1);
        QCOMPARE(updates.first().body, expectedUpdateBody(status));
        QVERIFY(updates.first().header("Authorization").isNull());
    }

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
        QVERIFY(server.requests().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestOrderService)
#include "tst_order_service.moc"
