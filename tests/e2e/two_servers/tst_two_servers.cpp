#include <functional>
#include <memory>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "config/data_directory.h"
#include "config/station_config.h"
#include "controllers/order_controller.h"
#include "controllers/settings_controller.h"
#include "data/api_client.h"
#include "data/network_access.h"
#include "fake_order_server.h"
#include "flow/order_flow.h"
#include "intake/server_poller.h"
#include "models/order_key.h"
#include "platform/window_control.h"
#include "quick_items.h"
#include "quick_test_setup.h"
#include "scratch_data_dir.h"
#include "services/dialog_service.h"
#include "station.h"
#include "station_window.h"
#include "storage/url_service.h"
#include "test_network.h"

Q_IMPORT_QML_PLUGIN(TarvoPlugin)

using namespace tarvo;
using namespace tarvo::test;

namespace {

const QByteArray ordersPath = ApiClient::ordersPath;
const QByteArray loginPath = ApiClient::loginPath;
const QByteArray updatePath = ApiClient::updatePath;
constexpr int pollMs = 800;
constexpr int transferTimeoutMs = 2000;
constexpr int deadlineMs = 2500;
constexpr int waitLimitMs = 20000;

QByteArray order(const QString &id, const QString &customer, const QString &status, const QString &placed,
                 const QString &kind = QStringLiteral("Delivery")) {
    Json json = Json::object();
    json["order_id"] = id.toStdString();
    json["customer_name"] = customer.toStdString();
    json["customer_tel"] = "07700 900123";
    json["items"] = "2x Burger - 5.50";
    json["order_status"] = status.toStdString();
    json["delivery_collection"] = kind.toStdString();
    json["order_total"] = "11.00";
    json["payment_method"] = "card";
    json["discount_value"] = "0";
    json["order_time"] = ("2024-03-01 " + placed + ":00").toStdString();
    json["order_for_time"] = "2024-03-01 19:30:00";
    json["delAdd"] = "1 Road";
    return QByteArray::fromStdString(json.dump());
}

FakeReply orders(const QList<QByteArray> &list) {
    return FakeReply::json('[' + list.join(',') + ']');
}

Json body(const ReceivedRequest &request) {
    return Json::parse(request.body.toStdString());
}

QString pdfText(const QString &path) {
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    if (!pdftotext.waitForFinished(10000))
        return {};
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}

// A popup fades in: clicks land once it is fully shown.
bool fullyShown(QQuickItem *item) {
    for (QQuickItem *up = item; up; up = up->parentItem()) {
        if (up->opacity() < 1.0)
            return false;
    }
    return true;
}

} // namespace

// Two order servers that both number their orders from 1, as an operator drives the station: the
// cards, the time dialog, the details panel's print button, the health strip and the re-login
// notice; and the days when a server refuses its login, forgets its tokens, answers slowly or goes.
class TwoServersTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void collidingOrdersPrintOnceEach();
    void actionsReachTheirOwnServer();
    void forgottenTokenCostsNothing();
    void refusedLoginAsksWithoutHoldingOrders();
    void acceptWhileSlowServerPolls_data();
    void acceptWhileSlowServerPolls();
    void serverDownHidesNothing_data();
    void serverDownHidesNothing();
    void removedServerTakesItsRowAndAlert();
    void noticeCoversNothingAt1024x768();

private:
    [[nodiscard]] QString key(const FakeOrderServer &server, const QString &id) const {
        return OrderKey{server.baseUrl(), id}.text();
    }
    [[nodiscard]] QQuickItem *item(const QString &name) const;
    [[nodiscard]] QQuickItem *card(const QString &orderKey) const;
    [[nodiscard]] QString actionLabel(const QString &orderKey) const;
    [[nodiscard]] QStringList receipts() const;
    /// The health strip's word for the server at `baseUrl`; empty when it has no row.
    [[nodiscard]] QString stripWord(const QString &baseUrl) const;
    /// Every entry of the health strip, for failure messages.
    [[nodiscard]] QString strip() const;
    [[nodiscard]] bool isAlerting() const { return m_station->orderFlow()->isAlerting(); }
    /// Registers a server in the settings, as the operator does; its id in the register, -1 when it
    /// did not come to be registered.
    int registerServer(const FakeOrderServer &server);
    /// Fails unless `target` shows whole in the window and clear of `notice` (in window coordinates).
    void verifyUncovered(QQuickItem *target, const QString &what, const QRectF &notice) const;
    void waitForPolls(int count);
    void click(QQuickItem *target);
    void clickAction(const QString &orderKey);

    QTemporaryDir m_dir;
    std::unique_ptr<FakeOrderServer> m_a; ///< first in the register
    std::unique_ptr<FakeOrderServer> m_b;
    QString m_aUrl;
    std::unique_ptr<Station> m_station;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_window = nullptr;
    int m_reloginDialogs = 0; ///< re-login notices asked for since the start
};

