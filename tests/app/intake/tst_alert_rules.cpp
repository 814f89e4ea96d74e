/*
 * Feeds order listings from a fake server through the poller, the order flow and the orders page's
 * controller, and checks when the alert sounds, with which clip and volume, and what the cards
 * say. start() builds that chain from a settings text; list() and accept() then move it on by one
 * poll at a time. Waiting times come from m_now, which a test moves by hand, so no test sits
 * through real minutes. The server address has to be saved before the poller runs, and the chain
 * is taken down from the controller backwards.
 */
#include <chrono>
#include <optional>

#include <QTemporaryDir>
#include <QtTest>

#include "alert/audio_service.h"
#include "config/alert_sounds.h"
#include "config/station_config.h"
#include "controllers/alert_settings_controller.h"
#include "controllers/order_controller.h"
#include "fake_alert_player.h"
#include "fake_order_server.h"
#include "flow/order_flow.h"
#include "intake/server_poller.h"
#include "models/order_key.h"
#include "printing/folder_print_backend.h"
#include "printing/print_ledger.h"
#include "reporting/failure_reporter.h"
#include "run_task.h"
#include "scratch_data_dir.h"
#include "services/dialog_service.h"
#include "single_printer.h"
#include "station.h"
#include "storage/local_data_service.h"
#include "test_network.h"

using namespace tarvo;
using namespace std::chrono_literals;
using test::FakeAlertPlayer;
using test::FakeOrderServer;
using test::FakeReply;

namespace {

// The fake server's replies are scripted per path: this one answers the polls, the next one takes
// the accept.
const QByteArray ordersPath = "/app/v1/orders.php/post";
const QByteArray updatePath = "/app/v1/update.php";

// Both placeholders are filled by one arg() call, so a percent sign in the id would not be taken
// for the second one. The time asked for, 19:30:00, is looked for again in the body of an
// automatic accept.
QByteArray order(const char *id, const char *status) {
    return QStringLiteral("{\"order_id\":\"%1\",\"customer_name\":\"Ann\",\"customer_tel\":\"0700\","
                          "\"items\":\"2x Burger - 5.50\",\"order_status\":\"%2\",\"delivery_collection\":"
                          "\"Delivery\",\"order_total\":\"12.50\",\"payment_method\":\"card\","
                          "\"discount_value\":\"0\",\"order_time\":\"2024-03-01 18:00:00\","
                          "\"order_for_time\":\"2024-03-01 19:30:00\",\"delAdd\":\"1 Road\"}")
        .arg(QLatin1String(id), QLatin1String(status))
        .toUtf8();
}

// "a:p b:a" lists order a processing and order b accepted.
QByteArray listing(const QString &orders) {
    // "a:p b:a" splits into two entries and gives an array of two orders; an empty text gives
    // "[]". An entry needs its colon, and any letter but p after it counts as accepted.
    QList<QByteArray> listed;
    for (const QString &entry : orders.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList parts = entry.split(QLatin1Char(':'));
        listed.append(order(parts.at(0).toLatin1().constData(),
                            parts.at(1) == QLatin1String("p") ? "processing" : "accepted"));
    }
    return '[' + listed.join(',') + ']';
}

} // namespace

// The alert's rules as the station runs them: a server's orders through the poller, the settings
// text of the installation, the orders page's controller, and a fake player that records each sound
// it was asked for. The clock that waits are measured by is the test's.
class TestAlertRules : public QObject {
    Q_OBJECT

private:
    // The controller is given the addresses of the poller, the flow and the dialogs, and the flow
    // that of the poller; cleanup() follows from this.
    std::unique_ptr<FakeOrderServer> m_server;
    std::unique_ptr<QTemporaryDir> m_receipts;
    std::unique_ptr<DialogService> m_dialogs;
    std::unique_ptr<ServerPoller> m_poller;
    std::unique_ptr<OrderFlow> m_incoming;
    std::unique_ptr<OrderController> m_controller;
    // Handed on to the AudioService and not deleted by the test, which keeps the address to see
    // what was played. start() puts a new player here.
    FakeAlertPlayer *m_player = nullptr;
    // The settings as start() read them. Changes saved later on the alert panel do not reach this
    // copy.
    StationConfig m_config;
    // The order flow's clock. It stands still until a test adds to it, so a limit can be met to
    // the millisecond.
    std::chrono::milliseconds m_now{1000000};

