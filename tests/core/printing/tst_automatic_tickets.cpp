/*
 * Checks how PrinterService spreads an order over several printers, and that nothing prints twice
 * across polls and restarts. Each test writes printer settings through PrinterInstallation, builds
 * a service from them with a ledger kept in the data folder, and calls printOrders repeatedly as
 * polls would. A restart is played by building a new service whose ledger reads the same journal
 * from disk, so the data folder must stay untouched between the two. The outcome is read from the
 * PDF files in the printers' folders, the cuts of a fake ESC/POS printer, the journal's lines and
 * the signals of FailureReporter.
 */
#include <QSignalSpy>
#include <QTest>

#include "config/data_directory.h"
#include "errors.h"
#include "printing/folder_print_backend.h"
#include "printing/print_failure.h"
#include "printing/print_journal.h"
#include "printing/printer_service.h"
#include "reporting/failure_reporter.h"
#include "single_printer.h"

#include "await_task.h"
#include "printer_installation.h"
#include "sample_order.h"

using namespace tarvo;

namespace {

// Food and drink: a burger with an option, two drinks, a pizza and chips without a quantity.
OrderModel mixedOrder(const QString &id = QStringLiteral("1010")) {
    OrderModel order = test::sampleOrder(id);
    order.url = QStringLiteral("https://orders.example");
    // Items are separated by <br>, and "~" introduces an option: "2x Burger - 5.5~no onions" is
    // the item Burger, twice, at 5.5. The names have to match allItems.
    order.items = QStringLiteral("2x Burger - 5.5~no onions<br>1x Coca-Cola 330ml - 1.50<br>1x Beer - 3.00"
                                 "<br>1x Pizza Margherita - 9.00<br>Chips - 2.00");
    return order;
}

// The names in mixedOrder's items. They are joined with commas into the expected texts and taken
// apart again by ItemFilter::wordsOf, so a name must not contain a comma.
const QStringList allItems{"Burger", "Coca-Cola 330ml", "Beer", "Pizza Margherita", "Chips"};

// Every word of the name stands on its own in the text.
bool printsName(const QString &text, const QString &name) {
    // The words are looked for one by one, so a name still counts when the ticket's layout puts
    // something between them. "Coca-Cola 330ml" needs both "Coca-Cola" and "330ml", each bounded
    // by a space or an end of the text; "Beers" would not count as "Beer". The text must be on one
    // line with single spaces, as pdfText gives it.
    const QStringList words = name.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return std::all_of(words.cbegin(), words.cend(), [&text](const QString &word) {
        return text.contains(
            QRegularExpression(QStringLiteral("(^| )%1( |$)").arg(QRegularExpression::escape(word))));
    });
}

// Each call builds a new ledger from the files in the data folder, so a second call sees what the
// first one's service put on disk.
PrintLedger ledgerInDataFolder() {
    return PrintLedger(PrintJournal(PrintJournal::defaultPath(), DataDirectory::printedIdsFile()));
}

// The tickets that went out, in the order of the journal's lines. Failed attempts are left out,
// and a line without a ticket member shows as "(none)".
QStringList ticketsJournaled() {
    QStringList tickets;
    for (const QJsonObject &line : test::journalLines(PrintJournal::defaultPath())) {
        if (line.value("outcome").toString() == "sent")
            tickets.append(line.value("ticket").toString(QStringLiteral("(none)")));
    }
    return tickets;
}

// The key is the signal's first argument and is compared whole, so the bare printer key does not
// count a failure told under "key:Kitchen".
int startsOf(const QSignalSpy &spy, const QString &key) {
    return int(std::count_if(spy.cbegin(), spy.cend(),
                             [&key](const QList<QVariant> &args) { return args.at(0).toString() == key; }));
}

} // namespace