void TwoServersTest::initTestCase() {
    prepareQuickTests();
    resetDataDirectory();

    // The installation settings, read the way the station's start reads them.
    installStationSettings(
        m_dir.filePath(QStringLiteral("tarvo.ini")),
        QStringLiteral(
            "[network]\ntransferTimeoutMs=%1\ndeadlineMs=%2\n"
            "[orders]\npollIntervalMs=%3\npresenceMs=1000\n[printing]\nbackend=folder\nfolder=%4\n")
            .arg(transferTimeoutMs)
            .arg(deadlineMs)
            .arg(pollMs)
            .arg(m_dir.filePath(QStringLiteral("receipts"))));

    m_a = std::make_unique<FakeOrderServer>();
    m_b = std::make_unique<FakeOrderServer>();
    m_aUrl = m_a->baseUrl();
    // A refuses the login at start (its stored token still serves); B's fresh token must be kept.
    m_a->script(loginPath, FakeReply::text("no", 403));
    m_b->script(loginPath, FakeReply::text(R"({"jwt":"token-b","expireAt":9})"));
    for (FakeOrderServer *server : {m_a.get(), m_b.get()})
        server->script(updatePath, FakeReply::text("ok"));
    m_a->script(ordersPath, orders({order("1", "Ann Arden", "processing", "18:00")}));
    m_b->script(ordersPath, orders({order("1", "Bob Brook", "processing", "18:05", "Collection")}));
    // The second entry has no "id": the start's login must still store its token.
    writeRaw(
        DataDirectory::urlsFile(),
        QStringLiteral(
            R"([{"id":1,"baseUrl":"%1","jwt":"token-a0","expireAt":0},{"baseUrl":"%2","jwt":"","expireAt":0}])")
            .arg(m_a->baseUrl(), m_b->baseUrl())
            .toUtf8());

    m_station = std::make_unique<Station>();
    connect(m_station->dialogs(), &DialogService::refreshRequested, this, [this] { ++m_reloginDialogs; });
    m_engine = std::make_unique<QQmlApplicationEngine>();
    m_window = openMainWindow(*m_engine, *m_station);
    QVERIFY(m_window);
}

void TwoServersTest::cleanupTestCase() {
    m_window = nullptr;
    m_engine.reset();
    m_station.reset();
    m_a.reset();
    m_b.reset();
}

QQuickItem *TwoServersTest::item(const QString &name) const {
    return m_window ? findItem(m_window->contentItem(), named(name)) : nullptr;
}

// A new order that came while the operator worked is listed above the cards in view, which stay
// put, and may have no card made yet: the operator scrolls up to it.
QQuickItem *TwoServersTest::card(const QString &orderKey) const {
    if (!m_window)
        return nullptr;
    const auto find = [this, &orderKey] {
        return findItem(m_window->contentItem(), [&orderKey](QQuickItem *candidate) {
            return candidate->property("actionLabel").isValid() &&
                   candidate->property("orderKey").toString() == orderKey;
        });
    };
    QQuickItem *found = find();
    QQuickItem *list = item(QStringLiteral("orderList"));
    if (list && (!found || found->mapToItem(list, QPointF(0, 0)).y() < 0)) {
        QMetaObject::invokeMethod(list, "positionViewAtBeginning");
        QMetaObject::invokeMethod(list, "forceLayout");
        found = find();
    }
    return found;
}

QString TwoServersTest::actionLabel(const QString &orderKey) const {
    QQuickItem *found = card(orderKey);
    return found ? found->property("actionLabel").toString() : QString();
}