    void start(const QString &settings, const QString &receiptFolder = QString()) {
        // An empty text gives the default settings.
        m_config = StationConfig::fromIniText(settings);
        m_player = new FakeAlertPlayer;
        // Receipts go to the temporary folder unless a test names another path, such as one that
        // cannot be written to.
        const PrinterService printer = test::printingOn(std::make_shared<FolderPrintBackend>(
            receiptFolder.isEmpty() ? m_receipts->path() : receiptFolder));
        // With an hour between its own polls, the poller does nothing by itself during a test;
        // list() or an accept sets one off.
        m_poller = std::make_unique<ServerPoller>(UrlService(), OrderService(), AuthService(), 1h);
        OrderFlow::Options options = OrderFlow::optionsOf(m_config);
        // Reads m_now at each call, so a later change of the clock is seen by the flow already
        // running.
        options.clock = [this] {
            return m_now;
        };
        m_incoming = std::make_unique<OrderFlow>(
            m_poller.get(), printer, new AudioService(m_player, Station::alertSounds(m_config)), options);
        m_controller = std::make_unique<OrderController>(
            OrderController::Services{m_poller.get(), m_incoming.get(), OrderService(), printer,
                                      m_dialogs.get(), 60000ms, m_config.autoAcceptSpan});
    }

    void list(const QString &orders) {
        // The reply has to be scripted before the poll asks for it. The poll has finished when
        // this helper returns, so callers can check the alert straight away.
        m_server->script(ordersPath, FakeReply::json(listing(orders)));
        test::runTask(m_poller->poll());
    }

    // The operator's Accept; the server then lists `after`.
    void accept(const QString &id, const QString &after) {
        m_server->script(updatePath, FakeReply::text(R"({"success":true})"));
        m_server->script(ordersPath, FakeReply::json(listing(after)));
        // An accept sets off a poll of its own. The count is taken beforehand, so that the polls a
        // test already made are not mistaken for it.
        const qsizetype polls = m_server->requestsTo(ordersPath).size();
        m_controller->updateOrder(key(id), QStringLiteral("accept"));
        QTRY_COMPARE(m_server->requestsTo(ordersPath).size(), polls + 1);
    }

    // The base URL is the same one that init() saves as the order source, so this key equals the
    // one the controller uses.
    QString key(const QString &id) const { return OrderKey{m_server->baseUrl(), id}.text(); }

    QString card(const QString &id, OrderListModel::Role role) const {
        const OrderListModel *orders = m_controller->orders();
        for (int row = 0; row < orders->rowCount(); ++row) {
            const QModelIndex index = orders->index(row);
            if (orders->data(index, OrderListModel::OrderIdRole).toString() == id)
                return orders->data(index, role).toString();
        }
        // Differs from an empty note on purpose: a check for "no note" fails when the card is
        // missing.
        return QStringLiteral("(not listed)");
    }

    // The sound as the settings given to start() ask for it, meant to be repeated, as "once" stays
    // unset.
    AlertSound chosen() const {
        return {QUrl::fromLocalFile(AlertSounds::fileOf(m_config.alertSound)), m_config.alertVolume};
    }

private slots:
    // Once for the whole run, before a fake server exists.
    void initTestCase() { test::TestNetwork::install(); }

    void init() {
        test::resetDataDirectory();
        FailureReporter::instance().forgetAll();
        m_now = 1000000ms;
        m_server = std::make_unique<FakeOrderServer>();
        m_receipts = std::make_unique<QTemporaryDir>();
        m_dialogs = std::make_unique<DialogService>(nullptr);
        // The source is stored, and the poller's own UrlService reads it back later, so this comes
        // after the server has its address and before start().
        UrlService().save({RemoteSource{1, m_server->baseUrl(), "token", 1}});
    }

