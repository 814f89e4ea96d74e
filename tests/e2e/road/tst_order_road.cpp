#include <functional>
#include <memory>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cups/cups.h>

#include "config/data_directory.h"
#include "config/station_config.h"
#include "controllers/home_controller.h"
#include "controllers/order_controller.h"
#include "data/network_access.h"
#include "flow/order_flow.h"
#include "intake/order_service.h"
#include "intake/server_poller.h"
#include "platform/window_control.h"
#include "quick_items.h"
#include "quick_test_setup.h"
#include "run_task.h"
#include "scratch_data_dir.h"
#include "services/dialog_service.h"
#include "simulator_process.h"
#include "station.h"
#include "station_window.h"
#include "storage/url_service.h"
#include "test_network.h"

Q_IMPORT_QML_PLUGIN(TarvoPlugin)

using namespace tarvo;
using namespace tarvo::test;

namespace {

const char *const receiptsQueue = "tarvo-receipts";
// Long enough for the first run, the print and both updates; short enough to wait for.
constexpr int tokenLifetimeSeconds = 20;
constexpr int waitLimitMs = 30000;

// Four earlier orders of which only one is still being processed; no new ones during the test.
const QStringList simulatorOrders{"--initial-orders", "4", "--seed", "24", "--interval", "3600"};

struct Job {
    QString title;
    ipp_jstate_t state = IPP_JSTATE_PENDING;
};

// Lists the queue's jobs of all users, finished ones included, so that counts taken at different
// times can be compared. Titles are copied before CUPS frees its array. If CUPS gives no jobs the
// list is empty.
QList<Job> receiptJobs() {
    cups_job_t *jobs = nullptr;
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, receiptsQueue, 0, CUPS_WHICHJOBS_ALL);
    QList<Job> result;
    for (int i = 0; i < count; ++i)
        result.append({QString::fromUtf8(jobs[i].title), jobs[i].state});
    cupsFreeJobs(count, jobs);
    return result;
}

// Job states are ordered numbers: pending, held and processing lie below stopped, while canceled,
// aborted and completed lie above it. Idle therefore means that nothing is waiting or printing,
// not that all went well. An empty queue is idle too, so a test that expects a print must first
// wait for another sign of it.
bool spoolerIdle() {
    const QList<Job> jobs = receiptJobs();
    return std::all_of(jobs.begin(), jobs.end(),
                       [](const Job &job) { return job.state >= IPP_JSTATE_STOPPED; });
}

bool isRegistered(const QString &orderId) {
    return test::journaledOrders().contains(orderId);
}

// The "-" makes pdftotext write to standard output. If the tool can't be started or takes over ten
// seconds the text is empty, and the caller's search for a name in it fails.
QString pdfText(const QString &path) {
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    if (!pdftotext.waitForFinished(10000))
        return {};
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}

// The first visible item under `root`, depth first, that `matches`.
// A popup fades in: clicks land once it is fully shown.
bool fullyShown(QQuickItem *item) {
    // An item's opacity() is its own value only, though a fading parent dims it as well. A button
    // at 1.0 inside a popup at 0.4 is not fully shown, so every ancestor is checked.
    for (QQuickItem *up = item; up; up = up->parentItem()) {
        if (up->opacity() < 1.0)
            return false;
    }
    return true;
}

} // namespace

// The road of one order through the whole station: first run, a new order alerted and printed,
// accepted and completed on the order server, a server that restarts and forgets the station's
// token, and a restart of the station that prints nothing again.
class OrderRoadTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void firstRunRegistersTheServer();
    void newOrderIsSelectedAlertedAndPrintedOnce();
    void acceptAndCompleteReachTheServer();
    void restartedServerCostsNothing();
    void restartPrintsNothingTwice();
    void ordersRoadStartsWithTheStation();

private:
    void startStation();
    void stopStation();
    [[nodiscard]] QQuickItem *item(const QString &name) const;
    [[nodiscard]] QQuickItem *card(const QString &orderId) const;
    [[nodiscard]] QString actionLabel(const QString &orderId) const;
    [[nodiscard]] QString statusOnServer(const QString &orderId) const;
    void click(QQuickItem *target);

    QString m_cupsDir;
    QTemporaryDir m_configDir;
    // Replaced twice during the run by a new process on the same port, which stands for a server
    // that restarts and forgets.
    std::unique_ptr<SimulatorProcess> m_simulator;
    std::unique_ptr<Station> m_station;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    // Not owned here: it is set by startStation and cleared before the engine is destroyed.
    QQuickWindow *m_window = nullptr;
    // The one order being processed, copied as it was first listed. Its status is not updated
    // here; the later tests use its id and its delivery or collection choice.
    OrderModel m_order;
    qsizetype m_jobsBefore = 0; ///< the scheduler's jobs from before this run
};

