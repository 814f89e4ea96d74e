/*
 * Checks end to end when saving a new spelling of a server's URL makes an order print again and
 * when it must not. A data row brings the stored URL to its first spelling, has the fake server
 * list one fresh order, waits for the first receipt, saves the second spelling, then compares
 * receipts, stored URL and stored id. The evidence is gathered outside the station: receipts are
 * read back as PDF text and polls are counted at the fake server. The rows share one station and
 * one store, so a row starts from whatever the row before it left there.
 */
#include <memory>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQmlExtensionPlugin>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "config/data_directory.h"
#include "config/station_config.h"
#include "controllers/settings_controller.h"
#include "data/api_client.h"
#include "data/network_access.h"
#include "fake_order_server.h"
#include "platform/window_control.h"
#include "quick_test_setup.h"
#include "scratch_data_dir.h"
#include "services/dialog_service.h"
#include "station.h"
#include "station_window.h"
#include "storage/url_service.h"
#include "test_network.h"

// A statically linked QML plugin has to be referenced by name, or the linker may drop it and the
// engine would not find the module.
Q_IMPORT_QML_PLUGIN(TarvoPlugin)

using namespace tarvo;
using namespace tarvo::test;

namespace {

const QByteArray ordersPath = ApiClient::ordersPath;
const QByteArray loginPath = ApiClient::loginPath;
constexpr int pollMs = 500;
constexpr int waitLimitMs = 20000;

// The reply is a list of one order, since the orders request is answered with a JSON array. The
// customer's name is what receiptsOf() later looks for in the printed text.
FakeReply processingOrder(const QString &id, const QString &customer) {
    Json json = Json::object();
    json["order_id"] = id.toStdString();
    json["customer_name"] = customer.toStdString();
    json["customer_tel"] = "07700 900123";
    json["items"] = "1x Soup - 4.00";
    json["order_status"] = "processing";
    json["delivery_collection"] = "Collection";
    json["order_total"] = "4.00";
    json["payment_method"] = "card";
    json["discount_value"] = "0";
    json["order_time"] = "2024-03-01 18:00:00";
    json["order_for_time"] = "2024-03-01 19:30:00";
    json["delAdd"] = "";
    return FakeReply::json("[" + QByteArray::fromStdString(json.dump()) + "]");
}

// Runs the external pdftotext, where "-" sends the text to standard output. A program that does
// not start or takes over 10 seconds gives an empty text, which receiptsOf() counts as no match.
QString pdfText(const QString &path) {
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    if (!pdftotext.waitForFinished(10000))
        return {};
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}

} // namespace

// One order server, registered and polled by the real station with a folder printer; its URL is
// edited through the settings controller as the URL panel calls it, and the operator answers the
// dialog host's question.
class UrlEditsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void editsPrintOnlyForAnotherServer_data();
    void editsPrintOnlyForAnotherServer();

private:
    /// The URL as the row names it: "address" and "host name" (or "HOST NAME") are this server's
    /// two origins.
    [[nodiscard]] QString url(QString spelled) const;
    [[nodiscard]] int receiptsOf(const QString &customer) const;
    /// Edits the only registered server to `to`, answering a question with `sameServer`; `asked`
    /// tells whether a question came.
    void edit(const QString &to, bool sameServer, bool *asked = nullptr);
    // Returns once `count` more order requests than at the time of the call have reached the
    // server.
    void waitForPolls(int count);

    // Holds the settings file and the receipts folder. Declared first, it is destroyed last, after
    // the station that prints into it.
    QTemporaryDir m_dir;
    std::unique_ptr<FakeOrderServer> m_server;
    std::unique_ptr<Station> m_station;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    // Runs on over the rows, so that no two rows share an order id or a customer.
    int m_orders = 0;
};

// The settings file and the one registered server are written before the station is constructed,
// so it starts with them in place. The order list is empty at first, so nothing prints before a
// row asks for it.
void UrlEditsTest::initTestCase() {
    prepareQuickTests();
    resetDataDirectory();

    installStationSettings(
        m_dir.filePath(QStringLiteral("tarvo.ini")),
        QStringLiteral("[orders]\npollIntervalMs=%1\n[printing]\nbackend=folder\nfolder=%2\n")
            .arg(pollMs)
            .arg(m_dir.filePath(QStringLiteral("receipts"))));

    m_server = std::make_unique<FakeOrderServer>();
    m_server->script(loginPath, FakeReply::text(R"({"jwt":"token","expireAt":9})"));
    m_server->script(ordersPath, FakeReply::json("[]"));
    UrlService().save({RemoteSource{1, m_server->baseUrl(), QString(), 0}});

    m_station = std::make_unique<Station>();
    m_engine = std::make_unique<QQmlApplicationEngine>();
    QVERIFY(openMainWindow(*m_engine, *m_station));
    waitForPolls(1);
}

// The engine goes first because its QML objects use the station, and the server last because the
// station polls it. If the wait fails, the function returns early and the members are destroyed in
// this same order.
void UrlEditsTest::cleanupTestCase() {
    QTRY_VERIFY_WITH_TIMEOUT(!test::anyServerBeingAsked(*m_station), waitLimitMs);
    m_engine.reset();
    m_station.reset();
    m_server.reset();
}

QString UrlEditsTest::url(QString spelled) const {
    const QString address = m_server->baseUrl();             // https://127.0.0.1:PORT
    const QString hostName = m_server->otherOriginBaseUrl(); // https://localhost:PORT
    // mid(8) drops the eight characters of the scheme and keeps host and port. With port 4443,
    // "HOST NAME" becomes LOCALHOST:4443, and a bare "address" gives a URL without a scheme.
    spelled.replace(QStringLiteral("HOST NAME"), hostName.mid(8).toUpper());
    spelled.replace(QStringLiteral("host name"), hostName.mid(8));
    spelled.replace(QStringLiteral("address"), address.mid(8));
    return spelled;
}