QString TwoServersTest::stripWord(const QString &baseUrl) const {
    const QString label = QUrl(baseUrl).authority();
    QQuickItem *entry = m_window ? findItem(m_window->contentItem(),
                                            [&label](QQuickItem *candidate) {
                                                return candidate->objectName() == "healthEntry" &&
                                                       candidate->property("label").toString() == label;
                                            })
                                 : nullptr;
    return entry ? entry->property("word").toString() : QString();
}

QString TwoServersTest::strip() const {
    QStringList entries;
    QQuickItem *strip = item(QStringLiteral("healthStrip"));
    QList<QQuickItem *> items = strip ? strip->childItems() : QList<QQuickItem *>();
    while (!items.isEmpty()) {
        QQuickItem *entry = items.takeFirst();
        if (entry->objectName() == "healthEntry")
            entries.append(entry->property("label").toString() + ": " + entry->property("word").toString());
        else
            items.append(entry->childItems());
    }
    return entries.join(", ");
}

void TwoServersTest::waitForPolls(int count) {
    QSignalSpy polls(m_station->poller(), &ServerPoller::pollFinished);
    QTRY_VERIFY_WITH_TIMEOUT(polls.size() >= count, waitLimitMs);
}

QStringList TwoServersTest::receipts() const {
    const QDir folder(m_dir.filePath(QStringLiteral("receipts")));
    QStringList texts;
    for (const QString &file :
         folder.entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Time | QDir::Reversed))
        texts.append(pdfText(folder.filePath(file)));
    return texts;
}

void TwoServersTest::click(QQuickItem *target) {
    QVERIFY(target);
    QTRY_VERIFY(fullyShown(target));
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QVERIFY(m_window->contentItem()->contains(centre));
    QTest::mouseClick(m_window, Qt::LeftButton, {}, centre.toPoint());
}

void TwoServersTest::clickAction(const QString &orderKey) {
    QTRY_VERIFY(card(orderKey));
    // A click in the moment after a poll changed the card is taken for one aimed at what was there.
    QTRY_VERIFY(!card(orderKey)->property("justChanged").toBool());
    click(findItem(card(orderKey), named(QStringLiteral("actionButton"))));
}

void TwoServersTest::collidingOrdersPrintOnceEach() {
    QTRY_VERIFY_WITH_TIMEOUT(card(key(*m_a, "1")) && card(key(*m_b, "1")), waitLimitMs);
    QTRY_COMPARE_WITH_TIMEOUT(receipts().size(), 2, waitLimitMs);
    // Later polls list both orders as processing still: neither prints again.
    waitForPolls(3);
    const QStringList printed = receipts();
    QCOMPARE(printed.size(), 2);
    QCOMPARE(printed.filter(QStringLiteral("Ann Arden")).size(), 1);
    QCOMPARE(printed.filter(QStringLiteral("Bob Brook")).size(), 1);
    // A refused its login at start and kept its token; B's fresh token landed on its entry, though
    // it was read without an id and logged in after A's refusal. Nobody was asked to log in.
    const QList<RemoteSource> sources = UrlService().sources();
    QCOMPARE(sources.size(), 2);
    QCOMPARE(sources.at(0).jwt, QStringLiteral("token-a0"));
    QCOMPARE(sources.at(1).jwt, QStringLiteral("token-b"));
    QCOMPARE(m_b->requestsTo(ordersPath).first().header("Authorization"), QByteArray("Bearer token-b"));
    QCOMPARE(m_reloginDialogs, 0);
    QCOMPARE(stripWord(m_a->baseUrl()), QStringLiteral("ok"));
    QCOMPARE(stripWord(m_b->baseUrl()), QStringLiteral("ok"));
}

