#include <memory>

#include <QDir>
#include <QProcess>
#include <QTest>

#include "config/data_directory.h"
#include "errors.h"
#include "print_again.h"
#include "printing/folder_print_backend.h"
#include "printing/print_journal.h"
#include "printing/printer_service.h"
#include "reporting/failure_reporter.h"
#include "scratch_data_dir.h"
#include "single_printer.h"
#include "storage/url_service.h"

#include "await_task.h"
#include "sample_order.h"

using namespace tarvo;

namespace {

// The printed-order register of earlier versions, which the station reads and never writes.
QByteArray registerText() {
    return test::readRaw(DataDirectory::printedIdsFile());
}

QStringList logLines() {
    return QString::fromUtf8(test::readRaw(DataDirectory::logFile())).split('\n', Qt::SkipEmptyParts);
}

// Breaks one order the way an order server might send it.
OrderModel orderWithFault(const QString &id, const QString &fault) {
    OrderModel order = test::sampleOrder(id);
    if (fault == "total")
        order.order_total = "twelve";
    else if (fault == "time")
        order.order_time.reset();
    else if (fault == "id")
        order.order_id.reset();
    return order;
}

// The folder printer, with the operator saving three copies while the printer is looked up.
struct SavingBackend : FolderPrintBackend {
    using FolderPrintBackend::FolderPrintBackend;
    bool saved = false;
    QCoro::Task<QList<PrinterInfo>> listPrinters() override {
        if (!saved) {
            PrinterSetting three;
            three.copies = 3;
            test::writeSettings(three);
            saved = true;
        }
        return FolderPrintBackend::listPrinters();
    }
};

// The text of a printed job, as poppler reads it.
QString pdfText(const QString &path) {
    QProcess tool;
    tool.start("pdftotext", {path, "-"});
    if (!tool.waitForFinished(60000) || tool.exitCode() != 0)
        qFatal("pdftotext failed on %s", qPrintable(path));
    return QString::fromUtf8(tool.readAllStandardOutput());
}

} // namespace

// The print-once contract, printed on the folder printer: each job is a file.
class PrinterServiceTest : public QObject {
    Q_OBJECT

private:
    QString m_folder;
    std::unique_ptr<PrinterService> m_service;

    [[nodiscard]] qsizetype jobs() const {
        return QDir(m_folder).entryList({"Document-*.pdf"}, QDir::Files).size();
    }
    [[nodiscard]] QString printedLine() const {
        return "Order printed to " + QDir::toNativeSeparators(m_folder);
    }

private slots:
    void init() {
        m_folder = test::resetDataDirectory() + "/printer";
        FailureReporter::instance().forgetAll();
        m_service = std::make_unique<PrinterService>(
            test::printingOn(std::make_shared<FolderPrintBackend>(m_folder)));
    }

    void registerDecidesWhatPrints_data() {
        QTest::addColumn<QByteArray>("before"); // null: no register file
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("prints");
        QTest::newRow("no register") << QByteArray() << "17" << true;
        QTest::newRow("112 and 5 are not 12") << QByteArray("112,5") << "12" << true;
        QTest::newRow("first entry keeps its comma") << QByteArray("17,,18,19") << "17" << false;
        QTest::newRow("last entry") << QByteArray("17,,18,19") << "19" << false;
        QTest::newRow("case counts") << QByteArray("abc,") << "ABC" << true;
        QTest::newRow("empty register file") << QByteArray("") << "20" << true;
    }
    void registerDecidesWhatPrints() {
        QFETCH(QByteArray, before);
        QFETCH(QString, id);
        QFETCH(bool, prints);
        if (!before.isNull())
            test::writeRaw(DataDirectory::printedIdsFile(), before);
        QCOMPARE(test::awaitTask(m_service->autoPrint(test::sampleOrder(id))), prints);
        QCOMPARE(jobs(), prints ? 1 : 0);
        QCOMPARE(logLines(), prints ? QStringList{printedLine()} : QStringList());
        QCOMPARE(test::journaledOrders(), prints ? QStringList{id} : QStringList());
        QCOMPARE(registerText(), before);
    }

