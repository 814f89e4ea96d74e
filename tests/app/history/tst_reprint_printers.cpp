/*
 * Records an order in a fresh history database, prints it again through the history controller,
 * and compares the PDF files in the printers' folders with what the history reports afterwards.
 * build() wires the parts together: the print ledger announces receipts and tickets to listeners
 * that write them to the history, and the controller reads its details and totals back from there.
 * A test calls build() before it touches the controller, since history, printer service and
 * controller do not exist until then. Printing runs asynchronously, so a test waits once after a
 * print and the plain checks behind it lean on that wait.
 */
#include <memory>

#include <QSignalSpy>
#include <QTest>

#include <sqlite3.h>

#include "controllers/history_controller.h"
#include "history/order_history.h"
#include "models/order_key.h"
#include "printing/print_journal.h"
#include "reporting/failure_reporter.h"
#include "services/dialog_service.h"
#include "system/json.h"

#include "await_task.h"
#include "printer_installation.h"
#include "sample_order.h"

using namespace tarvo;

namespace {

// A counter, a kitchen that takes the food and a bar that takes juice, which the order has none of.
const QString counterKitchenBar =
    "[printer.Counter]\nkind = receipt\ncopies = 2\nfolder = {folder}\n"
    "[printer.Kitchen]\nkind = kitchen\nexcept = cola, beer\nfolder = {folder}\n"
    "[printer.Bar]\nkind = kitchen\nonly = juice\nfolder = {folder}\n";

// Burger is on neither list in counterKitchenBar, Beer is on the kitchen's except list and no item
// is juice, so Counter prints the whole order, Kitchen a part of it and Bar nothing. The url is
// the server half of the order's key and has to match the server column that writeEarlierHistory()
// fills in, or selecting by key would not find that row.
OrderModel mixedOrder(const QString &id = QStringLiteral("1010")) {
    OrderModel order = test::sampleOrder(id);
    order.url = QStringLiteral("https://orders.example");
    order.items = QStringLiteral("2x Burger - 5.5<br>1x Coca-Cola 330ml - 1.50<br>1x Beer - 3.00");
    return order;
}

// What the history's details say of the order's prints, times and day left out:
// "Reprinted on till-1: Counter 2 copies, Kitchen".
QStringList printsShown(const HistoryController &controller) {
    // Both patterns take the space in front of them, so nothing is left before the colon: " Fri
    // 1st Mar 2:05 PM" would go entirely, the day first and then the clock. The year is optional.
    static const QRegularExpression day(" \\w{3} \\d{1,2}\\w{2} \\w{3}( \\d{4})?");
    static const QRegularExpression clock(" \\d{1,2}:\\d{2} [AP]M");
    QStringList lines = controller.selectedReceipts();
    for (QString &line : lines)
        line.remove(day).remove(clock);
    return lines;
}

// The file an earlier version wrote: its orders and one receipt per print, no tickets.
void writeEarlierHistory(const QString &path, const OrderModel &order, qint64 seenMs) {
    sqlite3 *db = nullptr;
    // A failed QCOMPARE or QVERIFY2 in a helper returns from the helper, not from the test, so the
    // caller has to ask QTest::currentTestFailed() before it goes on.
    QCOMPARE(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    // The JSON is pasted between single quotes as it is, so the order given here must hold no
    // apostrophe.
    const QByteArray fields = QByteArray::fromStdString(dumpJson(order.toJson()).toStdString());
    // The receipts table has no column for a printer or for copies, which is what the opening code
    // has to cope with. The order gets one automatic receipt (1) and, a minute later, one asked
    // for by hand (0); these become the "Printed" and "Reprinted" lines. Its day, 2024-03-01, is
    // the one the test later shows.
    const QByteArray sql =
        "CREATE TABLE orders(id INTEGER PRIMARY KEY, server TEXT NOT NULL, order_id TEXT NOT NULL, "
        "fields TEXT NOT NULL, placed_at TEXT NOT NULL, day TEXT NOT NULL, first_seen INTEGER NOT NULL, "
        "last_seen INTEGER NOT NULL, last_status TEXT, search TEXT NOT NULL, UNIQUE(server, order_id));\n"
        "CREATE TABLE receipts(order_row INTEGER NOT NULL REFERENCES orders(id) ON DELETE CASCADE, "
        "automatic INTEGER NOT NULL, printed_at INTEGER NOT NULL, station TEXT NOT NULL);\n"
        "CREATE VIRTUAL TABLE order_search USING fts5(search, content='orders', content_rowid='id', "
        "tokenize='trigram');\n"
        "INSERT INTO orders VALUES (1, 'https://orders.example', '" +
        order.order_id->toUtf8() + "', '" + fields + "', '2024-03-01T14:05:00.000', '2024-03-01', " +
        QByteArray::number(seenMs) + ", " + QByteArray::number(seenMs) + ", 'processing', 'x');\n" +
        "INSERT INTO receipts VALUES (1, 1, " + QByteArray::number(seenMs) + ", 'old-till');\n" +
        "INSERT INTO receipts VALUES (1, 0, " + QByteArray::number(seenMs + 60000) + ", 'old-till');\n";
    char *error = nullptr;
    const int rc = sqlite3_exec(db, sql.constData(), nullptr, nullptr, &error);
    // Copied before sqlite3_free() releases the text, and checked only after sqlite3_close(),
    // because a failing QVERIFY2 returns at once and would leave the file open.
    const QString message = error ? QString::fromUtf8(error) : QString();
    sqlite3_free(error);
    sqlite3_close(db);
    QVERIFY2(rc == SQLITE_OK, qPrintable(message));
}

} // namespace

/// Printing an order again from the history on the printers the operator chooses, read off what
/// each printer received and off the history's details and day totals.
class ReprintPrintersTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<test::PrinterInstallation> m_installation;
    std::unique_ptr<OrderHistory> m_history;
    std::unique_ptr<DialogService> m_dialogs;
    // Declared after the history and the dialogs, whose addresses it is given, so it is destroyed
    // before them.
    std::unique_ptr<HistoryController> m_controller;
    // Empty until build() has an installation's config to fill it from.
    std::optional<PrinterService> m_printer;
    // Receipts the ledger announced as automatic since the last build(); reprints do not count.
    int m_automaticReceipts = 0;