/// Automatic printing on an installation's several printers, read off what each printer received
/// and off the print journal on disk.
class AutomaticTicketsTest : public QObject {
    Q_OBJECT

private slots:
    // FailureReporter is one instance for the whole process, so a failure left by one test would
    // keep the next from seeing it start.
    void init() {
        test::resetDataDirectory();
        FailureReporter::instance().forgetAll();
        test::writeSettings(PrinterSetting{});
    }

    void eachPrinterPrintsItsPartOnce_data() {
        QTest::addColumn<QString>("printers");
        QTest::addColumn<QString>("items");        // empty: the mixed order's
        QTest::addColumn<QStringList>("expected"); // "Name: items", "Name: -" for no ticket
        const QString all = allItems.join(", ");
        QTest::newRow("all items") << "[printer.Counter]\nkind = receipt\nfolder = {folder}\n"
                                      "[printer.Kitchen]\nkind = kitchen\nfolder = {folder}\n"
                                   << QString() << QStringList{"Counter: " + all, "Kitchen: " + all};
        // "cola" has to select "Coca-Cola 330ml": a filter word matches inside a name and
        // regardless of case. The two kitchen printers use the same words in opposite ways, so
        // each item lands on exactly one of them.
        QTest::newRow("only words, all but words")
            << "[printer.Counter]\nkind = receipt\nfolder = {folder}\n"
               "[printer.Bar]\nkind = kitchen\nonly = cola, beer\nfolder = {folder}\n"
               "[printer.Kitchen]\nkind = kitchen\nexcept = cola, beer\nfolder = {folder}\n"
            << QString()
            << QStringList{"Counter: " + all, "Bar: Coca-Cola 330ml, Beer",
                           "Kitchen: Burger, Pizza Margherita, Chips"};
        // The printer without an item comes first, so stopping there would leave the other two
        // without their tickets.
        QTest::newRow("no item for a printer")
            << "[printer.Bar]\nkind = kitchen\nonly = cola, beer, water\nfolder = {folder}\n"
               "[printer.Counter]\nkind = receipt\nfolder = {folder}\n"
               "[printer.Kitchen]\nkind = kitchen\nexcept = cola, beer, water\nfolder = {folder}\n"
            << "2x Burger - 5.5<br>Chips - 2.00"
            << QStringList{"Bar: -", "Counter: Burger, Chips", "Kitchen: Burger, Chips"};
        // No printer prints a receipt here, yet the test still expects the receipt listener to be
        // told once.
        QTest::newRow("kitchen printers only, one without an item")
            << "[printer.Bar]\nkind = kitchen\nonly = juice\nfolder = {folder}\n"
               "[printer.Kitchen]\nkind = kitchen\nfolder = {folder}\n"
            << QString() << QStringList{"Bar: -", "Kitchen: " + all};
    }

