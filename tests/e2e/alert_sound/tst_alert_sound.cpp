#include <algorithm>
#include <memory>

#include <QProcess>
#include <QQmlExtensionPlugin>
#include <QTemporaryDir>
#include <QtTest>

#include "config/data_directory.h"
#include "controllers/order_controller.h"
#include "data/api_client.h"
#include "fake_order_server.h"
#include "health_strip_reader.h"
#include "models/order_key.h"
#include "presentation/health_model.h"
#include "scratch_data_dir.h"
#include "station.h"
#include "station_window.h"
#include "system/json.h"

using namespace tarvo;
using namespace tarvo::test;

Q_IMPORT_QML_PLUGIN(TarvoPlugin)

namespace {

const QByteArray ordersPath = ApiClient::ordersPath;
const QByteArray loginPath = ApiClient::loginPath;
const QByteArray updatePath = ApiClient::updatePath;
// Longer than the windows listened to, so the clip must repeat by itself between two polls.
constexpr int pollMs = 5000;
constexpr int rate = 8000; ///< samples a second recorded from the sink
constexpr int loud = 2000; ///< the clip peaks near 20,000; silence is 0
// A new order is heard within one poll, plus the time the sound server takes to open a stream.
constexpr int heardWithinMs = pollMs + 2000;

/// What the private sound server's sink played, recorded from its monitor as 16-bit samples.
class SinkRecorder {
public:
    SinkRecorder() {
        QObject::connect(&m_parec, &QProcess::readyReadStandardOutput,
                         [this] { m_bytes.append(m_parec.readAllStandardOutput()); });
    }
    ~SinkRecorder() {
        m_parec.kill();
        m_parec.waitForFinished();
    }

    [[nodiscard]] bool start() {
        m_parec.start(QStringLiteral("parec"),
                      {QStringLiteral("--device=tarvo_alert.monitor"), QStringLiteral("--rate=%1").arg(rate),
                       QStringLiteral("--channels=1"), QStringLiteral("--format=s16le"),
                       QStringLiteral("--raw"), QStringLiteral("--latency-msec=20")});
        return m_parec.waitForStarted();
    }
    /// Samples recorded so far: the recording's clock.
    [[nodiscard]] qint64 now() const { return m_bytes.size() / 2; }
    /// The loudest sample in [from, to).
    [[nodiscard]] int peak(qint64 from, qint64 to) const {
        const auto *samples = reinterpret_cast<const qint16 *>(m_bytes.constData());
        int loudest = 0;
        for (qint64 at = std::max<qint64>(from, 0); at < std::min(to, now()); ++at)
            loudest = std::max(loudest, std::abs(int(samples[at])));
        return loudest;
    }
    [[nodiscard]] bool heardSince(qint64 from) const { return peak(from, now()) > loud; }
    /// The peak of each second from `from` on, for failure messages.
    [[nodiscard]] QString seconds(qint64 from) const {
        QStringList peaks;
        for (qint64 at = from; at < now(); at += rate)
            peaks.append(QString::number(peak(at, at + rate)));
        return peaks.join(QLatin1Char(' '));
    }

private:
    QProcess m_parec;
    QByteArray m_bytes;
};

} // namespace

// The alert as the operator hears it: the station plays to a private sound server, and what its
// sink took is recorded. Orders waiting are heard without a pause; the Accept of the last silences
// it; a new order is heard again.
class AlertSoundTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void waitingOrdersSoundWithoutAPause();
    void acceptOfTheLastWaitingOrderSilencesIt();
    void newOrderSoundsWithinOnePoll();

private:
    /// The server lists its orders with the statuses it now holds.
    void list();
    void accept(const QString &id);
    [[nodiscard]] QString alertRow() const;

    QTemporaryDir m_dir;
    std::unique_ptr<FakeOrderServer> m_server;
    QList<std::pair<QString, QString>> m_orders; ///< id and status, as the server holds them
    SinkRecorder m_recorder;
    std::unique_ptr<Station> m_station;
    std::unique_ptr<HealthStripReader> m_strip;
};

