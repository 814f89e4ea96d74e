#include <functional>
#include <memory>

#include <QDir>
#include <QFile>
#include <QMap>
#include <QQmlApplicationEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtQuickTest>
#include <QtTest>

#include "config/data_directory.h"
#include "config/station_config.h"
#include "controllers/order_controller.h"
#include "data/api_client.h"
#include "data/network_access.h"
#include "fake_order_server.h"
#include "intake/server_poller.h"
#include "models/order_key.h"
#include "platform/window_control.h"
#include "quick_items.h"
#include "quick_test_setup.h"
#include "scratch_data_dir.h"
#include "station.h"
#include "station_window.h"
#include "test_network.h"

Q_IMPORT_QML_PLUGIN(TarvoPlugin)

using namespace tarvo;
using namespace tarvo::test;

namespace {

// The first item under `root` of that object name.
QQuickItem *named(QQuickItem *root, const char *name) {
    return findItem(root, [name](QQuickItem *candidate) { return candidate->objectName() == name; });
}

const QByteArray ordersPath = ApiClient::ordersPath;
const QByteArray loginPath = ApiClient::loginPath;
const QByteArray updatePath = ApiClient::updatePath;
constexpr int pollMs = 500;
// How long the operator counts as present after the last input (a minute at the counter).
constexpr int presenceMs = 2500;
constexpr int waitLimitMs = 15000;

// Order n was placed n minutes after 10:00, so a higher id is a newer order.
QByteArray order(int id, const QString &status) {
    Json json = Json::object();
    json["order_id"] = std::to_string(id);
    json["customer_name"] = "Customer " + std::to_string(id);
    json["customer_tel"] = "07700 900123";
    json["items"] = "1x Soup - 4.00";
    json["order_status"] = status.toStdString();
    json["delivery_collection"] = "Collection";
    json["order_total"] = "4.00";
    json["payment_method"] = "card";
    json["order_time"] = QStringLiteral("2024-03-01 %1:%2:00")
                             .arg(10 + id / 60, 2, 10, QLatin1Char('0'))
                             .arg(id % 60, 2, 10, QLatin1Char('0'))
                             .toStdString();
    json["order_for_time"] = "2024-03-01 19:30:00";
    json["delAdd"] = "1 Road";
    json["discount_value"] = "0";
    return QByteArray::fromStdString(json.dump());
}

} // namespace

// One order server and a list longer than the window, as polls come every half second: the
// operator aims at a card and taps it, and the list must be where it was between the two.
class OrdersListTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void pollWithoutNewOrderLeavesTheList_data();
    void pollWithoutNewOrderLeavesTheList();
    void newOrderTakesTheIdleOperatorOrWaits_data();
    void newOrderTakesTheIdleOperatorOrWaits();
    void pressAndReleaseActOnOneOrder();
    void failedAcceptIsToldOnItsCard();
    void clickJustAfterAChangeOnlyFlashes();

private:
    [[nodiscard]] QString key(int id) const {
        return OrderKey{m_server->baseUrl(), QString::number(id)}.text();
    }
    [[nodiscard]] OrderController *controller() const { return m_station->orderController(); }
    [[nodiscard]] QQuickItem *item(const QString &name) const;
    [[nodiscard]] QQuickItem *list() const { return item(QStringLiteral("orderList")); }
    [[nodiscard]] QQuickItem *card(const QString &orderKey) const;
    /// The card whose middle is at this height of the list's view.
    [[nodiscard]] QQuickItem *cardAt(qreal viewY) const;
    [[nodiscard]] bool wholeInView(const QString &orderKey) const;
    [[nodiscard]] bool listed(int id) const {
        return controller()->orders()->find({m_server->baseUrl(), QString::number(id)}).has_value();
    }
    [[nodiscard]] bool anyCardBusy() const;
    /// The server lists these orders from its next answer on.
    void serve();
    void waitForPolls(int count);
    void scrollTo(const char *where);
    void click(QQuickItem *target);

    QTemporaryDir m_dir;
    std::unique_ptr<FakeOrderServer> m_server;
    QMap<int, QString> m_orders; ///< what the server lists: id, status
    std::unique_ptr<Station> m_station;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_window = nullptr;
    QPointingDevice *m_touch = nullptr;
};