// A restarted: it refuses the token once. The station logs in again by itself (the strip says so
// meanwhile), and A's new order is listed and printed without a word to the operator.
void TwoServersTest::forgottenTokenCostsNothing() {
    FakeReply slowLogin = FakeReply::text(R"({"jwt":"token-a2","expireAt":9})");
    slowLogin.delay = std::chrono::milliseconds(1000);
    m_a->script(loginPath, slowLogin);
    m_a->scriptOnce(ordersPath, FakeReply::json(R"({"error":"unknown token"})", 401));
    m_a->script(ordersPath, orders({order("2", "Dee Dale", "processing", "18:40"),
                                    order("1", "Ann Arden", "accepted", "18:00")}));
    const qsizetype before = receipts().size();

    QTRY_COMPARE_WITH_TIMEOUT(stripWord(m_a->baseUrl()), QStringLiteral("token refused"), waitLimitMs);
    QTRY_VERIFY_WITH_TIMEOUT(card(key(*m_a, "2")), waitLimitMs);
    QTRY_COMPARE_WITH_TIMEOUT(receipts().size(), before + 1, waitLimitMs);
    QVERIFY(receipts().last().contains(QStringLiteral("Dee Dale")));
    QCOMPARE(stripWord(m_a->baseUrl()), QStringLiteral("ok"));
    QCOMPARE(UrlService().sources().at(0).jwt, QStringLiteral("token-a2"));
    QCOMPARE(m_a->requestsTo(ordersPath).last().header("Authorization"), QByteArray("Bearer token-a2"));
    QCOMPARE(m_a->requestsTo(loginPath).size(), 2); // the one at start, and this one
    QCOMPARE(m_reloginDialogs, 0);
    QVERIFY(!item(QStringLiteral("refreshButton")));
    clickAction(key(*m_a, "2"));
    QTRY_VERIFY(!isAlerting());
}

// A refuses the token and then the login: the operator is asked, by a notice that holds nothing up;
// B's new order still comes in and prints, and the operator can work on it before pressing Refresh.
void TwoServersTest::refusedLoginAsksWithoutHoldingOrders() {
    m_a->script(ordersPath, FakeReply::json(R"({"error":"unknown token"})", 401));
    m_a->script(loginPath, FakeReply::text("no", 403));
    QTRY_VERIFY_WITH_TIMEOUT(item(QStringLiteral("refreshButton")), waitLimitMs);
    QCOMPARE(m_reloginDialogs, 1);
    QCOMPARE(stripWord(m_a->baseUrl()), QStringLiteral("login refused"));
    const qsizetype asked = m_a->requestsTo(ordersPath).size();

    const qsizetype before = receipts().size();
    m_b->script(ordersPath, orders({order("6", "Eve Ellis", "processing", "18:50", "Collection"),
                                    order("1", "Bob Brook", "accepted", "18:05", "Collection")}));
    QTRY_VERIFY_WITH_TIMEOUT(card(key(*m_b, "6")), waitLimitMs);
    QTRY_COMPARE_WITH_TIMEOUT(receipts().size(), before + 1, waitLimitMs);
    QVERIFY(receipts().last().contains(QStringLiteral("Eve Ellis")));
    QTRY_VERIFY(!card(key(*m_b, "1"))->property("justChanged").toBool());
    click(findItem(card(key(*m_b, "1")), named(QStringLiteral("cardArea"))));
    QTRY_COMPARE(m_station->orderController()->selectedOrderKey(), key(*m_b, "1"));
    QVERIFY(item(QStringLiteral("refreshButton")));
    QCOMPARE(m_a->requestsTo(ordersPath).size(), asked); // it stands by meanwhile

    m_a->script(loginPath, FakeReply::text(R"({"jwt":"token-a3","expireAt":9})"));
    m_a->script(ordersPath, orders({order("2", "Dee Dale", "accepted", "18:40"),
                                    order("1", "Ann Arden", "accepted", "18:00")}));
    click(item(QStringLiteral("refreshButton")));
    QTRY_COMPARE_WITH_TIMEOUT(stripWord(m_a->baseUrl()), QStringLiteral("ok"), waitLimitMs);
    QTRY_VERIFY(!item(QStringLiteral("refreshButton")));
    QCOMPARE(m_a->requestsTo(ordersPath).last().header("Authorization"), QByteArray("Bearer token-a3"));
    QCOMPARE(m_reloginDialogs, 1);
    clickAction(key(*m_b, "6"));
    QTRY_VERIFY(!isAlerting());
}

void TwoServersTest::acceptWhileSlowServerPolls_data() {
    QTest::addColumn<bool>("ownServerSlow");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("customer");
    QTest::newRow("the other server answers late") << false << "3"
                                                   << "Fay Ford";
    QTest::newRow("the order's own server answers late") << true << "4"
                                                         << "Gil Gray";
}