    // What the station's composition root builds for these printers.
    void build(const QString &printers) {
        // The controller goes first because it was given the history's address. The old history
        // goes before a new one opens the same database file.
        m_controller.reset();
        m_history.reset();
        // An empty text keeps the printers and folders of the previous build(), which lets a test
        // reopen the history as a restarted station would.
        if (!printers.isEmpty())
            m_installation = std::make_unique<test::PrinterInstallation>(printers);
        OrderHistory::Options options;
        // This name ends up in the history's lines, as in "Reprinted on till-1".
        options.station = "till-1";
        m_history = std::make_unique<OrderHistory>(options);
        m_history->open();
        m_printer.emplace(PrinterService::printersOf(m_installation->config), PrintLedger(),
                          PrinterService::Context::of(m_installation->config));
        // The listeners capture this address and not the member, so it holds until the next
        // build() replaces the history.
        OrderHistory *history = m_history.get();
        m_automaticReceipts = 0;
        // Called once per receipt print, not once per copy: Counter prints two copies and the
        // counter below still rises by one.
        m_printer->ledger().addReceiptListener([this, history](const OrderModel &o, bool automatic) {
            m_automaticReceipts += automatic ? 1 : 0;
            history->recordReceipt(o, automatic);
        });
        // A receipt event names no printer. The printer name and the copies in the details, such
        // as "Counter 2 copies", come by way of the ticket.
        m_printer->ledger().addTicketListener([history](const OrderModel &o, const PrintedTicket &ticket) {
            history->recordTicket(o, ticket.printer, ticket.copies, ticket.automatic, ticket.batch);
        });
        m_dialogs = std::make_unique<DialogService>();
        m_controller = std::make_unique<HistoryController>(
            HistoryController::Services{m_history.get(), *m_printer, m_dialogs.get()});
    }