void OrdersListTest::initTestCase() {
    prepareQuickTests();
    resetDataDirectory();
    m_touch = QTest::createTouchDevice();

    installStationSettings(
        m_dir.filePath(QStringLiteral("tarvo.ini")),
        QStringLiteral("[orders]\npollIntervalMs=%1\npresenceMs=%3\n[printing]\nbackend=folder\nfolder=%2\n")
            .arg(pollMs)
            .arg(m_dir.filePath(QStringLiteral("receipts")))
            .arg(presenceMs));

    m_server = std::make_unique<FakeOrderServer>();
    m_server->script(loginPath, FakeReply::text(R"({"jwt":"token","expireAt":9})"));
    m_server->script(updatePath, FakeReply::text("ok"));
    // Twenty orders, two still being processed: 12 is the newest of them, below four accepted ones.
    for (int id = 1; id <= 16; ++id)
        m_orders[id] = QStringLiteral("accepted");
    m_orders[12] = m_orders[7] = QStringLiteral("processing");
    serve();
    writeRaw(DataDirectory::urlsFile(),
             QStringLiteral(R"([{"id":1,"baseUrl":"%1","jwt":"token","expireAt":0}])")
                 .arg(m_server->baseUrl())
                 .toUtf8());

    m_station = std::make_unique<Station>();
    m_engine = std::make_unique<QQmlApplicationEngine>();
    m_window = openMainWindow(*m_engine, *m_station);
    QVERIFY(m_window);

    // At start the newest order being processed is selected and shown, though it is not on top.
    QTRY_VERIFY_WITH_TIMEOUT(list() && list()->property("count").toInt() == 16, waitLimitMs);
    QTRY_COMPARE(controller()->selectedOrderKey(), key(12));
    QTRY_VERIFY(wholeInView(key(12)));
    QVERIFY(list()->property("contentHeight").toReal() > 2 * list()->height());
}

void OrdersListTest::cleanupTestCase() {
    // The last test's action, and the ask that follows it, finish before the station goes: a request
    // left without its answer would keep what waits for it, which the sanitizer runs call a leak.
    QTRY_VERIFY_WITH_TIMEOUT(!anyCardBusy() && !test::anyServerBeingAsked(*m_station), waitLimitMs);
    m_window = nullptr;
    m_engine.reset();
    m_station.reset();
    m_server.reset();
}

QQuickItem *OrdersListTest::item(const QString &name) const {
    return m_window ? findItem(m_window->contentItem(),
                               [&name](QQuickItem *candidate) { return candidate->objectName() == name; })
                    : nullptr;
}

QQuickItem *OrdersListTest::card(const QString &orderKey) const {
    return findItem(list(), [&orderKey](QQuickItem *candidate) {
        return candidate->objectName() == "orderCard" &&
               candidate->property("orderKey").toString() == orderKey;
    });
}

QQuickItem *OrdersListTest::cardAt(qreal viewY) const {
    QQuickItem *view = list();
    QQuickItem *found = nullptr;
    QMetaObject::invokeMethod(view, "itemAt", Q_RETURN_ARG(QQuickItem *, found),
                              Q_ARG(qreal, view->width() / 2),
                              Q_ARG(qreal, view->property("contentY").toReal() + viewY));
    return found;
}

bool OrdersListTest::wholeInView(const QString &orderKey) const {
    QQuickItem *found = card(orderKey);
    if (!found)
        return false;
    const QRectF shown = found->mapRectToItem(list(), QRectF(0, 0, found->width(), found->height()));
    return shown.top() >= -0.5 && shown.bottom() <= list()->height() + 0.5;
}

void OrdersListTest::serve() {
    QList<QByteArray> listed;
    for (auto entry = m_orders.constBegin(); entry != m_orders.constEnd(); ++entry)
        listed.prepend(order(entry.key(), entry.value()));
    m_server->script(ordersPath, FakeReply::json('[' + listed.join(',') + ']'));
}