// One server answers 1.5 s late; the operator accepts A's new order while a poll waits for it. The
// alert stops and stays off: no answer asked before the Accept puts the order back to "processing".
void TwoServersTest::acceptWhileSlowServerPolls() {
    QFETCH(bool, ownServerSlow);
    QFETCH(QString, id);
    QFETCH(QString, customer);
    FakeOrderServer &slowServer = ownServerSlow ? *m_a : *m_b;
    const auto lateIf = [](FakeReply reply, bool late) {
        if (late)
            reply.delay = std::chrono::milliseconds(1500);
        return reply;
    };
    const auto aOrders = [&](const char *status) {
        return lateIf(
            orders({order(id, customer, status, "18:55"), order("1", "Ann Arden", "accepted", "18:00")}),
            ownServerSlow);
    };
    m_b->script(ordersPath,
                lateIf(orders({order("1", "Bob Brook", "accepted", "18:05", "Collection")}), !ownServerSlow));
    m_a->script(ordersPath, aOrders("processing"));
    const FakeReply accepted = aOrders("accepted");
    auto acceptOnServer = connect(m_a.get(), &FakeOrderServer::requestArrived, this,
                                  [this, accepted](const ReceivedRequest &request) {
                                      if (request.path == updatePath)
                                          m_a->script(ordersPath, accepted);
                                  });
    QTRY_VERIFY_WITH_TIMEOUT(card(key(*m_a, id)) && isAlerting(), waitLimitMs);
    // Accept once a poll has asked the slow server and waits for it.
    const qsizetype asked = slowServer.requestsTo(ordersPath).size();
    QTRY_VERIFY_WITH_TIMEOUT(slowServer.requestsTo(ordersPath).size() > asked, waitLimitMs);
    clickAction(key(*m_a, id));
    QTRY_COMPARE_WITH_TIMEOUT(actionLabel(key(*m_a, id)), QStringLiteral("Progress"), waitLimitMs);
    QVERIFY(!isAlerting());
    QSignalSpy polls(m_station->poller(), &ServerPoller::pollFinished);
    while (polls.size() < 3) {
        QVERIFY(polls.wait(waitLimitMs));
        QVERIFY2(!isAlerting(), "an answer from before the Accept started the alert again");
    }
    QCOMPARE(actionLabel(key(*m_a, id)), QStringLiteral("Progress"));
    disconnect(acceptOnServer);
    m_a->script(ordersPath, orders({order(id, customer, "accepted", "18:55"),
                                    order("1", "Ann Arden", "accepted", "18:00")}));
    m_b->script(ordersPath, orders({order("1", "Bob Brook", "accepted", "18:05", "Collection")}));
}