    // Uses qFatal() because QVERIFY returns without a value and so cannot stand in a function that
    // returns a QString. Good for a printer with one copy; Counter with its two would end the run
    // here.
    [[nodiscard]] QString onlyFileText(const QString &printer) const {
        const QList<QByteArray> files = m_installation->files(printer);
        if (files.size() != 1)
            qFatal("%s: expected one ticket, found %d", qPrintable(printer), int(files.size()));
        return test::pdfText(files.front());
    }

private slots:
    // Runs before each data row too. The rows reuse order 1010, so a ledger or history left from
    // the row before would already know it. The failure reporter is one object for the whole
    // process and has to be emptied separately.
    void init() {
        test::resetDataDirectory();
        FailureReporter::instance().forgetAll();
        test::writeSettings(PrinterSetting{});
    }

    // What decides is how many printers can print this order, not how many are set up: with two or
    // more the operator is asked, with one it prints at once.
    void printAsksOnlyWhereThereIsAChoice_data() {
        QTest::addColumn<QString>("printers");
        QTest::addColumn<QStringList>("asked"); // "Name kind checked|unchecked|reason"; empty: no question
        QTest::addColumn<QStringList>("printedAtOnce");
        // The receipt printer stands last in the settings and is still expected first in the
        // question. Bar is listed but cannot be picked.
        QTest::newRow("receipt first and checked, kitchen unchecked, bar without items")
            << "[printer.Kitchen]\nkind = kitchen\nexcept = cola, beer\nfolder = {folder}\n"
               "[printer.Bar]\nkind = kitchen\nonly = juice\nfolder = {folder}\n"
               "[printer.Counter]\nkind = receipt\nfolder = {folder}\n"
            << QStringList{"Counter Customer receipt checked", "Kitchen Kitchen ticket unchecked",
                           "Bar Kitchen ticket No items of this order"}
            << QStringList{};
        QTest::newRow("one printer: no question") << "[printer.Counter]\nkind = receipt\nfolder = {folder}\n"
                                                  << QStringList{} << QStringList{"Counter"};
        // Bar takes only juice and the order has none, so of two printers one is left and no
        // question comes.
        QTest::newRow("one printer can print it")
            << "[printer.Counter]\nkind = receipt\nfolder = {folder}\n"
               "[printer.Bar]\nkind = kitchen\nonly = juice\nfolder = {folder}\n"
            << QStringList{} << QStringList{"Counter"};
        // With no receipt printer to prefer, the check falls on Bar, the first in the settings
        // that has an item to print, here the beer.
        QTest::newRow("kitchen printers only: the first that can print is checked")
            << "[printer.Bar]\nkind = kitchen\nonly = beer\nfolder = {folder}\n"
               "[printer.Kitchen]\nkind = kitchen\nfolder = {folder}\n"
            << QStringList{"Bar Kitchen ticket checked", "Kitchen Kitchen ticket unchecked"} << QStringList{};
    }
    void printAsksOnlyWhereThereIsAChoice() {
        QFETCH(QString, printers);
        QFETCH(QStringList, asked);
        QFETCH(QStringList, printedAtOnce);
        build(printers);
        const OrderModel order = mixedOrder();
        m_history->recordAnswer({order});
        // Attached before the call, since the result is read straight after printOrder() returns,
        // without waiting for a signal.
        QSignalSpy question(m_controller.get(), &HistoryController::reprintAsked);
        m_controller->printOrder(OrderKey::of(order).text());
        QStringList shown;
        // Without a question the list stays empty, which is what the rows with an empty "asked"
        // expect.
        if (!question.isEmpty()) {
            const auto choice = question.front().at(0).value<ReprintChoiceView>();
            QCOMPARE(choice.orderKey, OrderKey::of(order).text());
            // For a printer that cannot be picked the reason takes the place of the check state,
            // giving "Bar Kitchen ticket No items of this order".
            for (const ReprintPrinterView &printer : choice.printers)
                shown.append(printer.name + " " + printer.kind + " " +
                             (!printer.enabled  ? printer.reason
                              : printer.checked ? QStringLiteral("checked")
                                                : QStringLiteral("unchecked")));
        }
        QCOMPARE(shown, asked);
        // Names that the row's settings do not contain are looked up as well and must give no
        // files. When a question was asked, nothing may be printed before it is answered, so all
        // three counts are 0.
        for (const QString name : {"Counter", "Kitchen", "Bar"})
            QTRY_COMPARE(m_installation->files(name).size(), printedAtOnce.contains(name) ? 1 : 0);
    }