    // Each printer prints its ticket once, poll after poll and after a restart, and the order counts
    // as printed once all did.
    void eachPrinterPrintsItsPartOnce() {
        QFETCH(QString, printers);
        QFETCH(QString, items);
        QFETCH(QStringList, expected);
        test::PrinterInstallation installation(printers);
        OrderModel order = mixedOrder();
        if (!items.isEmpty())
            order.items = items;
        // Taken from the order as it parses its own items, so rows that bring other items are
        // checked against those.
        const QStringList itemNames = [&order] {
            QStringList names;
            for (const OrderItem &item : order.getOrderItems())
                names.append(item.name.trimmed());
            return names;
        }();
        int receiptsOut = 0;
        {
            // The inner block ends this service before the next one is built, as a restart would.
            PrinterService service(PrinterService::printersOf(installation.config), ledgerInDataFolder(),
                                   PrinterService::Context{});
            service.ledger().addReceiptListener([&receiptsOut](const OrderModel &, bool) { ++receiptsOut; });
            QVERIFY(test::awaitTask(service.printOrders({order})));
            // The next polls read no file: print settings that cannot be read stay where they are.
            test::writeRaw(DataDirectory::settingsFile(), "{");
            // The order is offered twice within one poll as well, which must not print it again
            // either.
            QVERIFY(test::awaitTask(service.printOrders({order, order})));
            QCOMPARE(test::readRaw(DataDirectory::settingsFile()), QByteArray("{"));
        }
        // A restart reads the journal from disk.
        PrinterService again(PrinterService::printersOf(installation.config), ledgerInDataFolder(),
                             PrinterService::Context{});
        // The settings file still holds the unreadable "{", so the restarted service gets by
        // without it too.
        QVERIFY(test::awaitTask(again.printOrders({order})));
        // The first service was offered the order three times, once and then twice, and announced
        // it once. The restarted service has no listener, so it does not add to this count.
        QCOMPARE(receiptsOut, 1);

        QStringList printed;
        for (const QString &line : expected) {
            // "Bar: Coca-Cola 330ml, Beer" splits at the colon into the printer "Bar" and the
            // items "Coca-Cola 330ml, Beer".
            const QString name = line.section(QLatin1Char(':'), 0, 0);
            const QString want = line.section(QLatin1Char(':'), 1).trimmed();
            const QList<QByteArray> files = installation.files(name);
            if (want == QLatin1String("-")) {
                QCOMPARE(files.size(), 0);
                continue;
            }
            printed.append(name);
            QCOMPARE(files.size(), 1);
            const QString text = test::pdfText(files.front());
            const QStringList wanted = ItemFilter::wordsOf(want);
            // Checks both directions: a wanted item must be on the ticket, and an item meant for
            // another printer must not be.
            for (const QString &item : itemNames)
                QVERIFY2(printsName(text, item) == wanted.contains(item),
                         qPrintable(name + ", " + item + ":\n" + text));
        }
        // The journal has one line per ticket, in the order of the settings. A printer without an
        // item leaves no line.
        QCOMPARE(ticketsJournaled(), printed);
    }

    // A kitchen printer out of paper beside a working customer printer: the receipt prints once, the
    // kitchen's failure is told once under its own name, and its ticket prints once the paper is back.
    void kitchenOutOfPaperBesideWorkingReceipt() {
        // The kitchen comes first: its failure must not keep the receipt from printing.
        test::PrinterInstallation installation("[printer.Kitchen]\nkind = kitchen\ndevice = {escpos}\n"
                                               "widthDots = 384\n"
                                               "[printer.Counter]\nkind = receipt\nfolder = {folder}\n");
        test::FakeEscPosPrinter &kitchen = *installation.escpos("Kitchen");
        kitchen.setStatus(test::FakeEscPosPrinter::paperOut);
        QSignalSpy started(&FailureReporter::instance(), &FailureReporter::failureStarted);
        QSignalSpy cleared(&FailureReporter::instance(), &FailureReporter::failureCleared);
        const OrderModel order = mixedOrder();
        const OrderModel later = mixedOrder("1011");
        int receiptsOut = 0;
        auto service = std::make_unique<PrinterService>(PrinterService::printersOf(installation.config),
                                                        ledgerInDataFolder(), PrinterService::Context{});
        service->ledger().addReceiptListener([&receiptsOut](const OrderModel &, bool) { ++receiptsOut; });
        // Two polls, because the second one shows that neither the receipts nor the report of the
        // failure are repeated.
        for (int poll = 0; poll < 2; ++poll)
            QVERIFY_THROWS_EXCEPTION(IoError, test::awaitTask(service->printOrders({order, later})));
        // One receipt for each of the two orders; printing again at the second poll would make it
        // four.
        QCOMPARE(installation.files("Counter").size(), 2);
        QCOMPARE(kitchen.cuts().size(), 0);
        // The receipts are out, but an order counts as printed only when all its printers are
        // done, so the listener has not been called yet.
        QCOMPARE(receiptsOut, 0);
        QCOMPARE(startsOf(started, PrintFailure::printerKey() + ":Kitchen"), 1);
        QCOMPARE(startsOf(started, PrintFailure::printerKey()), 0);
        QVERIFY(PrintFailure::note(order).startsWith("not printed: "));
        const QString told = FailureReporter::instance().reason(PrintFailure::printerKey() + ":Kitchen");
        QVERIFY2(told.contains("paper"), qPrintable(told));

        // The paper is back after a restart: only the kitchen's tickets print.
        kitchen.setStatus(test::FakeEscPosPrinter::ready);
        // The new service is built from the journal on disk, which already has the two Counter
        // tickets. The listener belongs to the ledger of the service it was added to, so it has to
        // be added again.
        service = std::make_unique<PrinterService>(PrinterService::printersOf(installation.config),
                                                   ledgerInDataFolder(), PrinterService::Context{});
        service->ledger().addReceiptListener([&receiptsOut](const OrderModel &, bool) { ++receiptsOut; });
        for (int poll = 0; poll < 2; ++poll)
            QVERIFY(test::awaitTask(service->printOrders({order, later})));
        QCOMPARE(installation.files("Counter").size(), 2);
        QCOMPARE(kitchen.cuts().size(), 2);
        // Each order is now complete and is announced once, although two polls offered it.
        QCOMPARE(receiptsOut, 2);
        QVERIFY(PrintFailure::note(order).isEmpty());
        QVERIFY(!FailureReporter::instance().isFailing(PrintFailure::printerKey() + ":Kitchen"));
        QCOMPARE(startsOf(cleared, PrintFailure::printerKey() + ":Kitchen"), 1);
        // The Counter lines come from the service before the restart. The kitchen's failed
        // attempts are not among the sent ones.
        QCOMPARE(ticketsJournaled(), QStringList({"Counter", "Counter", "Kitchen", "Kitchen"}));
    }