void TwoServersTest::actionsReachTheirOwnServer() {
    const QString a1 = key(*m_a, "1");
    const QString b1 = key(*m_b, "1");

    clickAction(a1);
    QTRY_COMPARE_WITH_TIMEOUT(m_a->requestsTo(updatePath).size(), 1, waitLimitMs);
    QCOMPARE(jsonString(body(m_a->requestsTo(updatePath).last())["status"]), QStringLiteral("accepted"));
    QCOMPARE(jsonString(body(m_a->requestsTo(updatePath).last())["id"]), QStringLiteral("1"));
    QVERIFY(m_b->requestsTo(updatePath).isEmpty());

    clickAction(b1);
    QTRY_COMPARE_WITH_TIMEOUT(m_b->requestsTo(updatePath).size(), 1, waitLimitMs);
    QCOMPARE(jsonString(body(m_b->requestsTo(updatePath).last())["status"]), QStringLiteral("accepted"));
    QCOMPARE(m_a->requestsTo(updatePath).size(), 1);

    // Both servers now list their order 1 as accepted.
    m_a->script(ordersPath, orders({order("1", "Ann Arden", "accepted", "18:00")}));
    m_b->script(ordersPath, orders({order("1", "Bob Brook", "accepted", "18:05", "Collection")}));
    QTRY_COMPARE_WITH_TIMEOUT(actionLabel(a1), QStringLiteral("Progress"), waitLimitMs);
    QTRY_COMPARE_WITH_TIMEOUT(actionLabel(b1), QStringLiteral("Progress"), waitLimitMs);

    // "Ready for delivery" on A's card.
    clickAction(a1);
    QTRY_VERIFY(item(QStringLiteral("readyButton")));
    QCOMPARE(item(QStringLiteral("readyButton"))->property("text").toString(),
             QStringLiteral("Ready for delivery"));
    click(item(QStringLiteral("readyButton")));
    QTRY_COMPARE_WITH_TIMEOUT(m_a->requestsTo(updatePath).size(), 2, waitLimitMs);
    QCOMPARE(jsonString(body(m_a->requestsTo(updatePath).last())["status"]), QStringLiteral("completed"));
    QCOMPARE(m_b->requestsTo(updatePath).size(), 1);
    QTRY_VERIFY(!item(QStringLiteral("timeDialog")));

    // "Update time" on B's card.
    clickAction(b1);
    QTRY_VERIFY(item(QStringLiteral("updateTimeButton")));
    QCOMPARE(item(QStringLiteral("readyButton"))->property("text").toString(),
             QStringLiteral("Ready for collection"));
    click(item(QStringLiteral("updateTimeButton")));
    QTRY_COMPARE_WITH_TIMEOUT(m_b->requestsTo(updatePath).size(), 2, waitLimitMs);
    const Json postponed = body(m_b->requestsTo(updatePath).last());
    QCOMPARE(jsonString(postponed["status"]), QStringLiteral("accepted"));
    QVERIFY(jsonString(postponed["orderFor"]) != QStringLiteral("2024-03-01 19:30:00"));
    QCOMPARE(m_a->requestsTo(updatePath).size(), 2);
    QTRY_VERIFY(!item(QStringLiteral("timeDialog")));

    // "Print" in the details of each card prints that order.
    for (const auto &[orderKey, customer] :
         {std::pair{a1, QStringLiteral("Ann Arden")}, std::pair{b1, QStringLiteral("Bob Brook")}}) {
        const qsizetype before = receipts().size();
        QTRY_VERIFY(!card(orderKey)->property("justChanged").toBool());
        click(findItem(card(orderKey), named(QStringLiteral("cardArea"))));
        QTRY_COMPARE(m_station->orderController()->selectedOrderKey(), orderKey);
        click(item(QStringLiteral("printButton")));
        QTRY_COMPARE_WITH_TIMEOUT(receipts().size(), before + 1, waitLimitMs);
        QVERIFY2(receipts().last().contains(customer), qPrintable(receipts().last()));
    }
    QCOMPARE(m_a->requestsTo(updatePath).size(), 2);
    QCOMPARE(m_b->requestsTo(updatePath).size(), 2);
}

void TwoServersTest::serverDownHidesNothing_data() {
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("newId");
    QTest::newRow("hanging past the deadline") << "silent"
                                               << "2";
    QTest::newRow("connection refused") << "gone"
                                        << "3";
}

// Server A stands first in the register and fails; server B's new order is listed, alerted and
// printed all the same, and A's orders stay listed.
void TwoServersTest::serverDownHidesNothing() {
    QFETCH(QString, failure);
    QFETCH(QString, newId);
    OrderController *controller = m_station->orderController();
    // The operator is away: no pointer rests over the orders, so a new order takes the selection.
    QTest::mouseMove(m_window, QPoint(10, m_window->height() / 2));
    if (failure == "silent")
        m_a->script(ordersPath, FakeReply::misbehaving(FakeReply::Behaviour::Silent));
    else
        m_a.reset();
    waitForPolls(1);

    const qsizetype before = receipts().size();
    QList<QByteArray> listed{order("1", "Bob Brook", "accepted", "18:05", "Collection")};
    for (int id = 2; id <= newId.toInt(); ++id)
        listed.prepend(order(QString::number(id), QStringLiteral("Cara %1").arg(id), "processing",
                             "18:3" + QString::number(id)));
    QElapsedTimer sinceListed;
    sinceListed.start();
    m_b->script(ordersPath, orders(listed));

    const QString fresh = key(*m_b, newId);
    QTRY_VERIFY_WITH_TIMEOUT(card(fresh), waitLimitMs);
    QTRY_COMPARE_WITH_TIMEOUT(receipts().size(), before + 1, waitLimitMs);
    // A poll waits for the hanging server at most its deadline, and asks the others meanwhile.
    QVERIFY2(sinceListed.elapsed() <= pollMs + 2 * deadlineMs + 1000,
             qPrintable(QString::number(sinceListed.elapsed())));
    QVERIFY(receipts().last().contains(QStringLiteral("Cara ") + newId));
    QVERIFY(isAlerting());
    QCOMPARE(controller->selectedOrderKey(), fresh);
    QVERIFY(card(key(*m_b, "1")));
    QVERIFY2(card(OrderKey{m_aUrl, "1"}.text()), "server A's order stays listed");
    QTRY_COMPARE(stripWord(m_aUrl), QStringLiteral("no answer"));
    QCOMPARE(m_reloginDialogs, 1);
    QVERIFY(m_station->poller()->isPolling());
}