void OrderRoadTest::initTestCase() {
    // The user's own choice of default printer would override the scheduler's.
    qunsetenv("LPDEST");
    qunsetenv("PRINTER");
    m_cupsDir = qEnvironmentVariable("TARVO_CUPSD_DIR");
    // The first variable gives the folder where the printed PDF is looked for; the second tells
    // the CUPS library which scheduler to use, without which the jobs would go to the machine's
    // own.
    QVERIFY2(!m_cupsDir.isEmpty() && !qEnvironmentVariable("CUPS_SERVER").isEmpty(), "run through ctest");
    prepareQuickTests();
    resetDataDirectory();
    // Nothing may be left printing before the jobs are counted, or the later waits for an idle
    // spooler would also wait for an earlier run's job.
    QVERIFY(spoolerIdle());
    m_jobsBefore = receiptJobs().size();

    m_simulator = std::make_unique<SimulatorProcess>(
        TARVO_ORDER_SERVER_SIM,
        simulatorOrders + QStringList{"--token-lifetime", QString::number(tokenLifetimeSeconds)});

    // The installation settings, read the way the station's start reads them.
    const StationConfig config =
        installStationSettings(m_configDir.filePath(QStringLiteral("tarvo.ini")),
                               QStringLiteral("[orders]\npollIntervalMs=500\n[printing]\nbackend=cups\n"));
    // Shows that the settings file is in force before the station starts; the tests that wait for
    // several polls would be slow at a long interval.
    QCOMPARE(config.pollInterval, std::chrono::milliseconds(500));

    startStation();
}

void OrderRoadTest::cleanupTestCase() {
    stopStation();
    m_simulator.reset();
}

// A failed QVERIFY in here leaves only this function, so a caller that goes on to use the window
// must ask whether the test has failed.
void OrderRoadTest::startStation() {
    m_station = std::make_unique<Station>();
    m_engine = std::make_unique<QQmlApplicationEngine>();
    m_window = openMainWindow(*m_engine, *m_station);
    QVERIFY(m_window);
}

// The pointer is cleared first, so that item() and card() find nothing from then on. The engine
// goes before the station it was opened with, so no QML outlives the objects it shows. Calling
// this twice does no harm.
void OrderRoadTest::stopStation() {
    m_window = nullptr;
    m_engine.reset();
    m_station.reset();
}

QQuickItem *OrderRoadTest::item(const QString &name) const {
    return m_window ? findItem(m_window->contentItem(), named(name)) : nullptr;
}

// A card is known by having an actionLabel property at all, together with the order's id. The
// tests look it up again at each use instead of keeping the pointer while polls change the list.
QQuickItem *OrderRoadTest::card(const QString &orderId) const {
    if (!m_window)
        return nullptr;
    return findItem(m_window->contentItem(), [&orderId](QQuickItem *candidate) {
        return candidate->property("actionLabel").isValid() &&
               candidate->property("orderId").toString() == orderId;
    });
}

// Empty while there is no card, so a retrying comparison can wait for the card to appear without
// touching a null item.
QString OrderRoadTest::actionLabel(const QString &orderId) const {
    QQuickItem *found = card(orderId);
    return found ? found->property("actionLabel").toString() : QString();
}

// What the order server itself now says, asked with the station's own stored login.
QString OrderRoadTest::statusOnServer(const QString &orderId) const {
    // Asks the server directly, past the poller and its list, so a status that only the screen
    // shows can't pass. When the fetch fails the reason is returned in place of a status, and the
    // failed comparison prints it.
    const SourcePoll polled = runTask(OrderService().fetchOrders(UrlService().sources().first()));
    if (polled.outcome != SourcePoll::Outcome::Listed)
        return polled.reason;
    for (const OrderModel &order : polled.orders) {
        if (order.order_id == orderId)
            return order.order_status.value_or(QString());
    }
    return {};
}

void OrderRoadTest::click(QQuickItem *target) {
    QVERIFY(target);
    QTRY_VERIFY(fullyShown(target));
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    // A click outside the window would reach nothing and show up only later as a timeout, so the
    // target's centre is checked first.
    QVERIFY(m_window->contentItem()->contains(centre));
    QTest::mouseClick(m_window, Qt::LeftButton, {}, centre.toPoint());
}