bool OrdersListTest::anyCardBusy() const {
    return m_window && findItem(m_window->contentItem(), [](QQuickItem *candidate) {
               return candidate->objectName() == QLatin1String("orderCard") &&
                      candidate->property("busy").toBool();
           });
}

void OrdersListTest::waitForPolls(int count) {
    QSignalSpy polls(m_station->poller(), &ServerPoller::pollFinished);
    QTRY_VERIFY_WITH_TIMEOUT(polls.size() >= count, waitLimitMs);
}

void OrdersListTest::scrollTo(const char *where) {
    QVERIFY(QMetaObject::invokeMethod(list(), where));
    QVERIFY(QQuickTest::qWaitForPolish(list()));
}

void OrdersListTest::click(QQuickItem *target) {
    QVERIFY(target);
    if (QQuickItem *area = named(target, "cardArea"))
        target = area;
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(m_window, Qt::LeftButton, {}, centre.toPoint());
}

void OrdersListTest::pollWithoutNewOrderLeavesTheList_data() {
    QTest::addColumn<QByteArray>("scroll");
    QTest::addColumn<int>("changedId");
    QTest::addColumn<QString>("status");
    QTest::newRow("the same orders, list at its top")
        << QByteArray("positionViewAtBeginning") << 0 << QString();
    QTest::newRow("an order in view accepted") << QByteArray("positionViewAtEnd") << 7 << "accepted";
    QTest::newRow("an order already accepted listed on top, list at its top")
        << QByteArray("positionViewAtBeginning") << 30 << "accepted";
    QTest::newRow("an order already accepted listed on top, list at its end")
        << QByteArray("positionViewAtEnd") << 31 << "accepted";
}

// The operator clicks a card; the polls that follow bring no new order still being processed (the
// processing order 12 stays listed): the selection, the scroll position and every card in view
// stay where they were.
void OrdersListTest::pollWithoutNewOrderLeavesTheList() {
    QFETCH(QByteArray, scroll);
    QFETCH(int, changedId);
    QFETCH(QString, status);
    scrollTo(scroll.constData());
    QQuickItem *aimed = cardAt(list()->height() / 2);
    QVERIFY(aimed);
    const QString aimedKey = aimed->property("orderKey").toString();
    QVERIFY(aimedKey != key(12));
    click(aimed);
    QTRY_COMPARE(controller()->selectedOrderKey(), aimedKey);
    const qreal contentY = list()->property("contentY").toReal();
    const QPointF aimedAt = aimed->mapToScene({});

    if (changedId != 0) {
        m_orders[changedId] = status;
        serve();
        QTRY_VERIFY_WITH_TIMEOUT(listed(changedId), waitLimitMs);
    }
    waitForPolls(2);
    QCOMPARE(controller()->selectedOrderKey(), aimedKey);
    QCOMPARE(card(aimedKey), aimed);
    QCOMPARE(aimed->mapToScene({}), aimedAt);
    // The list scrolls only to keep its cards where they were, past a card listed above them.
    if (!scroll.contains("Beginning") || changedId < 30)
        QCOMPARE(list()->property("contentY").toReal(), contentY);
    QVERIFY(!item(QStringLiteral("newOrdersNotice")));
}

void OrdersListTest::newOrderTakesTheIdleOperatorOrWaits_data() {
    QTest::addColumn<QString>("operatorIs");
    QTest::addColumn<bool>("takesSelection");
    QTest::newRow("pointer resting on a card, no input for a while") << "resting" << false;
    QTest::newRow("pointer off the page, no input for a while") << "away" << true;
    QTest::newRow("finger just lifted") << "touching" << false;
    QTest::newRow("keyboard focus on a card") << "typing" << false;
}