    void reprintOnChosenPrinters_data() {
        QTest::addColumn<QStringList>("chosen");
        QTest::addColumn<QString>("shown");
        // Kitchen is chosen first, yet the line names Counter first: the order of choosing does
        // not carry over to the history.
        QTest::newRow("receipt and kitchen")
            << QStringList{"Kitchen", "Counter"} << "Reprinted on till-1: Counter 2 copies, Kitchen";
        QTest::newRow("kitchen alone: the receipt was unchecked")
            << QStringList{"Kitchen"} << "Reprinted on till-1: Kitchen";
        QTest::newRow("receipt alone") << QStringList{"Counter"} << "Reprinted on till-1: Counter 2 copies";
    }
    // Each chosen printer prints its own ticket once with the mark; the others print nothing; the
    // order does not count as printed, so automatic printing still prints every ticket once.
    void reprintOnChosenPrinters() {
        QFETCH(QStringList, chosen);
        QFETCH(QString, shown);
        build(counterKitchenBar);
        const OrderModel order = mixedOrder();
        const QString key = OrderKey::of(order).text();
        m_history->recordAnswer({order});
        m_controller->selectOrder(key);
        QSignalSpy errors(m_dialogs.get(), &DialogService::messageRequested);
        m_controller->printOrderOn(key, chosen);
        // Waits for the history line and not for the files. Once it names the chosen printers
        // their tickets are done, so the file counts below need no wait.
        QTRY_COMPARE(printsShown(*m_controller), QStringList{shown});
        QCOMPARE(errors.size(), 0);

        // Two copies are two files in the folder.
        QCOMPARE(m_installation->files("Counter").size(), chosen.contains("Counter") ? 2 : 0);
        QCOMPARE(m_installation->files("Kitchen").size(), chosen.contains("Kitchen") ? 1 : 0);
        QCOMPARE(m_installation->files("Bar").size(), 0);
        if (chosen.contains("Counter")) {
            const QString receipt = test::pdfText(m_installation->files("Counter").front());
            // 0xA3 is the pound sign: the receipt shows prices, and the kitchen ticket further
            // down must show none.
            QVERIFY2(receipt.startsWith("REPRINT ") && receipt.contains("Beer") &&
                         receipt.contains(QChar(0xA3)),
                     qPrintable(receipt));
        }
        if (chosen.contains("Kitchen")) {
            const QString kitchen = onlyFileText("Kitchen");
            QVERIFY2(kitchen.contains("REPRINT") && kitchen.contains("Burger") && !kitchen.contains("Beer") &&
                         !kitchen.contains(QChar(0xA3)),
                     qPrintable(kitchen));
        }
        m_controller->showDay("2024-03-01");
        // One reprint however many printers took part, and also when the kitchen printed alone.
        // The day is the order's own, not the day of printing.
        QCOMPARE(m_controller->totals().reprints, 1);
        QCOMPARE(m_controller->totals().receipts, 0);

        // The automatic path prints on top of the reprints. With both chosen, Counter goes from 2
        // to 4 files and Kitchen from 1 to 2; with Kitchen alone, Counter goes from 0 to 2.
        QVERIFY(test::awaitTask(m_printer->printOrders({order})));
        QCOMPARE(m_installation->files("Counter").size(), chosen.contains("Counter") ? 4 : 2);
        QCOMPARE(m_installation->files("Kitchen").size(), chosen.contains("Kitchen") ? 2 : 1);
        QCOMPARE(m_automaticReceipts, 1);
    }

