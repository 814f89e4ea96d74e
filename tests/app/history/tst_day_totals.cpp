/*
 * Records orders in a real history file and checks what one day of them adds up to wherever the
 * figures appear: the controller's totals, the QML panel, the CSV export and the printed PDF.
 * Tests write orders as short text rows, which controllerWith() parses, records and shows for 1
 * March 2024. Further tests cover a history that cannot be read, the local day of an order and the
 * escaping of CSV cells. init() gives every test an empty data directory, history and printer
 * folder. The controller works on plain pointers to the history and the dialogs, so it has to be
 * destroyed before them.
 */
#include <memory>

#include <QDir>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>
#include <time.h>

#include "config/data_directory.h"
#include "controllers/history_controller.h"
#include "history/day_totals_csv.h"
#include "history/order_history.h"
#include "models/penny_amount.h"
#include "printing/folder_print_backend.h"
#include "quick_test_setup.h"
#include "reporting/failure_reporter.h"
#include "scratch_data_dir.h"
#include "services/dialog_service.h"
#include "single_printer.h"

using namespace tarvo;

namespace {

// The groups by server are expected under the host name alone: serverB appears as b.example,
// without its port and path.
const QString serverA = "https://a.example";
const QString serverB = "https://b.example:8443/shop";

// "A|id|time|status|total|payment|fulfilment|discount|delivery": one order as a server sent it.
OrderModel orderFrom(const QString &row) {
    // Empty parts are kept, so a row ending in "|" still has its ninth field, an empty delivery
    // charge. All nine must be present because at() accepts no index past the end.
    const QStringList f = row.split('|');
    OrderModel o;
    o.url = f.at(0) == "A" ? serverA : serverB;
    o.order_id = f.at(1);
    o.order_time = f.at(2);
    o.order_status = f.at(3);
    o.order_total = f.at(4);
    o.payment_method = f.at(5);
    o.delivery_collection = f.at(6);
    o.discount_value = f.at(7);
    o.delivery_value = f.at(8);
    o.customer_name = "Ann";
    o.customer_tel = "0700";
    o.delAdd = "1 Road";
    o.items = "1x Burger - 5.50";
    o.order_for_time = f.at(2);
    return o;
}

// "card:2:15.50 cash:1:7.25"
QString groups(const QList<DayTotals::Group> &list) {
    QStringList parts;
    // The groups are joined in the order they come, so comparing the text also checks their
    // sorting.
    for (const DayTotals::Group &g : list)
        parts << g.name + ":" + QString::number(g.orders) + ":" + PennyAmount::decimal(g.pennies);
    return parts.join(' ');
}

// Runs pdftotext with "-" as the output name, which sends the text to standard output. The -layout
// option keeps a label and its amount on one line, as the receipt checks need. A tool that is not
// installed, hangs for a minute or reports an error ends the whole run through qFatal, since no
// receipt could be judged without it.
QString pdfText(const QString &path) {
    QProcess tool;
    tool.start("pdftotext", {"-layout", path, "-"});
    if (!tool.waitForFinished(60000) || tool.exitCode() != 0)
        qFatal("pdftotext failed on %s", qPrintable(path));
    return QString::fromUtf8(tool.readAllStandardOutput());
}

// The figure rows of the day totals panel drawn over `controller`, as "label: value" lines.
QStringList panelRows(HistoryController &controller) {
    // The engine is declared first so that it is destroyed last, after the component and the panel
    // that depend on it.
    QQmlEngine engine;
    test::addStationImports(&engine);
    QQmlComponent component(&engine);
    component.setData("import Tarvo\nDayTotalsPanel { width: 600; height: 2000 }", QUrl());
    const std::unique_ptr<QObject> panel(component.createWithInitialProperties(
        {{QStringLiteral("controller"), QVariant::fromValue(static_cast<QObject *>(&controller))}}));
    // A panel that fails to load leaves a null entry in the list below, which the walk skips. The
    // result is then an empty list, and the warning tells why the caller's check fails.
    if (!panel)
        qWarning() << component.errors();
    QStringList rows;
    // Walks the tree breadth first: an item is taken from the front and its visual children go to
    // the back. Going by childItems() also reaches items that a repeater makes, which need not be
    // QObject children of the panel.
    QList<QQuickItem *> items{qobject_cast<QQuickItem *>(panel.get())};
    while (!items.isEmpty()) {
        QQuickItem *item = items.takeFirst();
        if (!item)
            continue;
        // property() gives an invalid QVariant for a name the item does not have, so an item
        // counts as a figure row when it has both a label and a value, whatever its QML type.
        const QVariant label = item->property("label");
        const QVariant value = item->property("value");
        if (label.isValid() && value.isValid())
            rows.append(label.toString() + ": " + value.toString());
        items.append(item->childItems());
    }
    return rows;
}

// Collapses the runs of spaces that -layout puts between columns, so "Orders (3)      £22.75"
// becomes "Orders (3) £22.75". It goes line by line because QString::simplified() on the whole
// text would turn the line breaks into spaces as well.
QString simplified(const QString &text) {
    QStringList lines;
    for (const QString &line : text.split('\n'))
        lines << line.simplified();
    return lines.join('\n');
}

} // namespace

