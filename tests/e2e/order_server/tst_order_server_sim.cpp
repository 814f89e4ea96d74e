/*
 * Exercises login, polling and accepting over a real connection to a simulator process that each
 * test starts for itself. The tests that poll first save a source through UrlService, then build a
 * ServerPoller on that storage and check what it lists. runTask blocks until a coroutine is done,
 * so the checks after it see finished results.
 */
#include <QtTest>

#include "intake/auth_service.h"
#include "intake/order_service.h"
#include "intake/server_poller.h"
#include "run_task.h"
#include "scratch_data_dir.h"
#include "simulator_process.h"
#include "storage/url_service.h"
#include "test_network.h"

using namespace tarvo;
using namespace tarvo::test;
using namespace std::chrono_literals;

namespace {

// The result points into the caller's list, so that list must outlive it and stay unchanged. An
// unknown id gives null.
const OrderModel *findOrder(const QList<OrderModel> &orders, const QString &id) {
    const auto it = std::find_if(orders.cbegin(), orders.cend(),
                                 [&](const OrderModel &order) { return order.order_id == id; });
    return it == orders.cend() ? nullptr : &*it;
}

// The station's way of sending an order action: its own fetch follows.
QCoro::Task<> accept(OrderModel order, std::shared_ptr<bool> accepted) {
    // The order is a by-value parameter, so it lives in the coroutine frame across this
    // suspension; the task returns nothing, so success leaves through the shared flag.
    const Result result = co_await OrderService().acceptOrder(std::move(order));
    *accepted = result.success;
}

} // namespace

// The station's poller against the order server simulator, a separate process over TLS.
class TestOrderServerSim : public QObject {
    Q_OBJECT

private slots:
    void init() {
        resetDataDirectory();
        TestNetwork::install();
    }

    void loginPollAndAcceptAnOrder() {
        SimulatorProcess simulator(TARVO_ORDER_SERVER_SIM, {"--initial-orders", "12", "--seed", "7"});
        const Result login = runTask(AuthService().newLogin({1, simulator.baseUrl(), {}, 0}));
        QVERIFY(login.success);
        UrlService().save({*login.dataAs<RemoteSource>()});
        // With an hour between polls, the explicit calls below decide when the server is asked.
        ServerPoller poller(UrlService(), OrderService(), AuthService(), 1h);

        runTask(poller.poll());
        const QList<OrderModel> orders = poller.listedOrders();
        QVERIFY(orders.size() >= 12);
        for (const OrderModel &order : orders) {
            QCOMPARE(order.url, simulator.baseUrl());
            QVERIFY(!order.getOrderItems().isEmpty());
            QVERIFY(order.orderDateTime().isValid());
        }

        OrderModel chosen = orders.first();
        chosen.order_for_time = QStringLiteral("2030-01-02 12:30:00.000");
        const auto accepted = std::make_shared<bool>(false);
        // The action runs first and the server is asked again after it, so the list read below
        // shows the accepted order without another poll().
        runTask(
            poller.afterAction(simulator.baseUrl(), [chosen, accepted] { return accept(chosen, accepted); }));
        QVERIFY(*accepted);

        const QList<OrderModel> listed = poller.listedOrders();
        const OrderModel *updated = findOrder(listed, *chosen.order_id);
        QVERIFY(updated);
        QCOMPARE(updated->order_status, QStringLiteral("accepted"));
        QCOMPARE(updated->order_for_time, chosen.order_for_time);
    }

    void wrongSecretIsRefused() {
        SimulatorProcess simulator(TARVO_ORDER_SERVER_SIM, {});
        StationConfig config = TestNetwork::config();
        config.loginSecret = QStringLiteral("not-the-one");
        // Replaces the settings from init() before the login reads them; init() installs the usual
        // ones again for the next test.
        TestNetwork::install(config);

        const Result login = runTask(AuthService().newLogin({1, simulator.baseUrl(), {}, 0}));

        QCOMPARE(login.messageText(), QStringLiteral("Authentication failed"));
    }

    // A token the server does not know (it restarted, or the token expired) is renewed by the poller
    // itself and the server asked again. A token that lives no time at all is refused again, and
    // waits for the next poll rather than starting a run of logins.
    void refusedTokenIsRenewedByThePoller_data() {
        QTest::addColumn<QString>("lifetime");
        QTest::addColumn<int>("state");
        QTest::newRow("an hour") << "3600" << int(OrderServer::State::Listing);
        QTest::newRow("no time") << "0" << int(OrderServer::State::TokenRefused);
    }

    void refusedTokenIsRenewedByThePoller() {
        QFETCH(QString, lifetime);
        SimulatorProcess simulator(TARVO_ORDER_SERVER_SIM, {"--token-lifetime", lifetime});
        // Storing a made-up token skips newLogin(), so the first fetch is refused; id 1 is what
        // server(1) looks up below.
        UrlService().save({{1, simulator.baseUrl(), "never-issued", 0}});
        ServerPoller poller(UrlService(), OrderService(), AuthService(), 1h);

        runTask(poller.poll());

        QTEST(int(poller.server(1)->state()), "state");
        // Holds for both rows: even with lifetime "0" the login succeeds and its token is stored,
        // though the server then refuses it.
        const QString stored = UrlService().sources().first().jwt;
        QVERIFY(stored != QLatin1String("never-issued"));
        QCOMPARE(poller.server(1)->source().jwt, stored);
        // Lifetime "3600" expects orders (false == false), "0" expects none (true == true).
        QCOMPARE(poller.listedOrders().isEmpty(), lifetime == "0");
    }
};

QTEST_GUILESS_MAIN(TestOrderServerSim)
#include "tst_order_server_sim.moc"
