/*
 * Sends one order three times to a PrinterService with two printers: a receipt printer that writes
 * into a folder and a fake ESC/POS kitchen printer whose status the test sets. The outcome is read
 * from the words in a HealthModel and from the messages a DialogService asks for. Neither object
 * is handed to the service here, and init() clears the shared FailureReporter so that failures of
 * an earlier run do not change what is told.
 */
#include <QAbstractItemModelTester>
#include <QQmlExtensionPlugin>
#include <QtTest>

#include "errors.h"
#include "health_strip_reader.h"
#include "presentation/health_model.h"
#include "printing/printer_service.h"
#include "reporting/failure_reporter.h"
#include "run_task.h"
#include "scratch_data_dir.h"
#include "services/dialog_service.h"

#include "printer_installation.h"
#include "sample_order.h"

using namespace tarvo;

Q_IMPORT_QML_PLUGIN(TarvoPlugin)

/// The health strip of an installation that names its printers: a row each, each failure on its
/// own row and told once.
class PrinterRowsTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        test::resetDataDirectory();
        FailureReporter::instance().forgetAll();
        test::writeSettings(PrinterSetting{});
    }

    void kitchenFailsBesideTheReceiptPrinter() {
        test::PrinterInstallation installation("[printer.Counter]\nkind = receipt\nfolder = {folder}\n"
                                               "[printer.Kitchen]\nkind = kitchen\ndevice = {escpos}\n");
        test::FakeEscPosPrinter &kitchen = *installation.escpos("Kitchen");
        kitchen.setStatus(test::FakeEscPosPrinter::paperOut);
        HealthModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        test::HealthStripReader strip(&model);
        PrinterService printer(PrinterService::printersOf(installation.config), PrintLedger(),
                               PrinterService::Context{});
        QList<PrinterDefinition> printers;
        for (const StationPrinter &each : printer.printers())
            printers.append(each.definition);
        model.setPrinters(printers);
        // Two definitions go in and three rows must come out, so one row stands for something
        // else, and the plain name "Printer" must give no word.
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(strip.word("Printer"), QString());
        DialogService dialogs(nullptr);
        QSignalSpy told(&dialogs, &DialogService::messageRequested);

        OrderModel order = test::sampleOrder("1");
        order.url = QStringLiteral("https://orders.example");
        // Both attempts throw because the kitchen is out of paper, though the receipt printer
        // stays ready. The second attempt shows that a repeated failure is not told again.
        for (int poll = 0; poll < 2; ++poll)
            QVERIFY_THROWS_EXCEPTION(IoError, test::runTask(printer.printOrders({order})));
        QCOMPARE(strip.word("Counter"), QStringLiteral("ready"));
        QCOMPARE(strip.word("Kitchen"), QStringLiteral("paper out"));
        QVERIFY(!model.allOk());
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.first().at(1).toString().startsWith("The printer Kitchen cannot print: paper out."),
                 qPrintable(told.first().at(1).toString()));

        kitchen.setStatus(test::FakeEscPosPrinter::ready);
        QVERIFY(test::runTask(printer.printOrders({order})));
        QCOMPARE(strip.word("Kitchen"), QStringLiteral("ready"));
        QVERIFY(model.allOk());
        // After three calls with the same order there is one file and one cut, so the retries for
        // the kitchen must not repeat the receipt at the counter.
        QCOMPARE(kitchen.cuts().size(), 1);
        QCOMPARE(installation.files("Counter").size(), 1);
    }
};

QTEST_MAIN(PrinterRowsTest)
#include "tst_printer_rows.moc"