// A server added in the settings is polled at once; removed, its cards and its strip row go, and
// the alert its order rang stops, since no order still being processed is listed any more. The
// failing server A removed as well, no server is failing any more.
void TwoServersTest::removedServerTakesItsRowAndAlert() {
    m_b->script(ordersPath,
                orders({order("3", "Cara 3", "accepted", "18:33"), order("2", "Cara 2", "accepted", "18:32"),
                        order("1", "Bob Brook", "accepted", "18:05", "Collection")}));
    FakeOrderServer c;
    c.script(loginPath, FakeReply::text(R"({"jwt":"token-c","expireAt":9})"));
    c.script(ordersPath, orders({order("1", "Gus Grey", "processing", "19:00")}));
    SettingsController *settings = m_station->settingsController();
    settings->setUrlText(c.baseUrl());
    settings->save();
    QTRY_VERIFY_WITH_TIMEOUT(card(key(c, "1")), waitLimitMs);
    waitForPolls(1);
    QCOMPARE(stripWord(c.baseUrl()), QStringLiteral("ok"));
    QVERIFY(isAlerting());

    int cId = -1;
    for (const RemoteSource &source : UrlService().sources()) {
        if (source.baseUrl == c.baseUrl())
            cId = source.id;
    }
    settings->removeUrl(cId);
    QTRY_VERIFY(!card(key(c, "1")));
    QTRY_COMPARE(stripWord(c.baseUrl()), QString());
    QVERIFY(!isAlerting());
    const qsizetype asked = c.requestsTo(ordersPath).size();

    settings->removeUrl(1);
    QTRY_COMPARE(stripWord(m_aUrl), QString());
    QTRY_VERIFY(!card(OrderKey{m_aUrl, "1"}.text()));
    QVERIFY2(!strip().contains(QStringLiteral("no answer")), qPrintable(strip()));
    waitForPolls(2);
    QCOMPARE(c.requestsTo(ordersPath).size(), asked);
    QVERIFY(!isAlerting());
    QVERIFY(card(key(*m_b, "1")));
}

int TwoServersTest::registerServer(const FakeOrderServer &server) {
    SettingsController *settings = m_station->settingsController();
    settings->setUrlText(server.baseUrl());
    settings->save();
    int id = -1;
    // The save logs the server in first.
    std::ignore = QTest::qWaitFor(
        [&] {
            for (const RemoteSource &source : UrlService().sources()) {
                if (source.baseUrl == server.baseUrl())
                    id = source.id;
            }
            return id >= 0;
        },
        waitLimitMs);
    return id;
}

void TwoServersTest::verifyUncovered(QQuickItem *target, const QString &what, const QRectF &notice) const {
    QVERIFY2(target, qPrintable(what + " is not shown"));
    const QRectF box = target->mapRectToScene(QRectF(0, 0, target->width(), target->height()));
    const QString where = QStringLiteral("%1 at %2,%3 %4x%5; notice from y %6")
                              .arg(what)
                              .arg(box.x())
                              .arg(box.y())
                              .arg(box.width())
                              .arg(box.height())
                              .arg(notice.y());
    QVERIFY2(QRectF(QPointF(0, 0), m_window->size()).contains(box), qPrintable(where));
    QVERIFY2(!box.intersects(notice), qPrintable(where));
}

