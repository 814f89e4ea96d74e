#include <QAbstractItemModelTester>
#include <QtTest>

#include "config/data_directory.h"
#include "errors.h"
#include "fake_alert_player.h"
#include "models/health_model.h"
#include "printing/folder_print_backend.h"
#include "printing/printer_service.h"
#include "reporting/failure_reporter.h"
#include "run_task.h"
#include "scratch_data_dir.h"
#include "services/audio_service.h"
#include "services/dialog_service.h"
#include "services/poll_health.h"

using namespace tarvo;

namespace {

const QString server = QStringLiteral("https://orders.example:8443");

OrderModel printableOrder(const QString &id) {
    OrderModel order;
    order.url = server;
    order.order_id = id;
    order.customer_name = QStringLiteral("Ann");
    order.customer_tel = QStringLiteral("0700");
    order.items = QStringLiteral("2x Burger - 5.50");
    order.order_status = QStringLiteral("processing");
    order.delivery_collection = QStringLiteral("Delivery");
    order.order_total = QStringLiteral("12.50");
    order.payment_method = QStringLiteral("card");
    order.discount_value = QStringLiteral("0");
    order.order_time = QStringLiteral("2024-03-01 18:05:00");
    order.order_for_time = QStringLiteral("2024-03-01 19:30:00");
    order.delAdd = QStringLiteral("1 Road");
    return order;
}

QStringList logLines() {
    return QString::fromUtf8(test::readRaw(DataDirectory::logFile()))
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

// The health model fed through the same entries as in the station: the poll's result, the printer
// service and the alert.
class TestHealthModel : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<HealthModel> m_model;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
    QDateTime m_now = QDateTime(QDate(2024, 3, 1), QTime(18, 5));

    [[nodiscard]] int rowOf(const QString &label) const {
        for (int row = 0; row < m_model->rowCount(); ++row) {
            if (m_model->index(row).data(HealthModel::LabelRole).toString() == label)
                return row;
        }
        return -1;
    }
    [[nodiscard]] QString word(const QString &label) const {
        return m_model->index(rowOf(label)).data(HealthModel::WordRole).toString();
    }
    [[nodiscard]] QString detail(const QString &label) const {
        return m_model->index(rowOf(label)).data(HealthModel::DetailRole).toString();
    }

private slots:
    void init() {
        test::resetDataDirectory();
        FailureReporter::instance().forgetAll();
        m_now = QDateTime(QDate(2024, 3, 1), QTime(18, 5));
        m_model = std::make_unique<HealthModel>(nullptr);
        m_model->setClock([this] { return m_now; });
        m_tester = std::make_unique<QAbstractItemModelTester>(
            m_model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        UrlService().save({RemoteSource{1, server, "token", 1}});
    }

    void cleanup() {
        m_tester.reset();
        m_model.reset();
    }

    void startsWithPrinterAndAlertReady() {
        QCOMPARE(m_model->rowCount(), 2);
        QCOMPARE(word("Printer"), QStringLiteral("ready"));
        QCOMPARE(word("Alert"), QStringLiteral("ready"));
        QVERIFY(m_model->allOk());
    }

    void serverFailsAndRecovers_data() {
        QTest::addColumn<QString>("failure"); // the poll's failure message, or "broken:" + an error
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("logged");
        QTest::newRow("no answer")
            << "Data fetching failed"
            << "no answer"
            << "since 18:05: Data fetching failed"
            << "Order server https://orders.example:8443 gives no orders: Data fetching failed";
        QTest::newRow("unreadable reply")
            << "broken:order reply is not a JSON array"
            << "no answer"
            << "since 18:05: order reply is not a JSON array"
            << "Order server https://orders.example:8443 gives no orders: order reply "
               "is not a JSON array";
        QTest::newRow("login refused") << "Authentication Failed"
                                       << "login refused"
                                       << "log in again"
                                       << "Order server https://orders.example:8443 refused the login token";
    }

    void serverFailsAndRecovers() {
        QFETCH(QString, failure);
        QSignalSpy allOk(m_model.get(), &HealthModel::allOkChanged);
        PollHealth::pollFinished(m_model.get(), UrlService(), Result::ok(QList<OrderModel>{}));
        QCOMPARE(word("orders.example"), QStringLiteral("ok"));
        QCOMPARE(detail("orders.example"), QStringLiteral("last good poll 18:05"));

        for (int poll = 0; poll < 3; ++poll) {
            m_now = m_now.addSecs(30);
            if (failure.startsWith(QLatin1String("broken:")))
                PollHealth::pollBroke(m_model.get(), UrlService(), failure.mid(7));
            else
                PollHealth::pollFinished(m_model.get(), UrlService(), Result::failure(failure));
        }
        QTEST(word("orders.example"), "word");
        // The time is that of the first failed poll, not of the latest.
        QTEST(detail("orders.example"), "detail");
        QVERIFY(!m_model->allOk());
        QCOMPARE(allOk.size(), 1);

        m_now = m_now.addSecs(60);
        PollHealth::pollFinished(m_model.get(), UrlService(), Result::ok(QList<OrderModel>{}));
        QCOMPARE(word("orders.example"), QStringLiteral("ok"));
        QCOMPARE(detail("orders.example"), QStringLiteral("last good poll 18:07"));
        QVERIFY(m_model->allOk());
        QFETCH(QString, logged);
        QCOMPARE(logLines(),
                 (QStringList{logged, "Order server https://orders.example:8443 fine again after 3 tries"}));
    }

    void removedServerLosesItsRow() {
        PollHealth::pollFinished(m_model.get(), UrlService(), Result::failure("Data fetching failed"));
        QCOMPARE(m_model->rowCount(), 3);
        UrlService().save({RemoteSource{2, QStringLiteral("https://other.example"), "t", 1}});
        PollHealth::pollFinished(m_model.get(), UrlService(), Result::ok(QList<OrderModel>{}));
        QCOMPARE(m_model->rowCount(), 3);
        QCOMPARE(rowOf(QStringLiteral("orders.example")), -1);
        QCOMPARE(word("other.example"), QStringLiteral("ok"));
        QVERIFY(m_model->allOk());
    }

    // A server alone on its host is named by the host; a second one there adds the port to both
    // names, and its removal takes it away again.
    void serversOnOneHostAreToldApart() {
        m_model->setServers({server});
        QCOMPARE(rowOf("orders.example"), 0);
        QSignalSpy changed(m_model.get(), &QAbstractItemModel::dataChanged);
        m_model->setServers({server, "https://orders.example:9443"});
        QVERIFY(!changed.isEmpty());
        QCOMPARE(rowOf("orders.example:8443"), 0);
        QCOMPARE(rowOf("orders.example:9443"), 1);
        m_model->setServers({"https://orders.example:9443"});
        QCOMPARE(rowOf("orders.example"), 0);
    }

    void printerFailsAndRecovers() {
        QTemporaryDir scratch;
        // A file where the receipt folder should be: no job can be written.
        const QString receipts = scratch.filePath(QStringLiteral("receipts"));
        test::writeRaw(receipts, "in the way");
        PrinterService printer(std::make_shared<FolderPrintBackend>(receipts));
        DialogService dialogs(nullptr);
        QSignalSpy told(&dialogs, &DialogService::messageRequested);

        QVERIFY_THROWS_EXCEPTION(IoError, test::runTask(printer.printOrders({printableOrder("1")})));
        QVERIFY_THROWS_EXCEPTION(IoError, test::runTask(printer.printOrders({printableOrder("1")})));
        QCOMPARE(word("Printer"), QStringLiteral("failing"));
        QVERIFY(detail("Printer").startsWith(QStringLiteral("since 18:05: cannot create the print folder")));
        QVERIFY(!m_model->allOk());
        QCOMPARE(told.size(), 1);
        QVERIFY(told.first().at(1).toString().startsWith(QStringLiteral("Receipts cannot be printed:")));

        QFile::remove(receipts);
        QVERIFY(test::runTask(printer.printOrders({printableOrder("1")})));
        QCOMPARE(word("Printer"), QStringLiteral("ready"));
        QVERIFY(m_model->allOk());
        QCOMPARE(logLines().size(), 3); // started, one receipt printed, fine again
        QCOMPARE(logLines().last(), QStringLiteral("Printing fine again after 2 tries"));
    }

    void alertWithoutSoundOutputIsMutedAndLoggedOnce() {
        auto *player = new test::FakeAlertPlayer;
        player->silence = QStringLiteral("no sound output");
        AudioService audio(player);
        audio.checkOutput();
        audio.play();
        audio.play();
        QCOMPARE(word("Alert"), QStringLiteral("muted"));
        QCOMPARE(detail("Alert"), QStringLiteral("no sound output"));
        QVERIFY(!m_model->allOk());
        QCOMPARE(player->starts, 0);
        QCOMPARE(logLines(), QStringList{"Alert sound muted: no sound output"});

        player->silence.clear();
        audio.play();
        player->finishClip();
        QCOMPARE(word("Alert"), QStringLiteral("ready"));
        QVERIFY(m_model->allOk());
    }
};

QTEST_MAIN(TestHealthModel)
#include "tst_health_model.moc"