// A day's totals as the History page shows them, exports them and prints them, from orders
// recorded as the poll records them.
class TestDayTotals : public QObject {
    Q_OBJECT

private:
    // The declaration order matters: members are destroyed from the last to the first, so the
    // controller goes before the history and the dialogs it points to.
    std::unique_ptr<QTemporaryDir> m_printer;
    std::unique_ptr<DialogService> m_dialogs;
    std::unique_ptr<OrderHistory> m_history;
    std::unique_ptr<HistoryController> m_controller;

    // Records the rows as one answer, then builds a controller over the history and shows 1 March
    // 2024. A test about another day calls showDay() again on the result. An empty list is allowed
    // and adds no order, which the test of the unreadable history relies on.
    HistoryController &controllerWith(const QStringList &rows) {
        QList<OrderModel> orders;
        for (const QString &row : rows)
            orders << orderFrom(row);
        m_history->recordAnswer(orders);
        m_controller = std::make_unique<HistoryController>(HistoryController::Services{
            m_history.get(), test::printingOn(std::make_shared<FolderPrintBackend>(m_printer->path())),
            m_dialogs.get()});
        m_controller->showDay("2024-03-01");
        return *m_controller;
    }

    [[nodiscard]] qsizetype printedJobs() const {
        return QDir(m_printer->path()).entryList(QDir::Files).size();
    }

private slots:
    void initTestCase() {
        // A zone with a summer time, so that a day's edges and the hour the clocks skip are real.
        qputenv("TZ", "Europe/London");
        // Makes the C library take up the new TZ value. This has to happen before any test
        // converts a time.
        tzset();
        test::prepareQuickTests();
    }

    // The data directory is emptied before the history is opened, since the history file lives in
    // it. The new temporary folder starts the count of printed files at zero for every data row.
    void init() {
        test::resetDataDirectory();
        FailureReporter::instance().forgetAll();
        m_printer = std::make_unique<QTemporaryDir>();
        m_dialogs = std::make_unique<DialogService>(nullptr);
        m_history = std::make_unique<OrderHistory>(OrderHistory::Options{});
        m_history->open();
    }
    // The controller goes first because it still holds a pointer to the history.
    void cleanup() {
        m_controller.reset();
        m_history.reset();
    }