void OrderRoadTest::firstRunRegistersTheServer() {
    QVERIFY(!QFile::exists(DataDirectory::urlsFile()));
    QTRY_VERIFY(item(QStringLiteral("addUrl")));
    QQuickItem *form = item(QStringLiteral("addUrl"));
    QQuickItem *field = findItem(form, named(QStringLiteral("urlField")));
    click(field);
    QTRY_VERIFY(field->hasActiveFocus());
    // Selects whatever the field already holds, so that the typed address replaces it instead of
    // being added to it.
    QTest::keySequence(m_window, QKeySequence::SelectAll);
    for (const QChar character : m_simulator->baseUrl())
        QTest::keyClick(m_window, character.toLatin1());
    QCOMPARE(field->property("text").toString(), m_simulator->baseUrl());

    click(findItem(form, named(QStringLiteral("saveButton"))));

    // The list appears only after the login has gone through, hence the long limit. The addresses
    // file, absent at the start of this test, must then exist.
    QTRY_VERIFY_WITH_TIMEOUT(item(QStringLiteral("orderList")), waitLimitMs);
    QTRY_VERIFY(!item(QStringLiteral("addUrl")));
    QVERIFY(QFile::exists(DataDirectory::urlsFile()));
}

void OrderRoadTest::newOrderIsSelectedAlertedAndPrintedOnce() {
    OrderController *orders = m_station->orderController();
    QTRY_VERIFY_WITH_TIMEOUT(orders->orders()->orders().size() == 4, waitLimitMs);
    QList<OrderModel> processing;
    for (const OrderModel &order : orders->orders()->orders()) {
        if (order.order_status == QStringLiteral("processing"))
            processing.append(order);
    }
    QCOMPARE(processing.size(), 1);
    m_order = processing.first();
    const QString id = *m_order.order_id;

    QTRY_COMPARE(orders->selectedOrderId(), id);
    QVERIFY(m_station->orderFlow()->isAlerting());
    QTRY_VERIFY_WITH_TIMEOUT(isRegistered(id), waitLimitMs);
    QTRY_VERIFY_WITH_TIMEOUT(spoolerIdle(), waitLimitMs);
    // Later polls still list the order as processing: none of them prints it again.
    QSignalSpy polls(m_station->poller(), &ServerPoller::pollFinished);
    QTRY_VERIFY_WITH_TIMEOUT(polls.size() >= 2, waitLimitMs);
    QVERIFY(spoolerIdle());

    const QList<Job> jobs = receiptJobs().mid(m_jobsBefore);
    QCOMPARE(jobs.size(), 1);
    QCOMPARE(jobs.first().title, QStringLiteral("Document"));
    QCOMPARE(jobs.first().state, IPP_JSTATE_COMPLETED);
    const QString receipt = pdfText(m_cupsDir + QStringLiteral("/out/tarvo-receipts.pdf"));
    QVERIFY2(receipt.contains(*m_order.customer_name), qPrintable(receipt));
}

void OrderRoadTest::acceptAndCompleteReachTheServer() {
    const QString id = *m_order.order_id;
    QCOMPARE(actionLabel(id), QStringLiteral("Accept"));

    click(findItem(card(id), named(QStringLiteral("actionButton"))));
    QTRY_COMPARE_WITH_TIMEOUT(actionLabel(id), QStringLiteral("Progress"), waitLimitMs);
    QCOMPARE(statusOnServer(id), QStringLiteral("accepted"));
    QVERIFY(!m_station->orderFlow()->isAlerting());

    // A click in the moment after the card changed is taken for one aimed at what was there.
    QTRY_VERIFY(!card(id)->property("justChanged").toBool());
    click(findItem(card(id), named(QStringLiteral("actionButton"))));
    QTRY_VERIFY(item(QStringLiteral("readyButton")));
    QQuickItem *ready = item(QStringLiteral("readyButton"));
    QCOMPARE(ready->property("text").toString(), m_order.delivery_collection == QStringLiteral("Delivery")
                                                     ? QStringLiteral("Ready for delivery")
                                                     : QStringLiteral("Ready for collection"));
    click(ready);

    QTRY_COMPARE_WITH_TIMEOUT(actionLabel(id), QStringLiteral("Completed"), waitLimitMs);
    QCOMPARE(statusOnServer(id), QStringLiteral("completed"));
    QTRY_VERIFY(!item(QStringLiteral("timeDialog")));
    QVERIFY(!m_station->orderFlow()->isAlerting());
}

