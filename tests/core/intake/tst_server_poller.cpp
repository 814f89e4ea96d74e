#include <chrono>
#include <memory>
#include <vector>

#include <QSet>
#include <QtTest>

#include <QCoroTimer>

#include "config/data_directory.h"
#include "config/station_config.h"
#include "fake_order_server.h"
#include "intake/server_poller.h"
#include "reporting/failure_reporter.h"
#include "run_task.h"
#include "scratch_data_dir.h"
#include "test_network.h"

using namespace tarvo;
using namespace std::chrono_literals;
using test::FakeOrderServer;
using test::FakeReply;

Q_DECLARE_METATYPE(tarvo::test::FakeReply)

namespace {

const QByteArray ordersPath = "/app/v1/orders.php/post";
const QByteArray loginPath = "/app/v1/login.php/post";
// How late a late server answers: well past a local answer, well within the request's limits.
constexpr auto lateBy = 900ms;

QByteArray order(const QString &id, const QString &time, const QString &status = QStringLiteral("accepted")) {
    return QStringLiteral(
               "{\"order_id\":\"%1\",\"customer_name\":\"Ann\",\"customer_tel\":\"0700\","
               "\"items\":\"2x Burger - 5.50\",\"order_status\":\"%2\",\"delivery_collection\":\"Delivery\","
               "\"order_total\":\"12.50\",\"payment_method\":\"card\",\"discount_value\":\"0\","
               "\"order_time\":\"2024-03-01 %3:00\",\"order_for_time\":\"2024-03-01 19:30:00\","
               "\"delAdd\":\"1 Road\"}")
        .arg(id, status, time)
        .toUtf8();
}

FakeReply orders(const QList<QByteArray> &listed) {
    return FakeReply::json('[' + listed.join(',') + ']');
}

FakeReply late(FakeReply reply, std::chrono::milliseconds delay) {
    reply.delay = delay;
    return reply;
}

QStringList logLines() {
    return QString::fromUtf8(test::readRaw(DataDirectory::logFile())).split('\n', Qt::SkipEmptyParts);
}

int linesContaining(const QString &text) {
    return static_cast<int>(logLines().filter(text).size());
}

} // namespace

// The poller against in-process HTTPS order servers, read through what it lists and what each server
// was asked. The register on disk is its input, as at the counter.
class ServerPollerTest : public QObject {
    Q_OBJECT

    std::vector<std::unique_ptr<FakeOrderServer>> m_servers;
    std::unique_ptr<ServerPoller> m_poller;

    // `count` servers in the register, ids 1.., each with a token of its own.
    void registerServers(int count) {
        QList<RemoteSource> entries;
        for (int i = 1; i <= count; ++i) {
            m_servers.push_back(std::make_unique<FakeOrderServer>());
            entries.append(
                RemoteSource{i, m_servers.back()->baseUrl(), QStringLiteral("token-%1").arg(i), 1});
        }
        UrlService().save(entries);
    }
    FakeOrderServer &server(int id) { return *m_servers.at(static_cast<size_t>(id - 1)); }
    int asked(int id) { return static_cast<int>(server(id).requestsTo(ordersPath).size()); }
    int logins(int id) { return static_cast<int>(server(id).requestsTo(loginPath).size()); }
    // Polls only when a test asks: no tick comes within a test.
    void makePoller() {
        m_poller = std::make_unique<ServerPoller>(UrlService(), OrderService(), AuthService(),
                                                  std::chrono::hours(1));
    }
    void poll() { test::runTask(m_poller->poll()); }
    // Each listed order as "<server id>/<order id>/<status>", in list order.
    QStringList listed() const {
        QStringList shown;
        for (const OrderModel &o : m_poller->listedOrders()) {
            for (const OrderServer *s : m_poller->servers()) {
                if (s->isAt(*o.url))
                    shown.append(QStringLiteral("%1/%2/%3").arg(s->id()).arg(*o.order_id, *o.order_status));
            }
        }
        return shown;
    }

    // The server's base URL spelled as a row says: "%1" is its host and port.
    QString respelled(const QString &spelling) {
        if (spelling == QLatin1String("other origin"))
            return server(1).otherOriginBaseUrl();
        return spelling.arg(server(1).baseUrl().mid(QStringLiteral("https://").size()));
    }

private slots:
    void initTestCase() {
        // Limits well beyond the late answers here, so that a busy machine turns none into a time-out.
        StationConfig config = test::TestNetwork::config();
        config.transferTimeout = 3s;
        config.requestDeadline = 4s;
        test::TestNetwork::install(config);
    }