    void figuresCsvAndSummaryReceipt_data() {
        QTest::addColumn<QStringList>("orders");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("paid");
        QTest::addColumn<QString>("toPay");
        QTest::addColumn<QString>("byPayment");
        QTest::addColumn<QString>("byFulfilment");
        QTest::addColumn<QString>("byServer");
        QTest::addColumn<QString>("discounts");
        QTest::addColumn<QString>("delivery");
        QTest::addColumn<int>("ended");
        QTest::addColumn<QStringList>("unreadable");

        // The sum is 12.50 + 7.25 + 3 = 22.75. "card" and "Card" form one group, and " Cash "
        // loses its spaces and its capital. Card money counts as paid (12.50 + 3 = 15.50) and cash
        // as still to pay (7.25). The groups come sorted by name: collection stands before
        // delivery although a delivery was recorded first and delivery has the larger sum.
        QTest::newRow("mixed payments, servers, discounts and charges")
            << QStringList{"A|1|2024-03-01 12:00:00|accepted|12.50|card|Delivery|0|2.50",
                           "A|2|2024-03-01 13:00:00|completed|7.25| Cash |collection||",
                           "B|1|2024-03-01 18:30:00|processing|3|Card|delivery|1.50|0"}
            << 3 << "22.75"
            << "15.50"
            << "7.25"
            << "card:2:15.50 cash:1:7.25"
            << "collection:1:7.25 delivery:2:15.50"
            << "a.example:2:19.75 b.example:1:3.00"
            << "1.50"
            << "2.50" << 0 << QStringList{};
        // An order whose total cannot be read still counts as an order but adds nothing: five
        // orders, yet 12 + 12.5 = 24.50. An empty total and one with a thousands comma are listed
        // as unreadable just like "garbage"; missing decimals are accepted.
        QTest::newRow("odd totals")
            << QStringList{"A|1|2024-03-01 12:00:00|accepted||card|Delivery|0|",
                           "A|2|2024-03-01 12:01:00|accepted|12|card|Delivery|0|",
                           "A|3|2024-03-01 12:02:00|accepted|12.5|card|Delivery|0|",
                           "A|4|2024-03-01 12:03:00|accepted|1,200.00|card|Delivery|0|",
                           "A|5|2024-03-01 12:04:00|accepted|garbage|card|Delivery|0|"}
            << 5 << "24.50"
            << "24.50"
            << "0.00"
            << "card:5:24.50"
            << "delivery:5:24.50"
            << "a.example:5:24.50"
            << "0.00"
            << "0.00" << 0
            << QStringList{"1 · a.example order_total \"\"", "4 · a.example order_total \"1,200.00\"",
                           "5 · a.example order_total \"garbage\""};
        // A half penny rounds away from zero on both sides: 0.01 + 2.34 + 2.35 - 1.01 = 3.69.
        // Rounding the refund of -1.005 to -1.00 would give 3.70.
        QTest::newRow("half up past the pennies, and a refund")
            << QStringList{"A|1|2024-03-01 12:00:00|accepted|0.005|cash|Delivery|0|",
                           "A|2|2024-03-01 12:01:00|accepted|2.344|cash|Delivery|0|",
                           "A|3|2024-03-01 12:02:00|accepted|2.345|cash|Delivery|0|",
                           "A|4|2024-03-01 12:03:00|accepted|-1.005|cash|Delivery|0|"}
            << 4 << "3.69"
            << "0.00"
            << "3.69"
            << "cash:4:3.69"
            << "delivery:4:3.69"
            << "a.example:4:3.69"
            << "0.00"
            << "0.00" << 0 << QStringList{};
        // Cancelled and refunded orders appear in the ended count alone. Their totals, discounts
        // (5) and delivery charges (3) stay out of every sum, and b.example gets no group because
        // its one order has ended. " Refunded " shows that spaces and capitals in a status do not
        // matter.
        QTest::newRow("ended orders apart")
            << QStringList{"A|1|2024-03-01 12:00:00|accepted|10.00|card|Delivery|1|2",
                           "A|2|2024-03-01 12:01:00|cancelled|50.00|card|Delivery|5|3",
                           "B|3|2024-03-01 12:02:00| Refunded |20|cash|Collection|0|"}
            << 1 << "10.00"
            << "10.00"
            << "0.00"
            << "card:1:10.00"
            << "delivery:1:10.00"
            << "a.example:1:10.00"
            << "1.00"
            << "2.00" << 2 << QStringList{};
        // The day includes its first second, 00:00:00. The orders one second before it and one
        // second after the next midnight belong to the neighbouring days.
        QTest::newRow("the local day only")
            << QStringList{"A|1|2024-02-29 23:59:59|accepted|5|card|Delivery|0|",
                           "A|2|2024-03-01 00:00:00|accepted|7|card|Delivery|0|",
                           "A|3|2024-03-02 00:00:01|accepted|9|card|Delivery|0|"}
            << 1 << "7.00"
            << "7.00"
            << "0.00"
            << "card:1:7.00"
            << "delivery:1:7.00"
            << "a.example:1:7.00"
            << "0.00"
            << "0.00" << 0 << QStringList{};
        // Unreadable extras leave the order's total in the sum and are listed one by one, so the
        // first order gives two lines. The discount of -2 adds nothing to the discounts and is not
        // listed, and a charge of blanks counts as none given, unlike an empty order total, which
        // is listed.
        QTest::newRow("unreadable discount and charge")
            << QStringList{"A|1|2024-03-01 12:00:00|accepted|10|card|Delivery|x|1,5",
                           "A|2|2024-03-01 12:01:00|accepted|10|card|Delivery|-2|  "}
            << 2 << "20.00"
            << "20.00"
            << "0.00"
            << "card:2:20.00"
            << "delivery:2:20.00"
            << "a.example:2:20.00"
            << "0.00"
            << "0.00" << 0
            << QStringList{"1 · a.example discount_value \"x\"", "1 · a.example delivery_value \"1,5\""};
    }
    void figuresCsvAndSummaryReceipt() {
        QFETCH(QStringList, orders);
        QFETCH(int, count);
        QFETCH(QString, total);
        QFETCH(QString, paid);
        QFETCH(QString, toPay);
        QFETCH(QString, byPayment);
        QFETCH(QString, byFulfilment);
        QFETCH(QString, byServer);
        QFETCH(QString, discounts);
        QFETCH(QString, delivery);
        QFETCH(int, ended);
        QFETCH(QStringList, unreadable);

        HistoryController &controller = controllerWith(orders);
        const DayTotals &t = controller.totals();
        QCOMPARE(t.orders, count);
        QCOMPARE(PennyAmount::decimal(t.total), total);
        QCOMPARE(PennyAmount::decimal(t.paid), paid);
        QCOMPARE(PennyAmount::decimal(t.toPay), toPay);
        QCOMPARE(groups(t.byPayment), byPayment);
        QCOMPARE(groups(t.byFulfilment), byFulfilment);
        QCOMPARE(groups(t.byServer), byServer);
        QCOMPARE(PennyAmount::decimal(t.discounts), discounts);
        QCOMPARE(PennyAmount::decimal(t.deliveryCharges), delivery);
        QCOMPARE(t.ended, ended);
        QCOMPARE(controller.dayTotalsView().unreadable, unreadable);
        QCOMPARE(controller.dayTotalsView().total, "£" + total);
        // The panel reads the same figures from the controller's typed value.
        const QStringList shown = panelRows(controller);
        QVERIFY2(shown.contains(QStringLiteral("Orders (%1): £%2").arg(count).arg(total)),
                 qPrintable(shown.join('\n')));
        // Taking the first group needs at least one order that has not ended, so every data row
        // has to contain one.
        const DayTotals::Group &firstPayment = t.byPayment.first();
        QVERIFY(shown.contains(QStringLiteral("%1 (%2): %3")
                                   .arg(firstPayment.name)
                                   .arg(firstPayment.orders)
                                   .arg(PennyAmount::shown(firstPayment.pennies))));

        // The CSV file: the same figures, one row each.
        const QString path = controller.exportDayCsv();
        QCOMPARE(QFileInfo(path).fileName(), "day-totals-2024-03-01.csv");
        const QByteArray csv = test::readRaw(path);
        // The file starts with the three bytes of the UTF-8 byte order mark, which spreadsheet
        // programs use to recognise the encoding. They are cut off before the rows are split, or
        // the first row would not compare equal.
        QVERIFY(csv.startsWith("\xEF\xBB\xBF"));
        const QStringList rows = QString::fromUtf8(csv.mid(3)).split("\r\n", Qt::SkipEmptyParts);
        // Rows have four cells, and a cell without a figure stays empty between its commas. That
        // is why the day row ends in two commas and the paid row has two before its amount.
        QCOMPARE(rows.at(0), "Day,2024-03-01,,");
        QVERIFY2(rows.contains(QString("Orders,All,%1,%2").arg(count).arg(total)),
                 qPrintable(rows.join('\n')));
        QVERIFY(rows.contains("Paid,To pay (cash),," + toPay));
        QVERIFY(rows.contains("Discounts,,," + discounts));
        QVERIFY(rows.contains(QString("Ended,Not in the sums,%1,").arg(ended)));
        QCOMPARE(rows.filter(QRegularExpression("^Unreadable,")).size(), unreadable.size());

        // The summary receipt on the counter's printer, read back from its PDF.
        controller.printDaySummary();
        // The file may appear some time after printDaySummary() has returned, so the count is
        // tried repeatedly. Exactly one file is expected, which makes it right to read the first
        // one below.
        QTRY_COMPARE(QDir(m_printer->path()).entryList(QDir::Files).size(), 1);
        const QString text = simplified(pdfText(
            QDir(m_printer->path()).filePath(QDir(m_printer->path()).entryList(QDir::Files).first())));
        QVERIFY2(text.contains(QString("Orders (%1) £%2").arg(count).arg(total)), qPrintable(text));
        QVERIFY2(text.contains("To pay (cash) £" + toPay), qPrintable(text));
        QVERIFY2(text.contains(QString("Ended orders, not in the sums: %1").arg(ended)), qPrintable(text));
        for (const QString &line : unreadable)
            QVERIFY2(text.contains(line), qPrintable(line + " not in\n" + text));
    }

