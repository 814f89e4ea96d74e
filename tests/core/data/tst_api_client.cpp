/*
 * Runs ApiClient against a FakeOrderServer on the same machine and checks both ends of an
 * exchange: the request the server recorded, and the Result, JSON data and log entries the client
 * left behind. A test scripts a reply for a path, lets runTask carry the client's task to its end,
 * then compares. The reply has to be scripted before the call, and the network installed before
 * that, which init() does. serverBehaviours drives one test body from a table of replies, base
 * URLs and certificates, while the other tests look closely at single requests, charsets, tokens
 * and the CA file.
 */
#include <QtTest>

#include "config/data_directory.h"
#include "data/api_client.h"
#include "data/network_access.h"
#include "errors.h"
#include "fake_order_server.h"
#include "run_task.h"
#include "scratch_data_dir.h"
#include "test_network.h"

using namespace tarvo;
using namespace tarvo::test;
using Behaviour = FakeReply::Behaviour;

// QTest::addColumn and QFETCH carry values through Qt's meta-type system, so a type used as a
// column is declared to it here.
Q_DECLARE_METATYPE(tarvo::test::FakeReply)
Q_DECLARE_METATYPE(tarvo::test::FakeOrderServer::Certificate)

namespace {

// Chooses the ApiClient method a data row exercises. serverBehaviours treats every value other
// than Orders as a login, so an Update row belongs in bodyRequestsGoToTheirEndpoints.
enum class Call { Orders, Login, Update };

const QByteArray ordersPath = ApiClient::ordersPath;
const QByteArray loginPath = ApiClient::loginPath;

// Only the base URL and token vary between tests; the other two fields are fixed filler.
RemoteSource sourceAt(const QString &baseUrl, const QString &token = QStringLiteral("tok-1")) {
    return RemoteSource{7, baseUrl, token, 1700000000};
}

// "{base}", "{other}" (the same server as another origin) and "{port}" stand for the running server.
QByteArray expand(QByteArray text, const FakeOrderServer &server) {
    // Works on its own copy of the text, and text without placeholders comes back unchanged. It
    // needs a server that is already running, because the data tables are built before the row's
    // server and its port exist.
    return text.replace("{base}", server.baseUrl().toUtf8())
        .replace("{other}", server.otherOriginBaseUrl().toUtf8())
        .replace("{port}", QByteArray::number(QUrl(server.baseUrl()).port()));
}

// Counts newlines, so an entry is taken to be one line; an entry spread over two lines would count
// as two.
int logEntries() {
    return int(readRaw(DataDirectory::logFile()).count('\n'));
}

} // namespace

// Stands outside the anonymous namespace because the macro specialises a Qt template, which cannot
// be done from inside an unrelated namespace.
Q_DECLARE_METATYPE(Call)

class TestApiClient : public QObject {
    Q_OBJECT

private slots:
    // QTest calls this before each test function and again before each data row. Log counts
    // therefore start afresh, and a row that installed a configuration without the test CA does
    // not affect the next one.
    void init() {
        resetDataDirectory();
        TestNetwork::install();
    }

    void ordersRequestCarriesTokenAndNullBody() {
        FakeOrderServer server;
        server.script(ordersPath, FakeReply::json(R"([{"order_id":"1"}])"));
        const Result result = runTask(ApiClient().post(sourceAt(server.baseUrl(), "tok-1")));

        QVERIFY(result.success);
        // Compares the compact dump of the whole document, so an extra or missing field fails as
        // well.
        QCOMPARE(QString::fromStdString(result.dataAs<Json>()->dump()),
                 QStringLiteral(R"([{"order_id":"1"}])"));
        QCOMPARE(server.requests().size(), 1);
        const ReceivedRequest &request = server.requests().first();
        QCOMPARE(request.method, "POST");
        QCOMPARE(request.path, ordersPath);
        QCOMPARE(request.header("Accept"), "application/json");
        QCOMPARE(request.header("Content-Type"), "application/json; charset=utf-8");
        QCOMPARE(request.header("Authorization"), "Bearer tok-1");
        // post() is given no body, yet the request carries the four characters of a JSON null
        // rather than nothing.
        QCOMPARE(request.body, "null");
    }

    void bodyRequestsGoToTheirEndpoints_data() {
        QTest::addColumn<Call>("call");
        QTest::addColumn<QByteArray>("path");
        QTest::newRow("login") << Call::Login << loginPath;
        QTest::newRow("update") << Call::Update << QByteArray(ApiClient::updatePath);
    }