    // A printer that fails is told by name; the other chosen printer prints.
    void failingPrinterIsToldAndTheOtherPrints() {
        build(counterKitchenBar);
        // Index 1 is Kitchen, the second section of counterKitchenBar. A plain file under the
        // folder's name makes writing a ticket there fail.
        QDir(m_installation->config.printers().at(1).folder).removeRecursively();
        test::writeRaw(m_installation->config.printers().at(1).folder, "a file where the folder was");
        const OrderModel order = mixedOrder();
        m_history->recordAnswer({order});
        m_controller->selectOrder(OrderKey::of(order).text());
        QSignalSpy errors(m_dialogs.get(), &DialogService::messageRequested);
        m_controller->printOrderOn(OrderKey::of(order).text(), {"Counter", "Kitchen"});
        QTRY_COMPARE(errors.size(), 1);
        const QString told = errors.front().at(1).toString();
        // What follows the colon is the cause of the failure, so just the beginning is compared.
        QVERIFY2(told.startsWith("The kitchen ticket could not be printed on Kitchen: "), qPrintable(told));
        // Counted without a wait, so the message has to come after both of Counter's copies are
        // written.
        QCOMPARE(m_installation->files("Counter").size(), 2);
        // The failed ticket leaves no trace in the history.
        QTRY_COMPARE(printsShown(*m_controller), QStringList{"Reprinted on till-1: Counter 2 copies"});
    }

    // A history file of the earlier version opens with its receipts as its one receipt printer's,
    // counts as before, and records each printer's tickets from now on; opening it again adds
    // nothing.
    void earlierHistoryFileOpensAndRecordsEachPrinter() {
        const OrderModel earlier = mixedOrder("1001");
        // Has to be in place before build() opens the history, so that an existing file is opened
        // and not a new one created.
        writeEarlierHistory(OrderHistory::defaultPath(), earlier, QDateTime::currentMSecsSinceEpoch());
        if (QTest::currentTestFailed())
            return;
        const OrderModel later = mixedOrder("1002");
        // The first round opens the earlier file and prints the later order; the second opens the
        // result again and must find the same lines and totals.
        for (int open = 0; open < 2; ++open) {
            build(open == 0 ? counterKitchenBar : QString());
            m_controller->selectOrder(OrderKey::of(earlier).text());
            // The old rows name no printer, so "Receipt" stands in its place, and they keep their
            // own station's name although this station is till-1.
            QCOMPARE(printsShown(*m_controller),
                     QStringList({"Printed on old-till: Receipt", "Reprinted on old-till: Receipt"}));
            // Printed in the first round alone, so in the second the later order's line can come
            // only from the file.
            if (open == 0)
                QVERIFY(test::awaitTask(m_printer->printOrders({later})));
            m_controller->selectOrder(OrderKey::of(later).text());
            QCOMPARE(printsShown(*m_controller), QStringList{"Printed on till-1: Counter 2 copies, Kitchen"});
            m_controller->showDay("2024-03-01");
            // Two receipts are the automatic ones of the earlier and the later order; the one
            // reprint is the earlier order's second receipt.
            QCOMPARE(m_controller->totals().receipts, 2);
            QCOMPARE(m_controller->totals().reprints, 1);
        }
    }
};

// Runs on a QCoreApplication, without a display. The .moc include is needed because the Q_OBJECT
// class is defined in a .cpp file.
QTEST_GUILESS_MAIN(ReprintPrintersTest)
#include "tst_reprint_printers.moc"