    void eachOrderPrintsOnce() {
        QVERIFY(test::awaitTask(m_service->printOrders({})));
        QCOMPARE(jobs(), 0);
        const QList<OrderModel> orders{test::sampleOrder("1"), test::sampleOrder("2"),
                                       test::sampleOrder("1")};
        QVERIFY(test::awaitTask(m_service->printOrders(orders)));
        QCOMPARE(jobs(), 2);
        QCOMPARE(test::journaledOrders(), QStringList({"1", "2"}));
        // The next poll hands over the same list: nothing prints again.
        QVERIFY(test::awaitTask(m_service->printOrders(orders)));
        QCOMPARE(jobs(), 2);
        QCOMPARE(logLines().size(), 2);
        QVERIFY(!test::awaitTask(m_service->autoPrint(orders.at(1))));
    }

    void copies_data() {
        QTest::addColumn<double>("copies");
        QTest::addColumn<int>("printed");
        QTest::newRow("1.0") << 1.0 << 1;
        QTest::newRow("2.0") << 2.0 << 2;
        QTest::newRow("3.0") << 3.0 << 3;
        QTest::newRow("1.5 rounds up") << 1.5 << 2;
        QTest::newRow("0") << 0.0 << 0;
        QTest::newRow("negative") << -1.0 << 0;
    }
    void copies() {
        QFETCH(double, copies);
        QFETCH(int, printed);
        PrinterSetting setting;
        setting.copies = copies;
        test::writeSettings(setting);
        QCOMPARE(test::awaitTask(test::printAgain(*m_service, test::sampleOrder())), printed > 0);
        QCOMPARE(jobs(), printed);
        QCOMPARE(logLines(), QStringList(printed, printedLine()));
        // Every copy is the same document.
        const QStringList files = QDir(m_folder).entryList({"*.pdf"}, QDir::Files);
        for (const QString &file : files)
            QCOMPARE(test::readRaw(QDir(m_folder).filePath(file)),
                     test::readRaw(QDir(m_folder).filePath(files.first())));
    }

    void failingOrderDoesNotStopLaterOnes_data() {
        QTest::addColumn<QStringList>("faults"); // one per order, ids 1, 2, 3, ...
        QTest::addColumn<QString>("firstError");
        QTest::addColumn<QStringList>("printed");
        QTest::newRow("second of three has no number for its total")
            << QStringList{"", "total", ""} << "FormatError" << QStringList{"1", "3"};
        QTest::newRow("first has no time, then a bad total")
            << QStringList{"time", "", "total", ""} << "TypeError" << QStringList{"2", "4"};
        QTest::newRow("an order without id")
            << QStringList{"", "id", ""} << "TypeError" << QStringList{"1", "3"};
    }
    void failingOrderDoesNotStopLaterOnes() {
        QFETCH(QStringList, faults);
        QFETCH(QString, firstError);
        QFETCH(QStringList, printed);
        QList<OrderModel> orders;
        for (int i = 0; i < faults.size(); ++i)
            orders << orderWithFault(QString::number(i + 1), faults.at(i));
        QString thrown;
        try {
            test::awaitTask(m_service->printOrders(orders));
        } catch (const FormatError &) {
            thrown = "FormatError";
        } catch (const TypeError &) {
            thrown = "TypeError";
        }
        QCOMPARE(thrown, firstError);
        QCOMPARE(test::journaledOrders(), printed);
        QCOMPARE(jobs(), faults.count(""));
        // One line per printed receipt, and one per order that could not be built.
        QCOMPARE(logLines().count(printedLine()), faults.count(""));
        QCOMPARE(logLines().size(), faults.size());
    }