    void bodyRequestsGoToTheirEndpoints() {
        QFETCH(Call, call);
        QFETCH(QByteArray, path);
        FakeOrderServer server;
        // Scripted as text on purpose: the login rows of serverBehaviours expect a reply labelled
        // application/json to fail.
        server.script(path, FakeReply::text(R"({"ok":true})"));
        Json body = Json::object();
        body["id"] = "12";
        body["status"] = "accepted";
        // login() takes a whole source, update() just a base URL.
        const Result result = call == Call::Login
                                  ? runTask(ApiClient().login(sourceAt(server.baseUrl()), body))
                                  : runTask(ApiClient().update(server.baseUrl(), body));

        QVERIFY(result.success);
        QCOMPARE(result.dataAs<Json>()->at("ok"), true);
        const ReceivedRequest &request = server.requests().first();
        QCOMPARE(request.path, path);
        QCOMPARE(request.header("Content-Type"), "application/json");
        // The source handed to login does hold the token tok-1, so the missing header shows that
        // login leaves it out.
        QVERIFY(request.header("Authorization").isNull());
        // The keys are in both insertion and alphabetical order, so this holds whichever of the
        // two the Json type keeps.
        QCOMPARE(request.body, R"({"id":"12","status":"accepted"})");
    }

    void failedLoginLogsCauseButNeverTheSecret() {
        FakeOrderServer server;
        server.script(loginPath, FakeReply::text("oops", 500));
        Json body = Json::object();
        body["username"] = "tv";
        body["secret"] = "k3y-Secrt";
        const Result result = runTask(ApiClient().login(sourceAt(server.baseUrl()), body));

        // The message is the general one, the same text for any failed login; the status 500 is
        // found only in the log.
        QCOMPARE(result.messageText(), QStringLiteral("Update failed"));
        const QByteArray log = readRaw(DataDirectory::logFile());
        // Exactly one line, so the searches below cover all that was logged for this failure.
        QCOMPARE(log.count('\n'), 1);
        QVERIFY(log.contains("500"));
        QVERIFY(!log.contains("k3y-Secrt"));
    }

