#include <QtTest>

#include "intake/auth_service.h"
#include "intake/order_service.h"
#include "intake/url_service.h"
#include "run_task.h"
#include "scratch_data_dir.h"
#include "simulator_process.h"
#include "test_network.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

const OrderModel *findOrder(const QList<OrderModel> &orders, const QString &id) {
    const auto it = std::find_if(orders.cbegin(), orders.cend(),
                                 [&](const OrderModel &order) { return order.order_id == id; });
    return it == orders.cend() ? nullptr : &*it;
}

} // namespace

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

        const Result polled = runTask(OrderService().getOrders());
        QVERIFY(polled.success);
        const QList<OrderModel> orders = *polled.dataAs<QList<OrderModel>>();
        QVERIFY(orders.size() >= 12);
        for (const OrderModel &order : orders) {
            QCOMPARE(order.url, simulator.baseUrl());
            QVERIFY(!order.getOrderItems().isEmpty());
            QVERIFY(order.orderDateTime().isValid());
        }

        OrderModel chosen = orders.first();
        chosen.order_for_time = QStringLiteral("2030-01-02 12:30:00.000");
        QVERIFY(runTask(OrderService().acceptOrder(chosen)).success);

        const Result again = runTask(OrderService().getOrders());
        const OrderModel *updated = findOrder(*again.dataAs<QList<OrderModel>>(), *chosen.order_id);
        QVERIFY(updated);
        QCOMPARE(updated->order_status, QStringLiteral("accepted"));
        QCOMPARE(updated->order_for_time, chosen.order_for_time);
    }

    void wrongSecretIsRefused() {
        SimulatorProcess simulator(TARVO_ORDER_SERVER_SIM, {});
        StationConfig config = TestNetwork::config();
        config.loginSecret = QStringLiteral("not-the-one");
        TestNetwork::install(config);

        const Result login = runTask(AuthService().newLogin({1, simulator.baseUrl(), {}, 0}));

        QCOMPARE(login.messageText(), QStringLiteral("Authentication failed"));
    }

    void expiredTokenIsRefusedUntilRefreshed() {
        SimulatorProcess simulator(TARVO_ORDER_SERVER_SIM, {"--token-lifetime", "0"});
        UrlService().save({{1, simulator.baseUrl(), "never-issued", 0}});
        QCOMPARE(runTask(OrderService().getOrders()).messageText(), QStringLiteral("Authentication Failed"));

        QVERIFY(runTask(AuthService().refreshToken(UrlService().sources())).success);
        QVERIFY(UrlService().sources().first().jwt != QLatin1String("never-issued"));
        // A token that lives no time at all is refused as soon as it is used.
        QCOMPARE(runTask(OrderService().getOrders()).messageText(), QStringLiteral("Authentication Failed"));
    }
};

QTEST_GUILESS_MAIN(TestOrderServerSim)
#include "tst_order_server_sim.moc"
