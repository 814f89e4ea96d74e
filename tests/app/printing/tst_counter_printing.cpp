#include <memory>

#include <QDir>
#include <QProcess>
#include <QQmlExtensionPlugin>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

#include "config/data_directory.h"
#include "controllers/order_controller.h"
#include "data/api_client.h"
#include "fake_order_server.h"
#include "health_strip_reader.h"
#include "models/order_key.h"
#include "presentation/health_model.h"
#include "presentation/order_list_model.h"
#include "printing/print_journal.h"
#include "reporting/failure_reporter.h"
#include "run_task.h"
#include "scratch_data_dir.h"
#include "services/dialog_service.h"
#include "station.h"
#include "storage/url_service.h"
#include "system/json.h"
#include "test_network.h"

using namespace tarvo;
using namespace tarvo::test;

Q_IMPORT_QML_PLUGIN(TarvoPlugin)

namespace {

constexpr std::chrono::milliseconds pollInterval{250};
constexpr int pollsWatched = 4;

QByteArray order(const QString &id, const QString &placed) {
    Json json = Json::object();
    json["order_id"] = id.toStdString();
    json["customer_name"] = "Ann";
    json["customer_tel"] = "0700";
    json["items"] = "2x Burger - 5.50";
    json["order_status"] = "processing";
    json["delivery_collection"] = "Delivery";
    json["order_total"] = "11.00";
    json["payment_method"] = "card";
    json["discount_value"] = "0";
    json["order_time"] = ("2024-03-01 " + placed + ":00").toStdString();
    json["order_for_time"] = "2024-03-01 19:30:00";
    json["delAdd"] = "1 Road";
    return QByteArray::fromStdString(json.dump());
}

FakeReply listing(const QList<QByteArray> &orders) {
    return FakeReply::json('[' + orders.join(',') + ']');
}

QStringList logLines() {
    return QString::fromUtf8(readRaw(DataDirectory::logFile())).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// A file that can be read and not written, also for root (who writes through permissions).
bool setWritable(const QString &path, bool writable) {
    if (::geteuid() != 0)
        return QFile::setPermissions(path,
                                     writable ? QFile::ReadOwner | QFile::WriteOwner : QFile::ReadOwner);
    return QProcess::execute(QStringLiteral("chattr"), {writable ? "-i" : "+i", path}) == 0;
}

} // namespace

// The station's own poll prints through the folder printer; what the operator sees is the health
// strip's printer row and the dialogs, each closed as soon as it opens.
class CounterPrintingTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<FakeOrderServer> m_server;
    std::unique_ptr<Station> m_station;
    std::unique_ptr<test::HealthStripReader> m_strip;
    QStringList m_dialogs;
    /// Leaves the dialogs open, as an operator away from the counter does.
    bool m_dialogsStayOpen = false;

    [[nodiscard]] QString receipts() const { return m_dir.filePath(QStringLiteral("receipts")); }
    [[nodiscard]] static QString journal() { return PrintJournal::defaultPath(); }
    [[nodiscard]] qsizetype receiptFiles() const {
        return QDir(receipts()).entryList({QStringLiteral("*.pdf")}, QDir::Files).size();
    }
    [[nodiscard]] qsizetype polls() const { return m_server->requestsTo(ApiClient::ordersPath).size(); }
    [[nodiscard]] QString printerWord() const { return m_strip->word(QStringLiteral("Printer")); }

    /// What the card of the order `id` says of its receipt.
    [[nodiscard]] QString printNote(const QString &id) const {
        const OrderListModel *orders = m_station->orderController()->orders();
        for (int row = 0; row < orders->rowCount(); ++row) {
            if (orders->index(row).data(OrderListModel::OrderIdRole).toString() == id)
                return orders->index(row).data(OrderListModel::PrintNoteRole).toString();
        }
        return QStringLiteral("(no card)");
    }

    void startStation() {
        m_station = std::make_unique<Station>();
        m_strip = std::make_unique<test::HealthStripReader>(m_station->health());
        DialogService *dialogs = m_station->dialogs();
        connect(dialogs, &DialogService::messageRequested, this,
                [this, dialogs](const QString &title, const QString &message) {
                    m_dialogs.append(message);
                    if (!m_dialogsStayOpen)
                        dialogs->messageClosed(title, message);
                });
        std::ignore = m_station->orderController();
    }