    // A history that cannot be read is no day without orders: the page gives the reason in place of
    // the figures, and neither a summary of zeros is printed nor a CSV of zeros saved. The figures
    // come back by themselves once the file can be read.
    void unreadableHistoryGivesNoFigures_data() {
        QTest::addColumn<QString>("cause");
        QTest::newRow("locked by another program") << "locked";
        QTest::newRow("a folder in its place") << "folder";
    }
    void unreadableHistoryGivesNoFigures() {
        QFETCH(QString, cause);
        const QString path = OrderHistory::defaultPath();
        m_history->recordAnswer({orderFrom("A|1|2024-03-01 12:00:00|accepted|12.50|card|Delivery|0|")});
        // Closes the test's own connection before the file is locked or replaced. The order
        // recorded above is what must come back in the locked case.
        m_history.reset();
        sqlite3 *other = nullptr;
        if (cause == "locked") {
            QCOMPARE(sqlite3_open(path.toUtf8().constData(), &other), SQLITE_OK);
            // The transaction is left open on purpose: the other connection keeps its lock until
            // release() commits.
            QCOMPARE(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        } else {
            QVERIFY(QFile::remove(path));
            // Creating the inner folder also creates a directory at the history's own path, so no
            // database can be opened there.
            QVERIFY(QDir().mkpath(path + "/inside"));
        }
        // Runs twice when the test passes, once in the middle and once from the guard, so it has
        // to be repeatable. The second run finds no open connection and no directory, and leaves
        // alone the database file the history has made by then.
        const auto release = [&] {
            if (other) {
                sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
                sqlite3_close(other);
                other = nullptr;
            }
            if (QFileInfo(path).isDir())
                QDir(path).removeRecursively();
        };
        // A failing QVERIFY or QCOMPARE returns from the function at once; the guard then still
        // lifts the lock or removes the folder. It holds a copy of the lambda, but the captures
        // are references, so both see the same connection.
        auto releaseAtTheEnd = qScopeGuard(release);
        OrderHistory::Options options;
        // A short retry lets the history find the file readable again well within the five seconds
        // allowed below.
        options.retryInterval = std::chrono::milliseconds(100);
        m_history = std::make_unique<OrderHistory>(options);
        m_history->open();
        QSignalSpy dialogs(m_dialogs.get(), &DialogService::messageRequested);
        HistoryController &controller = controllerWith({});

        QVERIFY2(controller.dayTotalsProblem().contains("cannot be read") &&
                     controller.dayTotalsProblem().contains(path),
                 qPrintable(controller.dayTotalsProblem()));
        // The view must equal a default one, so that the page has no zeros to show as if they were
        // figures.
        QCOMPARE(controller.dayTotalsView(), DayTotalsView());
        QCOMPARE(controller.exportDayCsv(), QString());
        QVERIFY(!QFileInfo::exists(DataDirectory::filePath("exports/day-totals-2024-03-01.csv")));
        controller.printDaySummary();
        // Gives queued work a turn, so that a print job started by mistake could show up before
        // the files are counted.
        QCoreApplication::processEvents();
        QCOMPARE(printedJobs(), 0);
        // One message per refused action, in the order of the calls: first the export, then the
        // summary.
        QCOMPARE(dialogs.size(), 2);
        QVERIFY2(dialogs.at(0).at(1).toString().startsWith("The day totals were not saved. The figures of "),
                 qPrintable(dialogs.at(0).at(1).toString()));
        QVERIFY2(dialogs.at(1).at(1).toString().startsWith("The day summary was not printed. "),
                 qPrintable(dialogs.at(1).at(1).toString()));

        release();
        QTRY_VERIFY_WITH_TIMEOUT(controller.dayTotalsProblem().isEmpty(), 5000);
        // The locked file still has the order recorded at the start. In the other case that file
        // was deleted, so the new history is empty. The export below must succeed in both cases: a
        // readable day without orders is a valid day.
        QCOMPARE(controller.totals().orders, cause == "locked" ? 1 : 0);
        QVERIFY(!controller.exportDayCsv().isEmpty());
    }

    // The day an order counts on is the station's: a time sent with its zone is read on the local
    // clock, and one written without a zone keeps its day even in the hour the clocks skip.
    void dayOfAnOrderIsTheLocalDay_data() {
        QTest::addColumn<QString>("placed");
        QTest::addColumn<QString>("day");
        // London clocks jump from 01:00 to 02:00 on this day, so 01:30 does not exist there; the
        // order must still count on the date as written.
        QTest::newRow("the hour the clocks skip in spring") << "2024-03-31 01:30:00"
                                                            << "2024-03-31";
        // Summer time is one hour ahead of UTC, so 23:30Z on 30 June is 00:30 on 1 July in London.
        QTest::newRow("UTC past local midnight in summer") << "2024-06-30T23:30:00Z"
                                                           << "2024-07-01";
        // 00:30 at +02:00 is 22:30 UTC, which is 23:30 on 30 June in London.
        QTest::newRow("an offset before local midnight") << "2024-07-01T00:30:00+02:00"
                                                         << "2024-06-30";
    }
    void dayOfAnOrderIsTheLocalDay() {
        QFETCH(QString, placed);
        QFETCH(QString, day);
        HistoryController &controller = controllerWith({"A|1|" + placed + "|accepted|7|card|Delivery|0|"});
        // controllerWith() has shown 1 March, where this order does not belong, so the day under
        // test is chosen here.
        controller.showDay(day);
        QCOMPARE(controller.totals().orders, 1);
        QCOMPARE(controller.dayTotalsView().total, QString("£7.00"));
    }

    void csvCellsAreQuotedAndNeverFormulas() {
        // A cell that starts with =, +, - or @ gets an apostrophe in front, so that a spreadsheet
        // takes it as text and not as a formula. A cell with a comma or a quote is put in quotes
        // and its inner quotes are doubled. The order id here needs both: =HYPERLINK("x") becomes
        // '=HYPERLINK(""x"") inside a quoted cell. The total of 1,200.00 is unreadable, so the
        // +cmd group has one order and 0.00.
        HistoryController &controller =
            controllerWith({"A|=HYPERLINK(\"x\")|2024-03-01 12:00:00|accepted|1,200.00|+cmd|a,b|0|",
                            "A|2|2024-03-01 12:01:00|accepted|5|@sum|-x|0|"});
        const QStringList rows = QString::fromUtf8(test::readRaw(controller.exportDayCsv()).mid(3))
                                     .split("\r\n", Qt::SkipEmptyParts);
        QVERIFY2(rows.contains("Payment method,'+cmd,1,0.00"), qPrintable(rows.join('\n')));
        QVERIFY(rows.contains("Payment method,'@sum,1,5.00"));
        QVERIFY(rows.contains("Delivery or collection,\"a,b\",1,0.00"));
        QVERIFY(rows.contains("Delivery or collection,'-x,1,5.00"));
        QVERIFY2(rows.contains("Unreadable,\"'=HYPERLINK(\"\"x\"\") · a.example: order_total 1,200.00\",,"),
                 qPrintable(rows.join('\n')));
    }
};

// Pulls the statically linked QML module into this program, so that the "import Tarvo" in
// panelRows() can be resolved.
Q_IMPORT_QML_PLUGIN(TarvoPlugin)

QTEST_MAIN(TestDayTotals)
#include "tst_day_totals.moc"