    // Each row: what the server does, and the Result the client must give for it.
    void serverBehaviours_data() {
        QTest::addColumn<Call>("call");
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QByteArray>("base"); // the source's base URL
        QTest::addColumn<FakeOrderServer::Certificate>("certificate");
        QTest::addColumn<bool>("trustTestCa");
        QTest::addColumn<QString>("message"); // empty for success
        QTest::addColumn<int>("logged");      // log entries written

        const auto signedByCa = FakeOrderServer::Certificate::SignedByTestCa;
        const QString fetchFailed = QStringLiteral("Data fetching failed");
        const QString updateFailed = QStringLiteral("Update failed");
        const QString refused = QStringLiteral("Authentication Failed");
        const QByteArray orders = R"([{"order_id":"1"}])";
        // 4,194,306 bytes once unpacked, and still valid JSON: an empty array padded with spaces.
        // Parsing alone would accept it, so the expected failure has to come from its size.
        const QByteArray bomb = "[" + QByteArray(4 * 1024 * 1024, ' ') + "]";
        // Fills in the usual surroundings: the server's own base URL, a certificate signed by the
        // test CA, and that CA trusted. Rows that change any of these are written out in full
        // further down.
        const auto row = [&](const char *tag, Call call, const FakeReply &reply, const QString &message,
                             int logged = 0) {
            QTest::newRow(tag) << call << reply << QByteArray("{base}") << signedByCa << true << message
                               << logged;
        };

        row("never answers", Call::Orders, FakeReply::misbehaving(Behaviour::Silent), fetchFailed);
        FakeReply slow = FakeReply::json(orders);
        // A third of the limit, so the reply is clearly late but still leaves room on a slow
        // machine.
        slow.delay = TestNetwork::transferTimeout / 3;
        row("slow but in time", Call::Orders, slow, QString());
        row("one byte at a time", Call::Orders, FakeReply::misbehaving(Behaviour::Drip, QByteArray(200, ' ')),
            fetchFailed);
        row("endless body", Call::Orders, FakeReply::misbehaving(Behaviour::Endless), fetchFailed);
        // Shows that gzip replies are unpacked and accepted, so the next row cannot fail merely
        // for being compressed.
        row("small gzip reply", Call::Orders, FakeReply::gzipped(orders, "application/json"), QString());
        row("gzip bomb", Call::Orders, FakeReply::gzipped(bomb, "application/json"), fetchFailed);
        row("connection reset", Call::Orders, FakeReply::misbehaving(Behaviour::Reset), fetchFailed);
        row("early close", Call::Orders, FakeReply::misbehaving(Behaviour::EarlyClose, orders), fetchFailed);
        // The target is the path that sends the redirect, so following it would never reach a
        // final reply.
        row("redirect loop", Call::Orders, FakeReply::redirect("{base}" + ordersPath), fetchFailed);
        row("redirect within the origin", Call::Orders, FakeReply::redirect("{base}/moved"), QString());
        // The other origin is the same server and would answer /moved with valid JSON, so the
        // failure comes from the client declining to follow.
        row("redirect to another host", Call::Orders, FakeReply::redirect("{other}/moved"), fetchFailed);
        row("204", Call::Orders, FakeReply::json({}, 204), fetchFailed);
        // A 401 counts as a refusal only when its body parses as JSON, and a bare null is enough.
        // The empty and HTML bodies below fall back to the general failure.
        row("401 with JSON", Call::Orders, FakeReply::json(R"({"error":"expired"})", 401), refused);
        row("401 with JSON null", Call::Orders, FakeReply::json("null", 401), refused);
        row("401 empty", Call::Orders, FakeReply::json({}, 401), fetchFailed);
        row("401 not JSON", Call::Orders, FakeReply::text("<h1>Unauthorized</h1>", 401), fetchFailed);
        // The body here and in the next two rows is valid JSON, so the status alone makes them
        // fail.
        row("403", Call::Orders, FakeReply::json("[]", 403), fetchFailed);
        row("500", Call::Orders, FakeReply::json("[]", 500), fetchFailed);
        row("503", Call::Orders, FakeReply::json("[]", 503), fetchFailed);
        row("invalid JSON", Call::Orders, FakeReply::json(R"([{"order_id":)"), fetchFailed);
        // The byte 0xff cannot occur in UTF-8, so the text contradicts its declared charset.
        row("malformed UTF-8", Call::Orders,
            FakeReply::typed("application/json; charset=utf-8", "[\"\xff\"]"), fetchFailed);
        row("unknown charset", Call::Orders, FakeReply::typed("application/json; charset=x-nonesuch", orders),
            QString());
        row("login ok", Call::Login, FakeReply::text(R"({"jwt":"t","expireAt":1})"), QString());
        // The one failing login row that logs nothing; the others each leave one entry.
        row("login 204", Call::Login, FakeReply::text({}, 204), updateFailed);
        row("login 500", Call::Login, FakeReply::text("down", 500), updateFailed, 1);
        row("login never answers", Call::Login, FakeReply::misbehaving(Behaviour::Silent), updateFailed, 1);
        // Same body as "login ok"; only the content type differs, and that is enough to fail. The
        // next row shows the same for a +json type.
        row("login served as application/json", Call::Login, FakeReply::json(R"({"jwt":"t","expireAt":1})"),
            updateFailed, 1);
        row("login served as problem+json", Call::Login,
            FakeReply::typed("application/problem+json", R"({"jwt":"t"})"), updateFailed, 1);
        row("login empty body", Call::Login, FakeReply::text({}), updateFailed, 1);
        row("login invalid JSON", Call::Login, FakeReply::text("<html>"), updateFailed, 1);

        QTest::newRow("self-signed certificate")
            << Call::Orders << FakeReply::json(orders) << QByteArray("{base}")
            << FakeOrderServer::Certificate::SelfSigned << true << fetchFailed << 0;
        // The certificate is the one that succeeds elsewhere; what is missing is the CA to check
        // it against.
        QTest::newRow("test CA not configured")
            << Call::Orders << FakeReply::json(orders) << QByteArray("{base}") << signedByCa << false
            << fetchFailed << 0;
        QTest::newRow("login to an untrusted server")
            << Call::Login << FakeReply::text("{}") << QByteArray("{base}") << signedByCa << false
            << updateFailed << 1;
        // Qt collapses the double slash on the wire, so the server sees its usual endpoint.
        QTest::newRow("base URL with a trailing slash")
            << Call::Orders << FakeReply::json(orders) << QByteArray("{base}/") << signedByCa << true
            << QString() << 0;
        QTest::newRow("plain http") << Call::Orders << FakeReply::json(orders)
                                    << QByteArray("http://127.0.0.1:{port}") << signedByCa << true
                                    << fetchFailed << 0;
    }