    void init() {
        test::resetDataDirectory();
        FailureReporter::instance().forgetAll();
    }

    void cleanup() {
        m_poller.reset();
        m_servers.clear();
    }

    // Orders of one id on two servers are two orders: each is listed with the server that sent it,
    // and each server is asked once, with its own token.
    void severalServersEachListTheirOwnOrders() {
        registerServers(3);
        server(1).script(ordersPath, orders({order("1", "18:00"), order("2", "18:20")}));
        server(2).script(ordersPath, orders({order("1", "18:10", "processing")}));
        server(3).script(ordersPath, orders({}));
        makePoller();
        QSignalSpy applied(m_poller.get(), &ServerPoller::answerApplied);
        poll();

        QCOMPARE(listed(), (QStringList{"1/2/accepted", "2/1/processing", "1/1/accepted"}));
        QCOMPARE(applied.size(), 3);
        for (int id = 1; id <= 3; ++id) {
            QCOMPARE(asked(id), 1);
            QCOMPARE(server(id).requestsTo(ordersPath).first().header("Authorization"),
                     QStringLiteral("Bearer token-%1").arg(id).toUtf8());
            QCOMPARE(m_poller->server(id)->state(), OrderServer::State::Listing);
        }
    }

    // A server that answers late holds back no other's orders, and is not asked a second time while
    // its first answer is on the way; that answer is still applied when it comes.
    void lateServerHoldsNoOtherBack_data() {
        QTest::addColumn<bool>("beyondTheNextPoll");
        QTest::newRow("late within its poll") << false;
        QTest::newRow("late beyond the next poll") << true;
    }

    void lateServerHoldsNoOtherBack() {
        QFETCH(bool, beyondTheNextPoll);
        registerServers(2);
        server(1).script(ordersPath, late(orders({order("a", "18:00")}), lateBy));
        server(2).script(ordersPath, orders({order("b", "18:10")}));
        makePoller();
        m_poller->followRegister();

        // An Accept's fetch asks the server outside any poll; the next poll comes while it waits.
        QCoro::Task<> slow = beyondTheNextPoll ? m_poller->afterAction(server(1).baseUrl(),
                                                                       []() -> QCoro::Task<> { co_return; })
                                               : m_poller->poll();
        QTRY_COMPARE(asked(1), 1);
        if (beyondTheNextPoll)
            poll();
        QTRY_COMPARE(listed(), QStringList{"2/b/accepted"});
        QCOMPARE(m_poller->server(1)->state(), OrderServer::State::Checking);
        poll(); // one more while the late answer is still on the way
        QCOMPARE(asked(1), 1);
        QVERIFY(!listed().contains("1/a/accepted"));
        test::runTask(std::move(slow));

        QCOMPARE(listed(), (QStringList{"2/b/accepted", "1/a/accepted"}));
        QCOMPARE(asked(1), 1);
        poll();
        QCOMPARE(asked(1), 2);
    }

    // A refused token brings one login and, with the new token, one more ask at once; a token refused
    // right after its login waits for the next poll. A refused login leaves the server standing by:
    // the operator is told once and the server is not asked again meanwhile. The other server is
    // asked at every poll whatever this one does.
    void refusedTokenLogsInAgainOncePerRefusal_data() {
        QTest::addColumn<FakeReply>("afterRefusal"); // what the orders request gets after the first 401
        QTest::addColumn<FakeReply>("login");
        QTest::addColumn<OrderServer::State>("state");
        QTest::addColumn<int>("logins"); // after two polls
        QTest::addColumn<int>("asks");   // after two polls
        QTest::addColumn<int>("told");   // loginRefused signals
        const FakeReply refused = FakeReply::json(R"({"error":"expired"})", 401);
        const FakeReply fresh = FakeReply::text(R"({"jwt":"fresh","expireAt":99})");
        QTest::newRow("the new token lists")
            << orders({order("p", "18:05")}) << fresh << OrderServer::State::Listing << 1 << 3 << 0;
        QTest::newRow("the new token is refused too")
            << refused << fresh << OrderServer::State::TokenRefused << 2 << 4 << 0;
        QTest::newRow("the login is refused")
            << refused << FakeReply::text("no", 403) << OrderServer::State::LoginRefused << 1 << 1 << 1;
        QTest::newRow("the login reply is unreadable")
            << refused << FakeReply::text(R"({"jwt":7})") << OrderServer::State::LoginRefused << 1 << 1 << 1;
    }