    void reprintLeavesRegisterAlone() {
        test::writeRaw(DataDirectory::printedIdsFile(), "5,");
        QVERIFY(test::awaitTask(test::printAgain(*m_service, test::sampleOrder("5"))));
        QVERIFY(test::awaitTask(test::printAgain(*m_service, test::sampleOrder("6"))));
        QCOMPARE(jobs(), 2);
        QCOMPARE(registerText(), "5,");
        QCOMPARE(test::journaledOrders(), QStringList());
    }

    void refusedPrintLeavesOrderUnregistered() {
        // A file where the printer's folder should be: the job cannot be written.
        test::writeRaw(m_folder, "not a folder");
        QVERIFY_THROWS_EXCEPTION(IoError, test::awaitTask(m_service->autoPrint(test::sampleOrder("8"))));
        QCOMPARE(test::journaledOrders(), QStringList());
        QVERIFY(!logLines().contains(printedLine()));
    }

    // The receipt names its order and its server as the screens do: by host, with the port where
    // two registered servers share the host; a register that cannot be read costs only the port.
    void receiptNamesItsOrderAndServer_data() {
        QTest::addColumn<QByteArray>("registerFile"); // null: written from `registered`
        QTest::addColumn<QStringList>("registered");
        QTest::addColumn<bool>("automatic");
        QTest::addColumn<QString>("line");
        const QStringList two{"https://orders.example:8443", "https://user:secret@ORDERS.example:9443/"};
        QTest::newRow("two on one host, automatic")
            << QByteArray() << two << true << "Order 7 · orders.example:8443";
        QTest::newRow("two on one host, reprint")
            << QByteArray() << two << false << "Order 7 · orders.example:8443";
        QTest::newRow("alone") << QByteArray() << QStringList{"https://orders.example:8443"} << true
                               << "Order 7 · orders.example";
        QTest::newRow("register damaged")
            << QByteArray("[{\"id\":") << QStringList() << true << "Order 7 · orders.example";
    }
    void receiptNamesItsOrderAndServer() {
        QFETCH(QByteArray, registerFile);
        QFETCH(QStringList, registered);
        QFETCH(bool, automatic);
        QFETCH(QString, line);
        if (registerFile.isNull()) {
            QList<RemoteSource> sources;
            for (const QString &url : registered)
                sources << RemoteSource{int(sources.size()) + 1, url, "token", 0};
            UrlService().save(sources);
        } else {
            test::writeRaw(DataDirectory::urlsFile(), registerFile);
        }
        OrderModel order = test::sampleOrder("7");
        order.url = "https://orders.example:8443";
        QVERIFY(
            test::awaitTask(automatic ? m_service->autoPrint(order) : test::printAgain(*m_service, order)));
        const QStringList files = QDir(m_folder).entryList({"*.pdf"}, QDir::Files);
        QCOMPARE(files.size(), 1);
        QString text = pdfText(QDir(m_folder).filePath(files.first()));
        // A reprint opens with its mark; the order line follows it.
        if (!automatic) {
            QVERIFY2(text.startsWith("REPRINT "), qPrintable(text));
            text = text.section('\n', 1);
        }
        QVERIFY2(text.startsWith(line + "\n"), qPrintable(text));
        QVERIFY(!text.contains("secret"));
    }

    void settingsSavedWhileAReceiptPrints() {
        PrinterSetting one;
        one.copies = 1;
        test::writeSettings(one);
        auto backend = std::make_shared<SavingBackend>(m_folder);
        PrinterService service = test::printingOn(backend);
        QVERIFY(test::awaitTask(service.printOrders({test::sampleOrder("12")})));
        QVERIFY(backend->saved);
        QVERIFY(test::awaitTask(service.printOrders({test::sampleOrder("12")})));
        QCOMPARE(jobs(), 1);
    }
};

QTEST_GUILESS_MAIN(PrinterServiceTest)
#include "tst_printer_service.moc"
