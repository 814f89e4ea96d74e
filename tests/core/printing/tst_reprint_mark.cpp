#include <memory>

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include "config/station_config.h"
#include "print_again.h"
#include "printing/folder_print_backend.h"
#include "printing/printer_service.h"
#include "reporting/failure_reporter.h"
#include "scratch_data_dir.h"
#include "single_printer.h"

#include "await_task.h"
#include "sample_order.h"

using namespace tarvo;

namespace {

QString pdfText(const QString &path) {
    QProcess tool;
    tool.start("pdftotext", {"-layout", path, "-"});
    if (!tool.waitForFinished(60000) || tool.exitCode() != 0)
        qFatal("pdftotext failed on %s", qPrintable(path));
    return QString::fromUtf8(tool.readAllStandardOutput());
}

} // namespace

// A receipt the operator prints again says so at its top, so a kitchen never cooks an order twice;
// the automatic receipt of a new order is unchanged.
class ReprintMarkTest : public QObject {
    Q_OBJECT

private:
    QString m_folder;

    [[nodiscard]] QString onlyJobText() const {
        const QStringList files = QDir(m_folder).entryList({"*.pdf"}, QDir::Files);
        if (files.size() != 1)
            qFatal("expected one job, found %d", int(files.size()));
        return pdfText(QDir(m_folder).filePath(files.first()));
    }

private slots:
    void init() {
        m_folder = test::resetDataDirectory() + "/printer";
        FailureReporter::instance().forgetAll();
        StationConfig::setCurrent(StationConfig{});
    }
    void cleanupTestCase() { StationConfig::setCurrent(StationConfig{}); }

    void markOnReprintsOnly_data() {
        QTest::addColumn<bool>("automatic");
        QTest::addColumn<bool>("markSetting");
        QTest::addColumn<bool>("marked");
        QTest::newRow("automatic receipt") << true << true << false;
        QTest::newRow("reprint") << false << true << true;
        QTest::newRow("reprint, mark turned off") << false << false << false;
        QTest::newRow("automatic, mark turned off") << true << false << false;
    }
    void markOnReprintsOnly() {
        QFETCH(bool, automatic);
        QFETCH(bool, markSetting);
        QFETCH(bool, marked);
        StationConfig config;
        config.reprintMark = markSetting;
        PrinterService service = test::printingOn(std::make_shared<FolderPrintBackend>(m_folder),
                                                  PrintLedger(), PrinterService::Context::of(config));
        const OrderModel order = test::sampleOrder("31");
        const QDateTime before = QDateTime::currentDateTime();
        QVERIFY(test::awaitTask(automatic ? service.autoPrint(order) : test::printAgain(service, order)));
        const QString text = onlyJobText();
        const QStringList lines = text.split('\n', Qt::SkipEmptyParts);
        QVERIFY2(!lines.isEmpty(), qPrintable(text));
        if (!marked) {
            QVERIFY2(!text.contains("REPRINT"), qPrintable(text));
            QVERIFY2(lines.first().trimmed().startsWith("Order 31"), qPrintable(text));
            return;
        }
        // "REPRINT Fri 1st Mar 2:05 PM": the first line, with today's date and the time of printing.
        static const QRegularExpression mark(
            "^REPRINT (\\w{3} \\d{1,2}\\w{2} \\w{3}) (\\d{1,2}:\\d{2} [AP]M)$");
        const QRegularExpressionMatch match = mark.match(lines.first().trimmed());
        QVERIFY2(match.hasMatch(), qPrintable(lines.first()));
        const QString clock = match.captured(2);
        const QDateTime after = QDateTime::currentDateTime();
        const QStringList possible{before.toString("h:mm AP"), after.toString("h:mm AP")};
        QVERIFY2(possible.contains(clock), qPrintable(clock + " not in " + possible.join(", ")));
        QVERIFY2(lines.at(1).trimmed().startsWith("Order 31"), qPrintable(text));
    }

    void printedReceiptsAreTold() {
        PrinterService service = test::printingOn(std::make_shared<FolderPrintBackend>(m_folder));
        QList<QPair<QString, bool>> told;
        service.ledger().addReceiptListener([&told](const OrderModel &order, bool automatic) {
            told.append({order.order_id.value_or(QString()), automatic});
        });
        QVERIFY(test::awaitTask(service.printOrders({test::sampleOrder("1"), test::sampleOrder("1")})));
        QVERIFY(test::awaitTask(test::printAgain(service, test::sampleOrder("1"))));
        // A copy of the service shares its listener, as the station's pages share one service.
        PrinterService copy = service;
        QVERIFY(test::awaitTask(test::printAgain(copy, test::sampleOrder("2"))));
        const QList<QPair<QString, bool>> expected{{"1", true}, {"1", false}, {"2", false}};
        QCOMPARE(told, expected);
    }
};

QTEST_GUILESS_MAIN(ReprintMarkTest)
#include "tst_reprint_mark.moc"