    void serverBehaviours() {
        QFETCH(Call, call);
        QFETCH(FakeReply, reply);
        QFETCH(QByteArray, base);
        QFETCH(FakeOrderServer::Certificate, certificate);
        QFETCH(bool, trustTestCa);
        QFETCH(QString, message);
        QFETCH(int, logged);

        StationConfig config = TestNetwork::config();
        if (!trustTestCa)
            config.caFile.clear();
        // Replaces the configuration init() installed, and must come before the client's call to
        // count for it.
        TestNetwork::install(config);
        FakeOrderServer server(certificate);
        const QByteArray path = call == Call::Orders ? ordersPath : loginPath;
        // Redirect targets name the server through placeholders, which can be filled in only now
        // that it runs. The reply is this row's own copy and must be expanded before it is
        // scripted.
        for (auto &[name, value] : reply.headers)
            value = expand(value, server);
        server.script(path, reply);
        // Scripted for every row, so a redirect that is followed ends in a success.
        server.script("/moved", FakeReply::json("[]"));
        const RemoteSource source = sourceAt(QString::fromUtf8(expand(base, server)));

        const Result result = call == Call::Orders ? runTask(ApiClient().post(source))
                                                   : runTask(ApiClient().login(source, Json::object()));

        QCOMPARE(result.success, message.isEmpty());
        QCOMPARE(result.messageText(), message);
        // A refused request also hands over its JSON. For the body null the pointer is still set
        // and points to a JSON null.
        QCOMPARE(result.dataAs<Json>() != nullptr, message.isEmpty() || message == "Authentication Failed");
        QCOMPARE(logEntries(), logged);
    }

    void charsetOfOrdersReply_data() {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("name");

        // 0xeb is ë in ISO-8859-1 but is not valid UTF-8 in this position, so decoding as UTF-8 by
        // default would fail here.
        QTest::newRow("none named: ISO-8859-1")
            << QByteArray("application/json") << QByteArray("[\"Zo\xeb\"]") << QStringLiteral("Zoë");
        QTest::newRow("unknown: ISO-8859-1") << QByteArray("application/json; charset=klingon")
                                             << QByteArray("[\"Zo\xeb\"]") << QStringLiteral("Zoë");
        QTest::newRow("utf-8") << QByteArray("application/json; charset=utf-8")
                               << QByteArray("[\"Zo\xc3\xab \xe5\xa4\xa7\"]") << QStringLiteral("Zoë 大");
        // No space after the semicolon, a capital C and a quoted upper-case value: all of these
        // have to be understood.
        QTest::newRow("quoted, any case") << QByteArray("application/json;Charset=\"UTF-8\"")
                                          << QByteArray("[\"Zo\xc3\xab\"]") << QStringLiteral("Zoë");
        // 0x80 is the euro sign in windows-1252 but a control character in ISO-8859-1, so falling
        // back to the default would give a different name.
        QTest::newRow("windows-1252") << QByteArray("application/json; charset=windows-1252")
                                      << QByteArray("[\"\x80 5\"]") << QStringLiteral("€ 5");
    }

    void charsetOfOrdersReply() {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QString, name);
        FakeOrderServer server;
        server.script(ordersPath, FakeReply::typed(contentType, body));

        const Result result = runTask(ApiClient().post(sourceAt(server.baseUrl())));

        QVERIFY(result.success);
        QCOMPARE(jsonString(result.dataAs<Json>()->at(0)), name);
    }

    void unsafeTokenIsNeverSent() {
        FakeOrderServer server;
        server.script(ordersPath, FakeReply::json("[]"));

        // Written into a header as it stands, the line break would end Authorization and begin a
        // header of its own.
        const Result result = runTask(ApiClient().post(sourceAt(server.baseUrl(), "tok\r\nX-Injected: 1")));

        QCOMPARE(result.messageText(), QStringLiteral("Data fetching failed"));
        // The server would have answered with success, and no request of any kind reached it: the
        // token is rejected before sending, not stripped.
        QVERIFY(server.requests().isEmpty());
    }

    void unreadableCaFileIsRefused() {
        StationConfig config = TestNetwork::config();
        config.caFile = DataDirectory::filePath(QStringLiteral("no-such-ca.pem"));
        // A named file that cannot be read fails at installation, before any request. An empty
        // caFile is different: serverBehaviours installs one, and the failure shows only in the
        // connection.
        QVERIFY_THROWS_EXCEPTION(IoError, NetworkAccess::install(config));
    }
};

// Runs on a QCoreApplication, which gives the network code its event loop without needing a
// display.
QTEST_GUILESS_MAIN(TestApiClient)
#include "tst_api_client.moc"