// The server restarts on its port and forgets every token it gave; a new order comes in at once. The
// station logs in again by itself: the new order is listed and printed, and nobody is asked.
void OrderRoadTest::restartedServerCostsNothing() {
    // Created before the server goes down, so that a request made at any moment of the outage or
    // the new login is counted.
    QSignalSpy refreshRequested(m_station->dialogs(), &DialogService::refreshRequested);
    const QString tokenBefore = UrlService().sources().first().jwt;
    const qsizetype jobsBefore = receiptJobs().size();
    const QString port = QString::number(QUrl(m_simulator->baseUrl()).port());
    // The old process must end before the new one starts, as both use the same port. Assigning
    // straight away would start the new one first, since make_unique runs before the old object is
    // destroyed. The port has to stay the same because the station's stored address contains it.
    m_simulator.reset();
    m_simulator = std::make_unique<SimulatorProcess>(
        TARVO_ORDER_SERVER_SIM,
        QStringList{"--initial-orders", "4", "--seed", "24", "--interval", "2", "--port", port});

    // Order 1005 is the one that comes in after the restart. Its card shows that polling works
    // again, its entry in the register that it was handled, and the idle spooler that its job is
    // done.
    QTRY_VERIFY_WITH_TIMEOUT(card(QStringLiteral("1005")), waitLimitMs);
    QTRY_VERIFY_WITH_TIMEOUT(isRegistered(QStringLiteral("1005")), waitLimitMs);
    QTRY_VERIFY_WITH_TIMEOUT(spoolerIdle(), waitLimitMs);
    QCOMPARE(receiptJobs().size(), jobsBefore + 1);
    // A changed token proves that the station really logged in again; the checks below prove that
    // it did so without asking the operator.
    QVERIFY(UrlService().sources().first().jwt != tokenBefore);
    QCOMPARE(m_station->poller()->servers().first()->state(), OrderServer::State::Listing);
    QVERIFY(refreshRequested.isEmpty());
    QVERIFY(!item(QStringLiteral("refreshButton")));
}

void OrderRoadTest::restartPrintsNothingTwice() {
    const QStringList printedBefore = test::journaledOrders();
    const qsizetype jobsBefore = receiptJobs().size();
    stopStation();

    // The server forgets what happened to the order: it offers it as processing again.
    const QString port = QString::number(QUrl(m_simulator->baseUrl()).port());
    m_simulator.reset();
    m_simulator = std::make_unique<SimulatorProcess>(TARVO_ORDER_SERVER_SIM,
                                                     simulatorOrders + QStringList{"--port", port});
    startStation();
    if (QTest::currentTestFailed())
        return;

    QTRY_VERIFY_WITH_TIMEOUT(item(QStringLiteral("orderList")), waitLimitMs);
    const QString id = *m_order.order_id;
    QTRY_COMPARE_WITH_TIMEOUT(actionLabel(id), QStringLiteral("Accept"), waitLimitMs);
    QSignalSpy polls(m_station->poller(), &ServerPoller::pollFinished);
    QTRY_VERIFY_WITH_TIMEOUT(polls.size() >= 2, waitLimitMs);

    QVERIFY(spoolerIdle());
    QCOMPARE(receiptJobs().size(), jobsBefore);
    QCOMPARE(test::journaledOrders(), printedBefore);
}

// The road starts once the start gate found a server, before any page of orders exists: a station
// showing another page still polls, alerts and prints.
void OrderRoadTest::ordersRoadStartsWithTheStation() {
    stopStation();
    m_station = std::make_unique<Station>();
    HomeController *gate = m_station->homeController();
    QTRY_VERIFY_WITH_TIMEOUT(!gate->isLoading(), waitLimitMs);
    QVERIFY(gate->hasRemoteSource());
    QVERIFY(m_station->poller());
    QSignalSpy polls(m_station->poller(), &ServerPoller::pollFinished);
    QTRY_VERIFY_WITH_TIMEOUT(!polls.isEmpty(), waitLimitMs);
    QVERIFY(!m_station->poller()->listedOrders().isEmpty());
    QVERIFY(!m_station->existingOrderController());
    stopStation();
}

QTEST_MAIN(OrderRoadTest)
#include "tst_order_road.moc"