// Reads every PDF anew at each call, so it can be polled while receipts are still being written.
// The match is by substring, and a folder that does not exist yet gives 0.
int UrlEditsTest::receiptsOf(const QString &customer) const {
    const QDir folder(m_dir.filePath(QStringLiteral("receipts")));
    int count = 0;
    for (const QString &file : folder.entryList({QStringLiteral("*.pdf")}, QDir::Files))
        count += pdfText(folder.filePath(file)).contains(customer) ? 1 : 0;
    return count;
}

// With 4 requests already received and a `count` of 3, it waits for the 7th. Requests are counted,
// not the station's handling of the replies.
void UrlEditsTest::waitForPolls(int count) {
    const qsizetype before = m_server->requestsTo(ordersPath).size();
    QTRY_VERIFY_WITH_TIMEOUT(m_server->requestsTo(ordersPath).size() >= before + count, waitLimitMs);
}

void UrlEditsTest::edit(const QString &to, bool sameServer, bool *asked) {
    SettingsController *settings = m_station->settingsController();
    DialogService *dialogs = m_station->dialogs();
    // Both spies exist before save() is called, so a signal sent from within it is caught too.
    QSignalSpy questions(dialogs, &DialogService::questionRequested);
    QSignalSpy messages(dialogs, &DialogService::messageRequested);
    // The list is loaded afresh because an earlier edit may have replaced the source's id.
    settings->loadSources();
    QCOMPARE(settings->sources().size(), 1);
    settings->selectSource(settings->sources().first().id);
    settings->setUrlText(to);
    settings->save();
    QTRY_VERIFY_WITH_TIMEOUT(!questions.isEmpty() || !messages.isEmpty(), waitLimitMs);
    if (asked)
        *asked = !questions.isEmpty();
    // The question's first argument is the id that its answer must carry. Without a question, the
    // message awaited next has already come.
    if (!questions.isEmpty())
        dialogs->answerConfirmation(questions.first().first().toInt(), sameServer);
    QTRY_VERIFY_WITH_TIMEOUT(!messages.isEmpty(), waitLimitMs);
    QCOMPARE(messages.first(), (QVariantList{"Success", "URL saved successfully"}));
}

void UrlEditsTest::editsPrintOnlyForAnotherServer_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<bool>("asks");
    QTest::addColumn<bool>("sameServer"); // the operator's answer when asked
    QTest::addColumn<int>("receipts");    // of the row's order, in the end
    // First: the journal then holds no move between the two names yet.
    QTest::newRow("host name for the address, another server") << "https://address"
                                                               << "https://host name" << true << false << 2;
    // This row and the next two change only the spelling, so no question may come and the first
    // receipt stays the only one. Their `sameServer` value is not used.
    QTest::newRow("trailing slash") << "https://address"
                                    << "https://address/" << false << false << 1;
    QTest::newRow("upper-case host, no trailing slash") << "https://host name/"
                                                        << "https://HOST NAME" << false << false << 1;
    QTest::newRow("user-info added") << "https://address"
                                     << "https://counter:pw@address" << false << false << 1;
    QTest::newRow("host name for the address, the same server") << "https://address"
                                                                << "https://host name" << true << true << 1;
    QTest::newRow("address for the host name, the same server") << "https://host name/"
                                                                << "address" << true << true << 1;
}

void UrlEditsTest::editsPrintOnlyForAnotherServer() {
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(bool, asks);
    QFETCH(bool, sameServer);
    QFETCH(int, receipts);
    // The server is registered as `from` (how it gets there is not this row's concern) and lists
    // an order of this row's own, which prints once.
    const QString registered = UrlService().sources().first().baseUrl;
    // The comparison is by text, so another spelling of the same server is saved as well. Should
    // that raise a question, it is answered with "another server".
    if (registered != url(from))
        edit(url(from), false);
    // A failed check inside edit() returns from edit() alone, so the row has to stop itself.
    if (QTest::currentTestFailed())
        return;
    const QString id = QString::number(++m_orders);
    // The counter was raised just above, so the first row's customer is "Guest B" and the sixth
    // row's "Guest G".
    const QString customer = QStringLiteral("Guest ") + QChar(u'A' + m_orders); // no name holds another
    m_server->script(ordersPath, processingOrder(id, customer));
    QTRY_COMPARE_WITH_TIMEOUT(receiptsOf(customer), 1, waitLimitMs);
    // Read only now, because the edit to `from` may itself have changed the id.
    const int registerId = UrlService().sources().first().id;

    bool asked = false;
    edit(url(to), sameServer, &asked);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(asked, asks);
    // A count of 1 would hold at once even with a second receipt on its way, so three more polls,
    // about 1.5 seconds at 500 ms, come first.
    waitForPolls(3);
    QCOMPARE(receiptsOf(customer), receipts);
    const QList<RemoteSource> stored = UrlService().sources();
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored.first().baseUrl, SettingsController::normalisedUrl(url(to)));
    // The id must survive unless the operator said "another server". In the first row !asks ||
    // sameServer is false, so the id must differ; for the trailing slash it is true.
    QCOMPARE(stored.first().id == registerId, !asks || sameServer);
}

QTEST_MAIN(UrlEditsTest)
#include "tst_url_edits.moc"
