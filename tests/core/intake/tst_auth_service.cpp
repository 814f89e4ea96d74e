#include <QtTest>

#include "config/data_directory.h"
#include "data/api_client.h"
#include "errors.h"
#include "fake_order_server.h"
#include "intake/auth_service.h"
#include "run_task.h"
#include "scratch_data_dir.h"
#include "storage/url_service.h"
#include "test_network.h"

using namespace tarvo;
using namespace tarvo::test;

Q_DECLARE_METATYPE(tarvo::test::FakeReply)

namespace {

const QByteArray loginPath = ApiClient::loginPath;

FakeReply loginReply(const QByteArray &jwt, qint64 expireAt = 1700003600) {
    return FakeReply::text(R"({"jwt":")" + jwt + R"(","expireAt":)" + QByteArray::number(expireAt) + "}");
}

RemoteSource source(int id, const QString &baseUrl) {
    return RemoteSource{id, baseUrl, QStringLiteral("old-%1").arg(id), 1};
}

} // namespace

class TestAuthService : public QObject {
    Q_OBJECT

private slots:
    void init() {
        resetDataDirectory();
        TestNetwork::install();
    }

    void newLoginTakesTokenAndWritesNothing() {
        FakeOrderServer server;
        server.script(loginPath, FakeReply::text(R"({"expireAt":1700003600,"jwt":"fresh","role":"x"})"));

        const Result result = runTask(AuthService().newLogin(source(4, server.baseUrl())));

        QVERIFY(result.success);
        QCOMPARE(*result.dataAs<RemoteSource>(), (RemoteSource{4, server.baseUrl(), "fresh", 1700003600}));
        QCOMPARE(server.requests().first().body, R"({"username":"tv","secret":"k3y-Secrt"})");
        QVERIFY(!QFile::exists(DataDirectory::urlsFile()));
    }

    void newLoginFailureHidesClientMessage_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::newRow("refused") << FakeReply::text("no", 403);
        QTest::newRow("served as JSON") << FakeReply::json(R"({"jwt":"t","expireAt":1})");
        QTest::newRow("201") << FakeReply::text(R"({"jwt":"t","expireAt":1})", 201);
    }

    void newLoginFailureHidesClientMessage() {
        QFETCH(FakeReply, reply);
        FakeOrderServer server;
        server.script(loginPath, reply);

        const Result result = runTask(AuthService().newLogin(source(4, server.baseUrl())));

        QCOMPARE(result.messageText(), QStringLiteral("Authentication failed"));
        QVERIFY(std::holds_alternative<std::monostate>(result.data));
    }

    void unreadableLoginReplyReachesCaller_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("no jwt") << QByteArray(R"({"expireAt":1})");
        QTest::newRow("jwt a number") << QByteArray(R"({"jwt":5,"expireAt":1})");
        QTest::newRow("expireAt fractional") << QByteArray(R"({"jwt":"t","expireAt":1.5})");
        QTest::newRow("expireAt a string") << QByteArray(R"({"jwt":"t","expireAt":"1"})");
        QTest::newRow("expireAt too large") << QByteArray(R"({"jwt":"t","expireAt":18446744073709551615})");
        QTest::newRow("an array") << QByteArray(R"([{"jwt":"t","expireAt":1}])");
    }

    void unreadableLoginReplyReachesCaller() {
        QFETCH(QByteArray, body);
        FakeOrderServer server;
        server.script(loginPath, FakeReply::text(body));
        UrlService().save({source(1, server.baseUrl())});
        const QByteArray before = readRaw(DataDirectory::urlsFile());

        QVERIFY_THROWS_EXCEPTION(TypeError, runTask(AuthService().newLogin(source(1, server.baseUrl()))));
        QVERIFY_THROWS_EXCEPTION(TypeError, runTask(AuthService().renew(source(1, server.baseUrl()))));
        QCOMPARE(readRaw(DataDirectory::urlsFile()), before);
    }

    void renewEachStoresEveryToken() {
        FakeOrderServer first;
        FakeOrderServer second;
        first.script(loginPath, loginReply("one", 11));
        second.script(loginPath, loginReply("two", 22));
        const QList<RemoteSource> sources{source(5, first.baseUrl()), source(9, second.baseUrl())};
        UrlService().save(sources);

        const QList<RemoteSource> loggedIn = runTask(AuthService().renewEach(sources));

        const QList<RemoteSource> expected{{5, first.baseUrl(), "one", 11}, {9, second.baseUrl(), "two", 22}};
        QCOMPARE(loggedIn, expected);
        QCOMPARE(UrlService().sources(), expected);
    }

    // A server that refuses, or whose reply cannot be read, leaves the others' new tokens stored.
    void oneRefusingServerLeavesTheOthersLoggedIn_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::newRow("refused") << FakeReply::text("no", 401);
        QTest::newRow("unreadable") << FakeReply::text(R"({"jwt":5,"expireAt":1})");
    }

    void oneRefusingServerLeavesTheOthersLoggedIn() {
        QFETCH(FakeReply, reply);
        FakeOrderServer first;
        FakeOrderServer second;
        FakeOrderServer third;
        first.script(loginPath, loginReply("one"));
        second.script(loginPath, reply);
        third.script(loginPath, loginReply("three"));
        const QList<RemoteSource> sources{source(1, first.baseUrl()), source(2, second.baseUrl()),
                                          source(3, third.baseUrl())};
        UrlService().save(sources);

        const QList<RemoteSource> loggedIn = runTask(AuthService().renewEach(sources));

        QCOMPARE(loggedIn.size(), 2);
        QCOMPARE(third.requests().size(), 1);
        const QList<RemoteSource> stored = UrlService().sources();
        QCOMPARE(stored.at(0).jwt, QStringLiteral("one"));
        QCOMPARE(stored.at(1), sources.at(1));
        QCOMPARE(stored.at(2).jwt, QStringLiteral("three"));
    }

    // The register changes while the login is on the wire: a source is added and another removed.
    void renewalKeepsRegisterChangesMadeMeanwhile() {
        FakeOrderServer server;
        server.script(loginPath, loginReply("fresh", 99));
        const RemoteSource kept = source(1, server.baseUrl());
        const RemoteSource removed = source(2, server.baseUrl());
        const RemoteSource added = source(3, QStringLiteral("https://added.example"));
        UrlService().save({kept, removed});
        connect(&server, &FakeOrderServer::requestArrived, this, [&] {
            if (server.requests().size() == 1) {
                UrlService().removeById(removed.id);
                UrlService().add(added);
            }
        });

        const QList<RemoteSource> loggedIn = runTask(AuthService().renewEach({kept, removed}));

        QCOMPARE(loggedIn.size(), 2);
        QCOMPARE(UrlService().sources(), (QList<RemoteSource>{{kept.id, kept.baseUrl, "fresh", 99}, added}));
    }
};

QTEST_GUILESS_MAIN(TestAuthService)
#include "tst_auth_service.moc"