    void refusedTokenLogsInAgainOncePerRefusal() {
        QFETCH(FakeReply, afterRefusal);
        QFETCH(FakeReply, login);
        QFETCH(OrderServer::State, state);
        registerServers(2);
        server(1).script(ordersPath, afterRefusal);
        server(1).scriptOnce(ordersPath, FakeReply::json(R"({"error":"expired"})", 401));
        server(1).script(loginPath, login);
        server(2).script(ordersPath, orders({order("q", "18:00")}));
        makePoller();
        QSignalSpy told(m_poller.get(), &ServerPoller::loginRefused);
        poll();
        poll();

        QCOMPARE(m_poller->server(1)->state(), state);
        QTEST(logins(1), "logins");
        QTEST(asked(1), "asks");
        QTEST(static_cast<int>(told.size()), "told");
        QCOMPARE(asked(2), 2);
        QVERIFY(listed().contains("2/q/accepted"));
        if (logins(1) > 0 && asked(1) > 1) {
            QCOMPARE(server(1).requestsTo(ordersPath).last().header("Authorization"),
                     QByteArray("Bearer fresh"));
            QCOMPARE(UrlService().sources().first().jwt, QStringLiteral("fresh"));
        }
    }

    // The operator's login brings a server that stood by back at once.
    void operatorsLoginBringsAStandingServerBack() {
        registerServers(1);
        server(1).script(ordersPath, FakeReply::json(R"({"error":"expired"})", 401));
        server(1).script(loginPath, FakeReply::text("no", 403));
        makePoller();
        poll();
        QCOMPARE(m_poller->server(1)->state(), OrderServer::State::LoginRefused);

        server(1).script(loginPath, FakeReply::text(R"({"jwt":"fresh","expireAt":99})"));
        server(1).script(ordersPath, orders({order("p", "18:05")}));
        test::runTask(m_poller->logInAgain());
        QCOMPARE(listed(), QStringList{"1/p/accepted"});
        QCOMPARE(logins(1), 2);
        QCOMPARE(asked(1), 2);
    }

    // A server that gives no orders for a while is told once when it starts and once when it is fine
    // again, with how many tries it took; the orders it listed before stay listed meanwhile, and its
    // failure dates from the first failed answer.
    void failureIsToldOnceAndFineAgainOnce_data() {
        QTest::addColumn<FakeReply>("garbage");
        QTest::newRow("unreadable JSON") << FakeReply::json("[{");
        QTest::newRow("a JSON object, not a list") << FakeReply::json(R"({"orders":[]})");
        QTest::newRow("an HTML page") << FakeReply::typed("text/html", "<html>down</html>");
        QTest::newRow("status 500") << FakeReply::text("oops", 500);
        QTest::newRow("connection reset") << FakeReply::misbehaving(FakeReply::Behaviour::Reset);
    }

    void failureIsToldOnceAndFineAgainOnce() {
        QFETCH(FakeReply, garbage);
        registerServers(1);
        const QString url = server(1).baseUrl();
        server(1).script(ordersPath, orders({order("a", "18:00")}));
        makePoller();
        int tick = 0;
        m_poller->setClock(
            [&tick] { return QDateTime(QDate(2024, 3, 1), QTime(18, 0)).addSecs(++tick * 60); });
        poll();

        server(1).script(ordersPath, garbage);
        poll();
        const QDateTime since = m_poller->server(1)->since();
        poll();
        poll();
        QCOMPARE(m_poller->server(1)->state(), OrderServer::State::Failing);
        QCOMPARE(m_poller->server(1)->since(), since);
        QVERIFY(since.isValid());
        QCOMPARE(listed(), QStringList{"1/a/accepted"});

        server(1).script(ordersPath, orders({order("a", "18:00", "completed")}));
        poll();
        poll();
        QCOMPARE(listed(), QStringList{"1/a/completed"});
        QCOMPARE(m_poller->server(1)->state(), OrderServer::State::Listing);
        QVERIFY(!m_poller->server(1)->since().isValid());
        QCOMPARE(linesContaining(QStringLiteral("Order server %1 gives no orders").arg(url)), 1);
        QCOMPARE(linesContaining(QStringLiteral("Order server %1 fine again after 3 tries").arg(url)), 1);
        const QStringList lines = logLines();
        QCOMPARE(QSet<QString>(lines.begin(), lines.end()).size(), lines.size()); // nothing told twice
    }