void AlertSoundTest::initTestCase() {
    QVERIFY2(!qEnvironmentVariable("PULSE_SERVER").isEmpty(),
             "run through ctest: it starts the sound server");
    resetDataDirectory();
    installStationSettings(
        m_dir.filePath(QStringLiteral("tarvo.ini")),
        QStringLiteral("[orders]\npollIntervalMs=%1\n[printing]\nbackend=folder\nfolder=%2\n")
            .arg(pollMs)
            .arg(m_dir.filePath(QStringLiteral("receipts"))));

    m_server = std::make_unique<FakeOrderServer>();
    m_server->script(updatePath, FakeReply::text("{\"success\":true}"));
    // Like a real server, an update changes what the next answer lists.
    connect(m_server.get(), &FakeOrderServer::requestArrived, this, [this](const ReceivedRequest &request) {
        if (request.path != updatePath)
            return;
        const Json body = Json::parse(request.body.toStdString());
        for (auto &[id, status] : m_orders) {
            if (id == jsonString(body["id"]))
                status = jsonString(body["status"]);
        }
        list();
    });
    m_orders = {{QStringLiteral("1"), QStringLiteral("processing")},
                {QStringLiteral("2"), QStringLiteral("processing")}};
    list();
    writeRaw(DataDirectory::urlsFile(),
             QStringLiteral("[{\"id\":1,\"baseUrl\":\"%1\",\"jwt\":\"token\",\"expireAt\":0}]")
                 .arg(m_server->baseUrl())
                 .toUtf8());

    QVERIFY(m_recorder.start());
    m_station = std::make_unique<Station>();
    m_strip = std::make_unique<HealthStripReader>(m_station->health());
    // What the orders page asks for first: the poller, the alert and the printer start with it.
    QVERIFY(m_station->orderController());
}

void AlertSoundTest::cleanupTestCase() {
    m_strip.reset();
    m_station.reset();
    m_server.reset();
}

void AlertSoundTest::list() {
    Json orders = Json::array();
    for (const auto &[id, status] : m_orders) {
        Json order = Json::object();
        order["order_id"] = id.toStdString();
        order["order_status"] = status.toStdString();
        order["customer_name"] = "Ann Arden";
        order["items"] = "1x Tea - 1.00";
        order["order_total"] = "1.00";
        order["payment_method"] = "card";
        order["discount_value"] = "0";
        order["delivery_collection"] = "Collection";
        order["delAdd"] = "";
        order["order_time"] = ("2024-03-01 18:0" + id + ":00").toStdString();
        order["order_for_time"] = "2024-03-01 19:30:00";
        orders.push_back(order);
    }
    m_server->script(ordersPath, FakeReply::json(QByteArray::fromStdString(orders.dump())));
}

// What the card's Accept asks of the controller.
void AlertSoundTest::accept(const QString &id) {
    m_station->orderController()->updateOrder(OrderKey{m_server->baseUrl(), id}.text(),
                                              QStringLiteral("accept"));
}

QString AlertSoundTest::alertRow() const {
    return m_strip->word(QStringLiteral("Alert")) + ' ' + m_strip->detail(QStringLiteral("Alert"));
}

void AlertSoundTest::waitingOrdersSoundWithoutAPause() {
    QTRY_VERIFY_WITH_TIMEOUT(m_recorder.heardSince(0), 15000);
    const qint64 from = m_recorder.now();
    QTest::qWait(20000);
    QVERIFY2(m_recorder.now() - from >= 19 * rate, "the recording fell behind");
    for (int window = 0; window < 10; ++window) {
        const qint64 start = from + qint64(window) * 2 * rate;
        QVERIFY2(m_recorder.peak(start, start + 2 * rate) > loud,
                 qPrintable(QStringLiteral("silent 2 s from second %1; peaks of each second: %2")
                                .arg(window * 2)
                                .arg(m_recorder.seconds(from))));
    }
    QCOMPARE(alertRow(), QStringLiteral("ringing for 2 orders"));
}

void AlertSoundTest::acceptOfTheLastWaitingOrderSilencesIt() {
    // The Accept of one order stops the alert; the other still waits, so the next poll rings again.
    accept(QStringLiteral("1"));
    const qint64 firstAccepted = m_recorder.now();
    QTRY_VERIFY_WITH_TIMEOUT(m_recorder.heardSince(firstAccepted + rate / 2), heardWithinMs);

    accept(QStringLiteral("2"));
    const qint64 lastAccepted = m_recorder.now();
    QTest::qWait(pollMs + 2000); // a poll passes: it lists no order still waiting
    QVERIFY2(!m_recorder.heardSince(lastAccepted + rate),
             qPrintable(QStringLiteral("heard after the last Accept; peaks of each second: %1")
                            .arg(m_recorder.seconds(lastAccepted))));
    QCOMPARE(alertRow(), QStringLiteral("silent "));
}

void AlertSoundTest::newOrderSoundsWithinOnePoll() {
    const qint64 before = m_recorder.now();
    m_orders.append({QStringLiteral("3"), QStringLiteral("processing")});
    list();
    QTRY_VERIFY_WITH_TIMEOUT(m_recorder.heardSince(before), heardWithinMs);
    QTRY_COMPARE(alertRow(), QStringLiteral("ringing for 1 order"));
}

QTEST_MAIN(AlertSoundTest)
#include "tst_alert_sound.moc"