    // Waits for the poll after the next one to start: the receipts of the one in between were tried.
    void waitForPolls(qsizetype count) {
        const qsizetype until = polls() + count;
        QTRY_VERIFY_WITH_TIMEOUT(polls() >= until, 10000);
    }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        StationConfig config = TestNetwork::config();
        config.printBackend = StationConfig::PrintBackendKind::Folder;
        config.printFolder = receipts();
        config.pollInterval = pollInterval;
        TestNetwork::install(config);
    }

    void init() {
        resetDataDirectory();
        FailureReporter::instance().forgetAll();
        QDir(receipts()).removeRecursively();
        QFile::remove(receipts());
        m_dialogs.clear();
        m_dialogsStayOpen = false;
        m_server = std::make_unique<FakeOrderServer>();
        UrlService().save({RemoteSource{1, m_server->baseUrl(), "token", 1}});
    }

    void cleanup() {
        m_strip.reset();
        // As the station quits: a receipt still being written lands in this test's folder, not in
        // the next one's, which is the same folder.
        if (m_station)
            test::runTask(m_station->finishForQuit());
        m_station.reset();
        m_server.reset();
        if (QFileInfo(journal()).isFile())
            setWritable(journal(), true);
    }

    // An order printed at an earlier poll, listed beside a new one while the receipt folder is gone:
    // the printed one says nothing about the printer, so the failure starts once and stays.
    void outageBesideAPrintedOrder() {
        m_server->script(ApiClient::ordersPath, listing({order("old", "18:00")}));
        startStation();
        QTRY_COMPARE_WITH_TIMEOUT(receiptFiles(), 1, 10000);
        QCOMPARE(printerWord(), QStringLiteral("ready"));

        QVERIFY(QDir(receipts()).removeRecursively());
        writeRaw(receipts(), "a file where the receipt folder was");
        m_server->script(ApiClient::ordersPath, listing({order("old", "18:00"), order("new", "18:10")}));
        QTRY_VERIFY_WITH_TIMEOUT(!m_dialogs.isEmpty(), 10000);
        for (int poll = 0; poll < pollsWatched; ++poll) {
            waitForPolls(2);
            QCOMPARE(printerWord(), QStringLiteral("failing"));
        }
        const QStringList log = logLines();
        QCOMPARE(log.filter(QStringLiteral("Receipts cannot be printed: ")).size(), 1);
        QCOMPARE(log.filter(QStringLiteral("fine again")), QStringList());
        QCOMPARE(m_dialogs.size(), 1);
        QVERIFY2(m_dialogs.first().startsWith(QStringLiteral("Receipts cannot be printed: ")),
                 qPrintable(m_dialogs.first()));
    }

    // The receipt folder is unusable for a while: the dialog gives advice about the folder, not about
    // paper, and closes by itself when the waiting receipt prints. The waiting order's card and
    // details say it is not printed, and why, until it prints.
    void outageDialogClosesWhenPrintingWorksAgain() {
        m_dialogsStayOpen = true;
        m_server->script(ApiClient::ordersPath, listing({order("700", "18:00")}));
        startStation();
        QSignalSpy withdrawn(m_station->dialogs(), &DialogService::messageWithdrawn);
        QTRY_COMPARE_WITH_TIMEOUT(receiptFiles(), 1, 10000);
        QVERIFY(QDir(receipts()).removeRecursively());
        writeRaw(receipts(), "a file where the receipt folder was");
        m_server->script(ApiClient::ordersPath, listing({order("700", "18:00"), order("701", "18:10")}));
        QTRY_VERIFY_WITH_TIMEOUT(!m_dialogs.isEmpty(), 10000);
        const QString told = m_dialogs.first();
        QVERIFY2(told.contains(QStringLiteral("receipt folder ") + receipts()) && !told.contains("paper"),
                 qPrintable(told));
        waitForPolls(2);
        QVERIFY(withdrawn.isEmpty());
        const QString note = printNote("701");
        QVERIFY2(note.startsWith(QStringLiteral("not printed: ")) && note.contains(receipts()),
                 qPrintable(note));
        QCOMPARE(printNote("700"), QString());
        m_station->orderController()->selectOrder(OrderKey{m_server->baseUrl(), "701"}.text());
        QCOMPARE(m_station->orderController()->selectedOrderView().printNote, note);

        QVERIFY(QFile::remove(receipts()));
        QVERIFY(QDir().mkpath(receipts()));
        QTRY_COMPARE_WITH_TIMEOUT(receiptFiles(), 1, 10000); // 701's; 700's went with the old folder
        QTRY_COMPARE(withdrawn.size(), 1);
        QCOMPARE(withdrawn.first().at(1).toString(), told);
        QCOMPARE(printerWord(), QStringLiteral("ready"));
        QCOMPARE(m_dialogs.size(), 1);
        QCOMPARE(printNote("701"), QString());
        QCOMPARE(m_station->orderController()->selectedOrderView().printNote, QString());
    }

    // The print scheduler's and the shop database's clients are opened only by a station that uses
    // them: each brings a TLS stack of its own, megabytes a counter printing to a folder never needs.
    void unusedClientLibrariesStayUnloaded() {
        m_server->script(ApiClient::ordersPath, listing({order("501", "18:00")}));
        startStation();
        QTRY_COMPARE_WITH_TIMEOUT(receiptFiles(), 1, 10000);
        QFile maps(QStringLiteral("/proc/self/maps"));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        const QByteArray mapped = maps.readAll();
        QVERIFY(!mapped.contains("/libcups.so"));
        QVERIFY(!mapped.contains("/libpq.so"));
    }

    // A start where one server answers before the other: the journal's lines of the slower
    // server's order, printed days ago and still being processed there, are not archived before it
    // answers, and the order does not print again.
    void slowerServersOrderPrintedDaysAgoStaysPrinted() {
        FakeOrderServer slower;
        UrlService().save({RemoteSource{1, m_server->baseUrl(), "token", 1},
                           RemoteSource{2, slower.baseUrl(), "token", 1}});
        Json line = Json::object();
        line["time"] = QDateTime::currentDateTimeUtc().addDays(-4).toString(Qt::ISODateWithMs).toStdString();
        line["server"] = PrintJournal::serverName(slower.baseUrl()).toStdString();
        line["orderId"] = "17";
        line["copy"] = 1;
        line["copies"] = 1;
        line["printer"] = "Counter";
        line["kind"] = "auto";
        line["outcome"] = "sent";
        const QByteArray printedDaysAgo = QByteArray::fromStdString(line.dump()) + '\n';
        writeRaw(journal(), printedDaysAgo);
        m_server->script(ApiClient::ordersPath, listing({order("41", "18:00")}));
        FakeReply late = listing({order("17", "17:00")});
        late.delay = std::chrono::milliseconds(400);
        slower.script(ApiClient::ordersPath, late);

        startStation();
        // The slower server's third ask starts once its first two answers were applied.
        QTRY_VERIFY_WITH_TIMEOUT(slower.requestsTo(ApiClient::ordersPath).size() >= 3, 20000);
        QCOMPARE(receiptFiles(), 1);
        QVERIFY2(readRaw(journal()).startsWith(printedDaysAgo), readRaw(journal()).constData());
    }

    void damagedJournal_data() {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<bool>("keptAside");
        QTest::newRow("a folder in its place") << "folder" << true;
        QTest::newRow("garbage") << "garbage" << true;
        QTest::newRow("cannot be written") << "unwritable" << false;
    }

    // The order prints exactly once over several polls, and the operator hears once, of the file.
    void damagedJournal() {
        QFETCH(QString, damage);
        QFETCH(bool, keptAside);
        if (damage == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(journal() + QStringLiteral("/inside")));
        } else if (damage == QLatin1String("garbage")) {
            writeRaw(journal(), QByteArray("\x89PNG\r\n\x1a\n\x00\x01 not a journal\n", 25));
        } else {
            writeRaw(journal(), "");
            if (!setWritable(journal(), false))
                QSKIP("cannot make a file unwritable here");
        }
        m_server->script(ApiClient::ordersPath, listing({order("501", "18:00")}));
        startStation();
        waitForPolls(pollsWatched + 1);

        // The receipt is written aside from the window's thread: it may land after the polls.
        QTRY_COMPARE_WITH_TIMEOUT(receiptFiles(), 1, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(m_dialogs.size(), 1, 10000);
        QVERIFY2(m_dialogs.first().contains(journal()), qPrintable(m_dialogs.first()));
        QVERIFY2(!m_dialogs.first().contains(QStringLiteral("Receipts cannot be printed")),
                 qPrintable(m_dialogs.first()));
        QCOMPARE(printerWord(), QStringLiteral("ready"));
        QCOMPARE(QFileInfo::exists(journal() + QStringLiteral(".bad")), keptAside);
        if (keptAside)
            QVERIFY(readRaw(journal()).contains("\"orderId\":\"501\""));
    }
};

QTEST_MAIN(CounterPrintingTest)
#include "tst_counter_printing.moc"