// New orders being processed arrive while the list is scrolled to its end. The operator away is
// taken to the newest; one who is there keeps the card just chosen, and the keyboard focus on it,
// and a notice takes him to the new ones.
void OrdersListTest::newOrderTakesTheIdleOperatorOrWaits() {
    QFETCH(QString, operatorIs);
    QFETCH(bool, takesSelection);
    scrollTo("positionViewAtEnd");
    QQuickItem *aimed = cardAt(list()->height() / 2);
    QVERIFY(aimed);
    const QString aimedKey = aimed->property("orderKey").toString();
    const QPoint offThePage(10, m_window->height() / 2); // on the side bar
    const QPoint onTheCard = aimed->mapToScene(QPointF(aimed->width() / 2, 20)).toPoint();
    if (operatorIs == QLatin1String("touching")) {
        QTest::mouseMove(m_window, offThePage);
        QTest::touchEvent(m_window, m_touch).press(0, onTheCard);
        QTest::touchEvent(m_window, m_touch).release(0, onTheCard);
    } else {
        click(aimed);
    }
    QTRY_COMPARE(controller()->selectedOrderKey(), aimedKey);
    if (operatorIs == QLatin1String("resting") || operatorIs == QLatin1String("away")) {
        QTest::mouseMove(m_window, operatorIs == QLatin1String("resting") ? onTheCard : offThePage);
        QTest::qWait(presenceMs + 500);
    } else if (operatorIs == QLatin1String("typing")) {
        QTest::mouseMove(m_window, offThePage);
        aimed->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(m_window, Qt::Key_Shift);
    }
    const QPointF aimedAt = aimed->mapToScene({});

    const int first = m_orders.lastKey() + 1;
    m_orders[first] = m_orders[first + 1] = QStringLiteral("processing");
    serve();
    QTRY_VERIFY_WITH_TIMEOUT(listed(first + 1), waitLimitMs);
    if (takesSelection) {
        QTRY_COMPARE(controller()->selectedOrderKey(), key(first + 1));
        QTRY_VERIFY(wholeInView(key(first + 1)));
        waitForPolls(1);
        QVERIFY(!item(QStringLiteral("newOrdersNotice")));
        return;
    }
    QTRY_VERIFY(item(QStringLiteral("newOrdersNotice")));
    QCOMPARE(item(QStringLiteral("newOrdersNotice"))->property("text").toString(),
             QStringLiteral("2 new orders"));
    QCOMPARE(controller()->selectedOrderKey(), aimedKey);
    QCOMPARE(aimed->mapToScene({}), aimedAt);
    QVERIFY(!wholeInView(key(first + 1)));
    if (operatorIs == QLatin1String("typing"))
        QCOMPARE(m_window->activeFocusItem(), aimed);

    // One more while the notice shows; then the tap.
    m_orders[first + 2] = QStringLiteral("processing");
    serve();
    QTRY_COMPARE_WITH_TIMEOUT(item(QStringLiteral("newOrdersNotice"))->property("text").toString(),
                              QStringLiteral("3 new orders"), waitLimitMs);
    QCOMPARE(aimed->mapToScene({}), aimedAt);
    click(item(QStringLiteral("newOrdersNotice")));
    QTRY_COMPARE(controller()->selectedOrderKey(), key(first + 2));
    QTRY_VERIFY(wholeInView(key(first + 2)));
    QVERIFY(!item(QStringLiteral("newOrdersNotice")));
}

// The operator presses Accept on a card at the top of the list; a poll lists a new order above it
// before the release. The card stays under the finger and the Accept goes to the pressed order.
void OrdersListTest::pressAndReleaseActOnOneOrder() {
    const int aimedId = m_orders.lastKey() + 1;
    m_orders[aimedId] = QStringLiteral("processing");
    serve();
    QTRY_VERIFY_WITH_TIMEOUT(listed(aimedId), waitLimitMs);
    scrollTo("positionViewAtBeginning");
    QQuickItem *aimed = card(key(aimedId));
    QVERIFY(aimed);
    QQuickItem *button = named(aimed, "actionButton");
    QVERIFY(button);
    const QPoint at = button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint();
    const qsizetype updates = m_server->requestsTo(updatePath).size();

    QTest::mousePress(m_window, Qt::LeftButton, {}, at);
    m_orders[aimedId + 1] = QStringLiteral("processing");
    serve();
    QTRY_VERIFY_WITH_TIMEOUT(listed(aimedId + 1), waitLimitMs);
    QCOMPARE(button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint(), at);
    QTest::mouseRelease(m_window, Qt::LeftButton, {}, at);

    QTRY_COMPARE_WITH_TIMEOUT(m_server->requestsTo(updatePath).size(), updates + 1, waitLimitMs);
    const Json sent = Json::parse(m_server->requestsTo(updatePath).last().body.toStdString());
    QCOMPARE(jsonString(sent["id"]), QString::number(aimedId));
    QCOMPARE(jsonString(sent["status"]), QStringLiteral("accepted"));
    QTRY_VERIFY(item(QStringLiteral("newOrdersNotice")));
}