    // A server's URL spelled two ways names one server: two register entries of it are asked and
    // listed once, and an entry edited to another spelling keeps its orders. Another host name is
    // another server, even when it reaches the same machine.
    void oneServerHoweverSpelled_data() {
        QTest::addColumn<QString>("spelling"); // as respelled() reads it
        QTest::addColumn<bool>("sameServer");
        QTest::newRow("scheme in capitals") << "HTTPS://%1" << true;
        QTest::newRow("trailing slash") << "https://%1/" << true;
        QTest::newRow("another host name") << "other origin" << false;
    }

    void oneServerHoweverSpelled() {
        QFETCH(QString, spelling);
        QFETCH(bool, sameServer);
        registerServers(1);
        const QString second = respelled(spelling);
        server(1).script(ordersPath, orders({order("p", "18:05")}));
        UrlService().save({RemoteSource{1, server(1).baseUrl(), "t", 1}, RemoteSource{2, second, "t", 1}});
        makePoller();
        poll();

        const int servers = sameServer ? 1 : 2;
        QCOMPARE(m_poller->servers().size(), servers);
        QCOMPARE(asked(1), servers);
        QCOMPARE(m_poller->listedOrders().size(), servers);
    }

    void respelledEntryKeepsItsOrders_data() { oneServerHoweverSpelled_data(); }

    void respelledEntryKeepsItsOrders() {
        QFETCH(QString, spelling);
        QFETCH(bool, sameServer);
        registerServers(1);
        server(1).script(ordersPath, orders({order("p", "18:05")}));
        makePoller();
        poll();
        QSignalSpy withdrawn(m_poller.get(), &ServerPoller::ordersWithdrawn);
        QSignalSpy membership(m_poller.get(), &ServerPoller::serversChanged);

        UrlService().save({RemoteSource{1, respelled(spelling), "t", 1}});
        m_poller->followRegister();
        QCOMPARE(m_poller->servers().size(), 1);
        QCOMPARE(m_poller->listedOrders().size(), sameServer ? 1 : 0);
        QCOMPARE(withdrawn.size(), sameServer ? 0 : 1);
        QCOMPARE(membership.size(), sameServer ? 0 : 1);
        QCOMPARE(m_poller->server(1)->state(),
                 sameServer ? OrderServer::State::Listing : OrderServer::State::Checking);
    }

    // Answers are applied in the order their requests started: a poll's answer read before an
    // operator's action never overwrites the action's own fetch, whether it arrives during the
    // action or after that fetch.
    void olderAnswerNeverOverwritesANewer_data() {
        QTest::addColumn<int>("pollAnswersAfter"); // ms
        QTest::addColumn<int>("actionTakes");      // ms
        QTest::newRow("the old answer arrives during the action") << 300 << 900;
        QTest::newRow("the old answer arrives after the action's fetch") << 900 << 0;
    }

    void olderAnswerNeverOverwritesANewer() {
        QFETCH(int, pollAnswersAfter);
        QFETCH(int, actionTakes);
        registerServers(1);
        server(1).script(ordersPath, orders({order("p", "18:05", "accepted")}));
        server(1).scriptOnce(ordersPath, late(orders({order("p", "18:05", "processing")}),
                                              std::chrono::milliseconds(pollAnswersAfter)));
        makePoller();
        QStringList applied;
        connect(m_poller.get(), &ServerPoller::answerApplied, this,
                [&applied](int, const QList<OrderModel> &listed) {
                    for (const OrderModel &o : listed)
                        applied.append(*o.order_status);
                });

        QCoro::Task<> polling = m_poller->poll();
        QTRY_COMPARE(asked(1), 1);
        const auto accept = [actionTakes]() -> QCoro::Task<> {
            co_await QCoro::sleepFor(std::chrono::milliseconds(actionTakes));
        };
        test::runTask(m_poller->afterAction(server(1).baseUrl(), accept));
        test::runTask(std::move(polling));
        QTest::qWait(pollAnswersAfter); // anything still on the way has arrived

        QCOMPARE(asked(1), 2);
        QCOMPARE(listed(), QStringList{"1/p/accepted"});
        QCOMPARE(applied, QStringList{"accepted"});
    }
};

QTEST_GUILESS_MAIN(ServerPollerTest)
#include "tst_server_poller.moc"