    // An installation moving from its one [printing] printer to named ones: what the one printer
    // printed counts for the first customer receipt printer, and only the new kitchen printer
    // prints. The one printer's lines keep their form: no ticket member.
    void movingToNamedPrintersPrintsNothingAgain() {
        // Called again for the folder's path. This empties the folder that init() prepared, so the
        // settings have to be written once more.
        const QString legacyFolder = test::resetDataDirectory() + "/receipts";
        test::writeSettings(PrinterSetting{});
        const OrderModel order = mixedOrder();
        {
            PrinterService legacy = test::printingOn(std::make_shared<FolderPrintBackend>(legacyFolder),
                                                     ledgerInDataFolder(), PrinterService::Context{});
            QVERIFY(test::awaitTask(legacy.printOrders({order})));
        }
        const QList<QJsonObject> lines = test::journalLines(PrintJournal::defaultPath());
        QCOMPARE(lines.size(), 1);
        // QJsonObject returns its keys sorted, so the list is alphabetical and does not show the
        // order in which they were written.
        QCOMPARE(lines.front().keys(),
                 QStringList({"copies", "copy", "kind", "orderId", "outcome", "printer", "server", "time"}));

        // The kitchen comes first on purpose of the check: Counter is the second printer but the
        // first receipt printer, and it is the one that inherits the old print. Window, also a
        // receipt printer, does not inherit it and prints.
        test::PrinterInstallation installation("[printer.Kitchen]\nkind = kitchen\nfolder = {folder}\n"
                                               "[printer.Counter]\nkind = receipt\nfolder = {folder}\n"
                                               "[printer.Window]\nkind = receipt\nfolder = {folder}\n");
        PrinterService named(PrinterService::printersOf(installation.config), ledgerInDataFolder(),
                             PrinterService::Context{});
        QVERIFY(test::awaitTask(named.printOrders({order})));
        QCOMPARE(installation.files("Kitchen").size(), 1);
        QCOMPARE(installation.files("Counter").size(), 0);
        QCOMPARE(installation.files("Window").size(), 1);
        // "(none)" is the line of the former single printer, still in the journal as it was
        // written.
        QCOMPARE(ticketsJournaled(), QStringList({"(none)", "Kitchen", "Window"}));
    }
};

QTEST_MAIN(AutomaticTicketsTest)
#include "tst_automatic_tickets.moc"