// At 1024 x 768 with three servers on the strip, the re-login notice along the window's foot took
// the room of the details panel's amounts and its total: the pages now end above it.
void TwoServersTest::noticeCoversNothingAt1024x768() {
    m_window->showNormal();
    m_window->resize(1024, 768);
    QTRY_COMPARE(m_window->size(), QSize(1024, 768));
    FakeOrderServer c;
    FakeOrderServer d;
    // A busy order, as on a Friday: its items box takes all the height the panel can give it.
    Json charged = Json::parse(order("9", "Cara Cole", "processing", "19:10").toStdString());
    QStringList items;
    for (int item = 1; item <= 12; ++item)
        items.append(QStringLiteral("1x Family Pizza with extra toppings number %1 - 14.50").arg(item));
    charged["items"] = items.join(QStringLiteral("<br>")).toStdString();
    charged["delAdd"] = "Flat 12, Aston Court, 144 Long Mill Lane, Leeds LS1 4AB";
    charged["order_note"] = "Please ring the bell twice, the knocker is broken and the dog barks.";
    charged["delivery_value"] = "2.00";
    charged["discount_value"] = "5";
    charged["order_total"] = "180.20";
    for (FakeOrderServer *server : {&c, &d}) {
        server->script(loginPath, FakeReply::text(R"({"jwt":"token-cd","expireAt":9})"));
        server->script(ordersPath, orders({}));
    }
    c.script(ordersPath, orders({QByteArray::fromStdString(charged.dump())}));
    const int cId = registerServer(c);
    const int dId = registerServer(d);
    QVERIFY(cId >= 0 && dId >= 0);
    const QString charge = key(c, "9");
    QTRY_VERIFY_WITH_TIMEOUT(card(charge), waitLimitMs);
    QTRY_VERIFY(!card(charge)->property("justChanged").toBool());
    click(findItem(card(charge), named(QStringLiteral("cardArea"))));
    QTRY_COMPARE(m_station->orderController()->selectedOrderKey(), charge);

    d.script(ordersPath, FakeReply::json(R"({"error":"unknown token"})", 401));
    d.script(loginPath, FakeReply::text("no", 403));
    QTRY_VERIFY_WITH_TIMEOUT(item(QStringLiteral("refreshButton")), waitLimitMs);
    auto *notice = m_engine->rootObjects().first()->findChild<QObject *>(QStringLiteral("refreshDialog"));
    QVERIFY(notice);
    QTRY_VERIFY(notice->property("opened").toBool());
    const QRectF band(notice->property("x").toReal(), notice->property("y").toReal(),
                      notice->property("width").toReal(), notice->property("height").toReal());
    QVERIFY2(band.height() > 0 && band.bottom() <= m_window->height(), "the notice shows");
    QTRY_VERIFY(fullyShown(item(QStringLiteral("printButton"))));

    QQuickItem *details = item(QStringLiteral("orderDetails"));
    verifyUncovered(findItem(details, named(QStringLiteral("printButton"))), "Print", band);
    for (const char *line : {"deliveryChargeLine", "discountLine", "totalLine"}) {
        QQuickItem *amounts = findItem(details, named(QString::fromLatin1(line)));
        verifyUncovered(findItem(amounts, named(QStringLiteral("amountLabel"))), QString::fromLatin1(line),
                        band);
        verifyUncovered(findItem(amounts, named(QStringLiteral("amountValue"))), QString::fromLatin1(line),
                        band);
    }
    QCOMPARE(
        findItem(findItem(details, named(QStringLiteral("totalLine"))), named(QStringLiteral("amountValue")))
            ->property("text")
            .toString(),
        QStringLiteral("£180.20"));
    // The newest order's card, first in the list.
    QQuickItem *first = card(charge);
    QCOMPARE(first->mapToItem(item(QStringLiteral("orderList")), QPointF(0, 0)).y(), 0.0);
    for (const char *text : {"summaryLine", "customerLine", "whichOrder"})
        verifyUncovered(findItem(first, named(QString::fromLatin1(text))), QString::fromLatin1(text), band);

    click(
        findItem(item(QStringLiteral("refreshButton"))->parentItem(), named(QStringLiteral("closeButton"))));
    QTRY_VERIFY(!item(QStringLiteral("refreshButton")));
    m_station->settingsController()->removeUrl(dId);
    m_station->settingsController()->removeUrl(cId);
}

QTEST_MAIN(TwoServersTest)
#include "tst_two_servers.moc"