// The server refuses an Accept: the card's button says so and why, through the polls that follow,
// and pressing it again tries again.
void OrdersListTest::failedAcceptIsToldOnItsCard() {
    const int aimedId = m_orders.lastKey() + 1;
    m_orders[aimedId] = QStringLiteral("processing");
    serve();
    QTRY_VERIFY_WITH_TIMEOUT(listed(aimedId), waitLimitMs);
    scrollTo("positionViewAtBeginning");
    QQuickItem *aimed = card(key(aimedId));
    QVERIFY(aimed);
    QQuickItem *button = named(aimed, "actionButton");
    QQuickItem *label = named(aimed, "actionLabel");
    QVERIFY(button && label);
    const QString refused = QStringLiteral("Accept failed: the server refused (401). Try again");

    m_server->script(updatePath, FakeReply::text("denied", 401));
    click(button);
    QTRY_COMPARE_WITH_TIMEOUT(label->property("text").toString(), refused, waitLimitMs);
    QVERIFY(label->isVisible());
    waitForPolls(2);
    QCOMPARE(label->property("text").toString(), refused);

    m_server->script(updatePath, FakeReply::text(R"({"success":true})"));
    const qsizetype updates = m_server->requestsTo(updatePath).size();
    click(button);
    QTRY_COMPARE_WITH_TIMEOUT(m_server->requestsTo(updatePath).size(), updates + 1, waitLimitMs);
    QTRY_COMPARE(label->property("text").toString(), QStringLiteral("Accept"));
}

// The pointer rests on a card's button while a poll changes that card's order: a click in the
// moment after acts on nothing and flashes the card; the next one acts.
void OrdersListTest::clickJustAfterAChangeOnlyFlashes() {
    const int aimedId = m_orders.lastKey() + 1;
    m_orders[aimedId] = QStringLiteral("accepted");
    serve();
    QTRY_VERIFY_WITH_TIMEOUT(listed(aimedId), waitLimitMs);
    scrollTo("positionViewAtBeginning");
    QQuickItem *aimed = card(key(aimedId));
    QVERIFY(aimed);
    QQuickItem *button = named(aimed, "actionButton");
    QQuickItem *flash = named(aimed, "clickGuardFlash");
    QVERIFY(button && flash);
    const QPoint at = button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint();
    QTest::mouseMove(m_window, at);
    QTRY_VERIFY(!aimed->property("justChanged").toBool());
    const qsizetype updates = m_server->requestsTo(updatePath).size();

    m_orders[aimedId] = QStringLiteral("processing");
    serve();
    QTRY_VERIFY_WITH_TIMEOUT(aimed->property("justChanged").toBool(), waitLimitMs);
    QTest::mouseClick(m_window, Qt::LeftButton, {}, at);
    QVERIFY(flash->opacity() > 0);
    QTRY_VERIFY(!aimed->property("justChanged").toBool());
    QCOMPARE(m_server->requestsTo(updatePath).size(), updates);

    QTest::mouseClick(m_window, Qt::LeftButton, {}, at);
    QTRY_COMPARE_WITH_TIMEOUT(m_server->requestsTo(updatePath).size(), updates + 1, waitLimitMs);
    const Json sent = Json::parse(m_server->requestsTo(updatePath).last().body.toStdString());
    QCOMPARE(jsonString(sent["id"]), QString::number(aimedId));
}

QTEST_MAIN(OrdersListTest)
#include "tst_orders_list.moc"