    void cleanup() {
        // In reverse order of building, because each object was given the addresses of those built
        // before it. The dialogs and the folder stay until the next init() replaces them, when
        // nothing uses them any more.
        m_controller.reset();
        m_incoming.reset();
        m_poller.reset();
        m_server.reset();
    }

    // The alert follows the orders waiting, not the last action: it rings while any waits, and
    // for an order that came after it stopped.
    void ringsWhileAnOrderWaits_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("accepted"); // empty: the operator does nothing
        QTest::addColumn<QString>("then");
        QTest::addColumn<bool>("ringing");
        QTest::newRow("start with none") << "a:a"
                                         << ""
                                         << "a:a" << false;
        // Orders already waiting at the first poll ring just like new ones; the accepted b does
        // not matter.
        QTest::newRow("start with waiting orders") << "a:p b:a"
                                                   << ""
                                                   << "a:p b:a" << true;
        QTest::newRow("accept one of two") << "a:p b:p"
                                           << "a"
                                           << "a:a b:p" << true;
        QTest::newRow("accept the last") << "a:p b:a"
                                         << "a"
                                         << "a:a b:a" << false;
        // The accept of a stops the alert, and c, in the same listing that shows a accepted, has
        // to make it ring.
        QTest::newRow("a third arrives after the last") << "a:p"
                                                        << "a"
                                                        << "a:a c:p" << true;
        // Nobody at this station accepts the order; the listing alone ends the alert.
        QTest::newRow("the server changes the status") << "a:p"
                                                       << ""
                                                       << "a:a" << false;
    }

    void ringsWhileAnOrderWaits() {
        QFETCH(QString, first);
        QFETCH(QString, accepted);
        QFETCH(QString, then);
        QFETCH(bool, ringing);
        start(QString());
        list(first);
        if (accepted.isEmpty())
            list(then);
        else
            accept(accepted, then);
        // The player, the flow and the controller each answer for themselves, and the three have
        // to agree.
        QCOMPARE(m_player->isPlaying(), ringing);
        QCOMPARE(m_incoming->isAlerting(), ringing);
        QCOMPARE(m_controller->alertRinging(), ringing);
        // Compared only while ringing, since with nothing waiting from the start no sound was ever
        // asked for.
        if (ringing)
            QCOMPARE(m_player->last(), chosen());
    }

    // An order that waits longer than the set time rings the urgent sound at full volume, asks
    // for the window once, and its card says how long it waited.
    void escalatesAfterTheSetTime_data() {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<int>("waitedMinutes");
        QTest::addColumn<bool>("urgent");
        // Exactly three minutes is enough: the limit counts as reached, not as something to be
        // passed.
        QTest::newRow("default 3 min, reached") << "" << 3 << true;
        QTest::newRow("default 3 min, not reached") << "" << 2 << false;
        // The volume of 40 differs from the urgent sound's 100, so a wrong switch would show in
        // the volume as well.
        QTest::newRow("set to 10 min") << "[alert]\nescalateAfterMinutes = 10\nvolume = 40\n" << 9 << false;
        // 0 turns the escalation off, so even ten hours bring no urgent sound.
        QTest::newRow("turned off") << "[alert]\nescalateAfterMinutes = 0\n" << 600 << false;
    }

    void escalatesAfterTheSetTime() {
        QFETCH(QString, settings);
        QFETCH(int, waitedMinutes);
        QFETCH(bool, urgent);
        start(settings);
        QSignalSpy escalated(m_incoming.get(), &OrderFlow::escalated);
        // The wait of a starts with this poll, at 1000000 ms. Three minutes later the clock reads
        // 1180000 ms.
        list(QStringLiteral("a:p"));
        QCOMPARE(m_player->last(), chosen());

        m_now += std::chrono::minutes(waitedMinutes);
        list(QStringLiteral("a:p b:p")); // the next poll; b has only just come
        // The same listing at the same time: the escalation stays in force but must not be
        // announced again, so the signal count remains 1.
        list(QStringLiteral("a:p b:p"));
        QVERIFY(m_player->isPlaying());
        const AlertSound urgentSound{QUrl::fromLocalFile(AlertSounds::urgentFile()), 100};
        QCOMPARE(m_player->last(), urgent ? urgentSound : chosen());
        QCOMPARE(escalated.size(), urgent ? 1 : 0);
        QCOMPARE(card(QStringLiteral("a"), OrderListModel::WaitNoteRole),
                 urgent ? QStringLiteral("Waiting %1 min").arg(waitedMinutes) : QString());
        // First seen after the clock was moved, so b has waited 0 minutes even while a is urgent.
        QCOMPARE(card(QStringLiteral("b"), OrderListModel::WaitNoteRole), QString());

        // Accepted, the late order takes the urgency with it; the new one rings as usual.
        accept(QStringLiteral("a"), QStringLiteral("a:a b:p"));
        // The urgency belongs to the order and not to the alert: b still waits, but has not waited
        // long enough.
        QCOMPARE(m_player->last(), chosen());
        QCOMPARE(card(QStringLiteral("a"), OrderListModel::WaitNoteRole), QString());
    }

    // "Silence 2 minutes" quiets the orders waiting when pressed; a new order rings at once, and
    // the quieted ones ring again once the two minutes are over.
    void silenceHoldsOnlyTheOrdersWaitingThen_data() {
        QTest::addColumn<int>("afterSeconds");
        QTest::addColumn<QString>("then");
        QTest::addColumn<bool>("ringing");
        QTest::newRow("same orders, within") << 100 << "a:p" << false;
        QTest::newRow("one accepted elsewhere, within") << 100 << "a:a" << false;
        // The clock has not moved, so the silence still runs for a; b alone sets the alert off.
        QTest::newRow("a new order, at once") << 0 << "a:p b:p" << true;
        // At exactly 120 seconds the silence is over.
        QTest::newRow("same orders, after") << 120 << "a:p" << true;
    }

    void silenceHoldsOnlyTheOrdersWaitingThen() {
        QFETCH(int, afterSeconds);
        QFETCH(QString, then);
        QFETCH(bool, ringing);
        // Escalation is off, so nothing but the silence decides whether it rings.
        start(QStringLiteral("[alert]\nescalateAfterMinutes = 0\n"));
        list(QStringLiteral("a:p"));
        QVERIFY(m_controller->alertRinging());
        m_controller->silenceAlert();
        QVERIFY(!m_player->isPlaying());
        QVERIFY(m_controller->alertSilenced());
        // Taken after the silence. Ringing again then costs exactly one more play(), and an alert
        // that stays quiet costs none.
        const int starts = m_player->starts;

        m_now += std::chrono::seconds(afterSeconds);
        list(then);
        QCOMPARE(m_player->isPlaying(), ringing);
        QCOMPARE(m_player->starts, starts + (ringing ? 1 : 0));
    }

    // "Test sound" plays the chosen sound once at its volume, and not over a ringing alert.
    void testSoundPlaysOnceAtTheVolume_data() {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<bool>("ringing");
        QTest::newRow("bundled bell at 35 %") << "[alert]\nsound = bell\nvolume = 35\n" << false;
        QTest::newRow("a file of the owner's") << "[alert]\nsound = %1/ding.wav\n" << false;
        QTest::newRow("while the alert rings") << "" << true;
    }

    void testSoundPlaysOnceAtTheVolume() {
        QFETCH(QString, settings);
        QFETCH(bool, ringing);
        // The temporary folder's path is known only now, so the data row carries a placeholder for
        // it.
        if (settings.contains(QLatin1String("%1"))) {
            settings = settings.arg(m_receipts->path());
            // The fake player does not open clips, so it is enough that a file exists.
            test::writeRaw(m_receipts->filePath(QStringLiteral("ding.wav")), "RIFF");
        }
        start(settings);
        if (ringing)
            list(QStringLiteral("a:p"));
        const int before = m_player->starts;
        // The panel asks for the flow through a function. It gets no settings path and no dialogs,
        // as nothing is saved here.
        AlertSettingsController panel({m_config, QString(), [this] { return m_incoming.get(); }, nullptr});
        panel.testSound();
        // The refusal leaves the player alone: no further play(), and the result text says why
        // there was no test.
        if (ringing) {
            QCOMPARE(m_player->starts, before);
            QVERIFY(panel.testResult().startsWith(QStringLiteral("Not played")));
            return;
        }
        QCOMPARE(m_player->starts, before + 1);
        // The test differs from the alert in this flag alone; clip and volume are the chosen ones.
        AlertSound once = chosen();
        once.once = true;
        QCOMPARE(m_player->last(), once);
        QCOMPARE(panel.testResult(), QStringLiteral("Playing"));
        // A poll with nothing waiting leaves the test to play on.
        list(QStringLiteral("a:a"));
        // The fake player ignores the flag and plays until stop(), so this shows that the poll did
        // not stop it.
        QVERIFY(m_player->isPlaying());
    }

    // Save on the alert panel reaches the ringing alert at once (the new sound at the new volume, a
    // chosen file that could not be read no longer told, the new wait before it turns urgent), and
    // the settings file holds the choices for the next start.
    void savedAlertSettingsTakeEffectAtOnce_data() {
        QTest::addColumn<QString>("settings");
        QTest::newRow("from the chime") << "[alert]\nescalateAfterMinutes = 0\n";
        QTest::newRow("from a file that cannot be read")
            << "[alert]\nsound = /srv/gone.wav\nescalateAfterMinutes = 0\n";
    }

    void savedAlertSettingsTakeEffectAtOnce() {
        QFETCH(QString, settings);
        const QString ini = m_receipts->filePath(QStringLiteral("tarvo.ini"));
        // The file holds the same text as the running settings, and save() later writes the
        // choices into it.
        test::writeRaw(ini, settings.toUtf8());
        start(settings);
        // Set after start(), which makes the player, and before the first poll, which plays the
        // clip.
        m_player->unusable = {QUrl::fromLocalFile(QStringLiteral("/srv/gone.wav"))};
        list(QStringLiteral("a:p"));
        // An unusable clip is reported on a later turn of the event loop and another sound has to
        // take over, so this waits.
        QTRY_VERIFY(m_player->isPlaying());
        const bool wasUnusable = !m_incoming->alert().soundNote().isEmpty();
        // The note appears in the row with the missing file and not in the one that uses the
        // default chime.
        QCOMPARE(wasUnusable, m_config.alertSound != QLatin1String("chime"));

        AlertSettingsController panel({m_config, ini, [this] { return m_incoming.get(); }, m_dialogs.get()});
        // Choice 1 is the bell, as the expected sound below shows.
        panel.setSoundChoice(1);
        panel.setVolume(40);
        panel.setEscalateAfterMinutes(2);
        panel.save();
        QCOMPARE(panel.saveError(), QString());
        const AlertSound bell{QUrl::fromLocalFile(AlertSounds::bundledFile(QStringLiteral("bell"))), 40};
        // No poll lies between save() and this check, so the change comes from saving itself.
        QCOMPARE(m_player->last(), bell);
        QVERIFY(m_player->isPlaying());
        QCOMPARE(m_incoming->alert().soundNote(), QString());
        // A limit of two minutes now applies, but the clock has not moved since the order came.
        QVERIFY(!m_incoming->isEscalated());
        m_now += 2min;
        // Applies the rules to the clock's present time without a poll. Two minutes meet the new
        // limit exactly; under the old setting of 0 this would never turn urgent.
        m_incoming->review();
        QVERIFY(m_incoming->isEscalated());
        QCOMPARE(m_player->last(), (AlertSound{QUrl::fromLocalFile(AlertSounds::urgentFile()), 100}));

        // Reads the file afresh, as the next start would.
        const StationConfig restarted = StationConfig::fromFile(ini);
        QCOMPARE(restarted.alertSound, QStringLiteral("bell"));
        QCOMPARE(restarted.alertVolume, 40);
        QCOMPARE(restarted.escalateAfter, 2min);
    }

    // An alert that cannot be heard is seen above the cards while an order waits.
    void unheardAlertIsShownWhileOrdersWait() {
        start(QString());
        // The player goes on as usual and merely gives a reason why it is not heard.
        m_player->silence = QStringLiteral("no sound output");
        // With nothing waiting there is no alert to miss, so the notice stays empty in spite of
        // the reason.
        list(QStringLiteral("a:a"));
        QCOMPARE(m_controller->unheardAlertNotice(), QString());
        list(QStringLiteral("a:p b:p"));
        QCOMPARE(m_controller->unheardAlertNotice(),
                 QStringLiteral("No sound (no sound output): 2 orders waiting"));
        // Only a is accepted here; b is accepted in the listing that follows, so none is left
        // waiting.
        accept(QStringLiteral("a"), QStringLiteral("a:a b:a"));
        QCOMPARE(m_controller->unheardAlertNotice(), QString());
    }

    // Hands-free: an order is accepted at its server once its receipt printed whole, and its card
    // says so; an order whose receipt failed is never accepted by the station and rings on.
    void acceptsByItselfOnlyAfterThePrint_data() {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<bool>("printerDown");
        QTest::addColumn<bool>("accepted");
        // "on" keeps the time the customer asked for, a span of 0, while a number is the span in
        // minutes until the order is due.
        QTest::newRow("printed") << "[orders]\nautoAccept = on\n" << false << true;
        QTest::newRow("printed, due in 30 min") << "[orders]\nautoAccept = 30\n" << false << true;
        QTest::newRow("printing failed") << "[orders]\nautoAccept = on\n" << true << false;
        QTest::newRow("off") << "" << false << false;
    }

    void acceptsByItselfOnlyAfterThePrint() {
        QFETCH(QString, settings);
        QFETCH(bool, printerDown);
        QFETCH(bool, accepted);
        const QString blocked = m_receipts->filePath(QStringLiteral("down"));
        // A file under the name of the receipt folder, so that writing the receipt fails.
        if (printerDown)
            test::writeRaw(blocked, "not a folder");
        start(settings, printerDown ? blocked : QString());
        // Scripted in the refusing rows too: an accept sent by mistake would go through and be
        // noticed.
        m_server->script(updatePath, FakeReply::text(R"({"success":true})"));
        // The server lists the order accepted once it was told so.
        connect(m_server.get(), &FakeOrderServer::requestArrived, this,
                [this](const test::ReceivedRequest &request) {
                    // Until the accept arrives the server goes on listing a as waiting, so the
                    // card cannot turn accepted before the request was made.
                    if (request.path == updatePath)
                        m_server->script(ordersPath, FakeReply::json(listing(QStringLiteral("a:a"))));
                });
        list(QStringLiteral("a:p"));
        if (!accepted) {
            // With the setting off, the receipt has to be out first, as an accept could only
            // follow it. With the printer down there is no print to wait for, and the condition
            // holds at once.
            QTRY_VERIFY(printerDown ||
                        PrintLedger().isPrinted(OrderKey{m_server->baseUrl(), QStringLiteral("a")}));
            // That nothing is sent cannot be waited for, so a wrong accept gets 300 ms to show up.
            QTest::qWait(300);
            QVERIFY(m_server->requestsTo(updatePath).isEmpty());
            QVERIFY(m_player->isPlaying());
            QCOMPARE(card(QStringLiteral("a"), OrderListModel::AcceptNoteRole), QString());
            return;
        }
        QTRY_COMPARE(m_server->requestsTo(updatePath).size(), 1);
        const QByteArray body = m_server->requestsTo(updatePath).first().body;
        QVERIFY2(body.contains("\"status\":\"accepted\""), body.constData());
        // The time asked for is sent back when the span is 0; with 30 minutes the body carries
        // another time.
        QCOMPARE(body.contains("19:30:00"), m_config.autoAcceptSpan.count() == 0);
        // The note comes after the request, once the answer is in, so it is waited for separately.
        QTRY_COMPARE(card(QStringLiteral("a"), OrderListModel::AcceptNoteRole),
                     QStringLiteral("Accepted automatically"));
        QVERIFY(!m_player->isPlaying());
        // A new PrintLedger sees what the station's own recorded, since both read the same stored
        // data.
        QVERIFY(PrintLedger().isPrinted(OrderKey{m_server->baseUrl(), QStringLiteral("a")}));
    }
};

QTEST_MAIN(TestAlertRules)
#include "tst_alert_rules.moc"
