#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "config/station_config.h"
#include "escpos/escpos_print_backend.h"
#include "fake_escpos_printer.h"
#include "printer_installation.h"
#include "printing/pdf_generator.h"
#include "printing/print_backend_factory.h"
#include "printing/ticket_printing.h"
#include "printing/ticket_routing.h"
#include "run_task.h"
#include "scratch_data_dir.h"

#include "../receipt/sample_order.h"

using namespace tarvo;

namespace {

const QString serverLabel = QStringLiteral("orders.example");

QString pdfText(const QByteArray &pdf, const QStringList &options = {}) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ticket.pdf"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size())
        qFatal("cannot write %s", qPrintable(path));
    file.close();
    QProcess process;
    process.start(QStringLiteral("pdftotext"), options + QStringList{path, QStringLiteral("-")});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        qFatal("pdftotext failed: %s", process.readAllStandardError().constData());
    return QString::fromUtf8(process.readAllStandardOutput());
}

QList<QByteArray> filesIn(const QString &folder) {
    QList<QByteArray> files;
    const QDir dir(folder);
    for (const QString &name : dir.entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            files.append(file.readAll());
    }
    return files;
}

// Every word of the name stands on its own in the text: a long name may wrap, and on a receipt
// its price may stand between two of its words.
bool printsName(const QString &text, const QString &name) {
    const QStringList words = name.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return std::all_of(words.cbegin(), words.cend(), [&text](const QString &word) {
        return text.contains(
            QRegularExpression(QStringLiteral("(^| )%1( |$)").arg(QRegularExpression::escape(word))));
    });
}

test::DotPicture dotsOf(const QImage &image) {
    test::DotPicture picture{image.width() / 8, image.height(), {}};
    for (int y = 0; y < image.height(); ++y)
        picture.bits.append(reinterpret_cast<const char *>(image.constScanLine(y)), picture.rowBytes);
    return picture;
}

// An order of food and drink: a burger with an option, two drinks, a pizza and chips without a
// quantity.
OrderModel mixedOrder() {
    OrderModel order = test::sampleOrder(QStringLiteral("1010"));
    order.items = QStringLiteral("2x Burger - 5.5~no onions<br>1x Coca-Cola 330ml - 1.50<br>1x Beer - 3.00"
                                 "<br>1x Pizza Margherita - 9.00<br>Chips - 2.00");
    order.order_note = QStringLiteral("Ring twice\nALLERGY: peanuts");
    return order;
}

// "Kitchen: Burger, Chips / Bar": the item names a printer prints and the printers its ticket
// names as also having part of the order; "Bar: -": it prints nothing.
struct Expected {
    QString printer;
    QStringList items;
    QStringList alsoAt;
    bool nothing = false;
};

Expected expectedOf(const QString &line) {
    const qsizetype colon = line.indexOf(QLatin1Char(':'));
    Expected expected{line.left(colon), {}, {}, false};
    const QStringList halves = line.mid(colon + 1).split(QLatin1Char('/'));
    expected.nothing = halves.front().trimmed() == QLatin1String("-");
    if (!expected.nothing)
        expected.items = ItemFilter::wordsOf(halves.front());
    if (halves.size() > 1)
        expected.alsoAt = ItemFilter::wordsOf(halves.at(1));
    return expected;
}

} // namespace

/// Several printers of one installation, each given its part of an order and printing it as its
/// kind of ticket: read off the PDF files and the pictures an ESC/POS printer cut.
class TicketRoutingTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        test::resetDataDirectory();
        PrintBackendFactory::installEscPosMaker(
            [](const StationConfig &config) -> std::shared_ptr<PrintBackend> {
                return EscPosPrintBackend::fromConfig(config);
            });
    }

    void eachPrinterPrintsItsPart_data() {
        QTest::addColumn<QString>("printers"); // {folder}: a folder of its own; {escpos}: a fake printer
        QTest::addColumn<QString>("items");    // empty: the mixed order's
        QTest::addColumn<QStringList>("expected");
        const QString all = QStringLiteral("Burger, Coca-Cola 330ml, Beer, Pizza Margherita, Chips");
        QTest::newRow("one kitchen printer takes every item")
            << "[printer.Kitchen]\nkind = kitchen\nfolder = {folder}\n"
            << QString() << QStringList{"Kitchen: " + all};
        QTest::newRow("only and all but the same words, in any case")
            << "[printer.Bar]\nkind = kitchen\nonly = COLA, beer\nfolder = {folder}\n"
               "[printer.Kitchen]\nkind = Kitchen\nexcept = cola,Beer\nfolder = {folder}\n"
            << QString()
            << QStringList{"Bar: Coca-Cola 330ml, Beer / Kitchen",
                           "Kitchen: Burger, Pizza Margherita, Chips / Bar"};
        QTest::newRow("no item for the bar: no ticket, and no other ticket names it")
            << "[printer.Bar]\nkind = kitchen\nonly = cola, beer, water, juice\nfolder = {folder}\n"
               "[printer.Kitchen]\nkind = kitchen\nexcept = cola, beer, water, juice\nfolder = {folder}\n"
            << "2x Burger - 5.5<br>Chips - 2.00" << QStringList{"Bar: -", "Kitchen: Burger, Chips"};
        QTest::newRow("every printer a different kind and width")
            << "[printer.Counter]\nkind = receipt\nfolder = {folder}\npaper = 52mm\ncopies = 2\n"
               "[printer.Kitchen]\nkind = kitchen\nexcept = cola, beer, pizza\ndevice = {escpos}\nwidthDots "
               "= 576\n"
               "[printer.Bar]\nkind = kitchen\nonly = cola, beer\ndevice = {escpos}\nwidthDots = 384\n"
               "[printer.Oven]\nkind = kitchen\nonly = pizza\ndevice = {escpos}\nwidthDots = 512\ncopies = "
               "2\n"
               "[printer.Pass]\nkind = kitchen\npaper = 52mm\nfolder = {folder}\nonly = salad\n"
            << QString()
            << QStringList{"Counter: " + all, "Kitchen: Burger, Chips / Bar, Oven",
                           "Bar: Coca-Cola 330ml, Beer / Kitchen, Oven",
                           "Oven: Pizza Margherita / Kitchen, Bar", "Pass: -"};
    }

    void eachPrinterPrintsItsPart() {
        QFETCH(QString, printers);
        QFETCH(QString, items);
        QFETCH(QStringList, expected);
        const test::PrinterInstallation installation(printers);
        const StationConfig &config = installation.config;
        OrderModel order = mixedOrder();
        if (!items.isEmpty())
            order.items = items;

        // The printer panel's choices are the customer receipt's: no kitchen ticket takes them.
        PrinterSetting panel;
        panel.headDots = 384;
        panel.fontSize = 16;
        panel.copies = 3;
        for (const PrinterTicket &ticket : TicketRouting::route(order, config.printers()))
            test::runTask(printTicket(order, ticket, PrintBackendFactory::create(ticket.printer, config),
                                      panel, serverLabel));

        const QList<OrderItem> orderItems = order.getOrderItems();
        QCOMPARE(config.printers().size(), expected.size());
        for (const QString &line : expected) {
            const Expected want = expectedOf(line);
            const auto printer = std::find_if(config.namedPrinters.cbegin(), config.namedPrinters.cend(),
                                              [&want](const auto &p) { return p.name == want.printer; });
            QVERIFY2(printer != config.namedPrinters.cend(), qPrintable(want.printer));
            const int copies = want.nothing ? 0 : printer->copies.value_or(1);
            if (!installation.escpos(want.printer)) {
                const QList<QByteArray> files = installation.files(want.printer);
                QCOMPARE(files.size(), copies);
                for (const QByteArray &pdf : files) {
                    const QString text = pdfText(pdf).simplified();
                    for (const OrderItem &item : orderItems)
                        QVERIFY2(printsName(text, item.name) == want.items.contains(item.name.trimmed()),
                                 qPrintable(want.printer + QStringLiteral(", ") + item.name +
                                            QStringLiteral(":\n") + text));
                    const bool kitchen = printer->kind == PrinterDefinition::Kind::Kitchen;
                    QCOMPARE(text.contains(QStringLiteral("£")), !kitchen);
                    QCOMPARE(text.contains(QStringLiteral("Total Paid")), !kitchen);
                    if (!want.alsoAt.isEmpty())
                        QVERIFY2(text.contains(QStringLiteral("also at: ") +
                                               want.alsoAt.join(QStringLiteral(", "))),
                                 qPrintable(text));
                    else
                        QVERIFY2(!text.contains(QStringLiteral("also at")), qPrintable(text));
                }
            } else {
                // The picture of a ticket made from the expected items alone, at this printer's width.
                QList<OrderItem> wanted;
                for (const OrderItem &item : orderItems) {
                    if (want.items.contains(item.name.trimmed()))
                        wanted.append(item);
                }
                const auto backend = std::static_pointer_cast<EscPosPrintBackend>(
                    PrintBackendFactory::create(*printer, config));
                const test::DotPicture picture = dotsOf(
                    backend->picture(ticketDocument(order, PrinterTicket{*printer, wanted, want.alsoAt},
                                                    printer->settingFrom(panel), *backend, serverLabel)));
                QCOMPARE(picture.rowBytes * 8, printer->widthDots);
                const QList<test::PrintedCut> cuts = installation.escpos(want.printer)->cuts();
                QCOMPARE(cuts.size(), copies);
                for (const test::PrintedCut &cut : cuts)
                    QVERIFY2(cut.picture == picture, qPrintable(want.printer));
            }
        }
    }

    void kitchenTicketReadsFromAMetreAway_data() {
        QTest::addColumn<QString>("paper");
        QTest::newRow("80mm") << "Page size 80mm";
        QTest::newRow("52mm") << "Page size 52mm";
    }

    void kitchenTicketReadsFromAMetreAway() {
        QFETCH(QString, paper);
        PrinterDefinition kitchen;
        kitchen.name = QStringLiteral("Kitchen");
        kitchen.kind = PrinterDefinition::Kind::Kitchen;
        kitchen.pageFormat = paper;
        PrinterDefinition bar = kitchen;
        bar.name = QStringLiteral("Bar");
        kitchen.items = {ItemFilter::Mode::AllBut, {QStringLiteral("cola"), QStringLiteral("beer")}};
        bar.items = {ItemFilter::Mode::Only, {QStringLiteral("cola"), QStringLiteral("beer")}};
        const OrderModel order = mixedOrder();
        const std::optional<PrinterTicket> ticket = TicketRouting::ticketFor(order, kitchen, {kitchen, bar});
        QVERIFY(ticket);
        const QByteArray pdf =
            kitchenTicketPdf(order, *ticket, kitchen.settingFrom(PrinterSetting{}), serverLabel);
        const QString text = pdfText(pdf);

        // What to cook and for when first, the note whole, then who it is for; never money.
        qsizetype at = -1;
        for (const QString expected : {"Order 1010", "orders.example", "DELIVERY", "Due 2:45 PM",
                                       "also at: Bar", "2 x", "Burger", "• no onions", "Pizza Margherita",
                                       "Chips", "Note:", "Ring twice", "ALLERGY: peanuts", "Ann Lee"}) {
            const qsizetype found = text.indexOf(expected, at + 1);
            QVERIFY2(found > at, qPrintable(QStringLiteral("%1 out of place in:\n%2").arg(expected, text)));
            at = found;
        }
        for (const QString absent : {"£", "Total", "Paid", "5.50", "card", "Cola", "Beer"})
            QVERIFY2(!text.contains(absent), qPrintable(QStringLiteral("%1 in:\n%2").arg(absent, text)));

        // The due time stands taller than the items, and an item at least as tall as 12 pt text
        // (poppler's box of a word is 0.925 of its size).
        const QString boxes = pdfText(pdf, {QStringLiteral("-bbox")});
        const auto heightOf = [&boxes](const QString &word) {
            const QRegularExpression line(
                QStringLiteral("yMin=\"([0-9.]+)\" xMax=\"[0-9.]+\" yMax=\"([0-9.]+)\">") +
                QRegularExpression::escape(word) + QStringLiteral("<"));
            const QRegularExpressionMatch m = line.match(boxes);
            return m.hasMatch() ? m.captured(2).toDouble() - m.captured(1).toDouble() : 0.0;
        };
        QVERIFY2(heightOf(QStringLiteral("Due")) > heightOf(QStringLiteral("Burger")) * 1.2,
                 qPrintable(boxes));
        QVERIFY2(heightOf(QStringLiteral("Burger")) >= 12.0 * 0.925 - 0.01, qPrintable(boxes));
    }

    void singlePrinterSettingsPrintAsBefore_data() {
        QTest::addColumn<QByteArray>("printing");
        QTest::newRow("folder") << QByteArray("backend = folder\nfolder = {folder}\n");
        QTest::newRow("escpos at its own width")
            << QByteArray("backend = escpos\ndevice = {escpos}\nwidthDots = 512\n");
    }

    // An installation that names no printers: one customer receipt printer, printing byte for byte
    // what the receipt path always printed, with the printer panel's paper and copies.
    void singlePrinterSettingsPrintAsBefore() {
        QFETCH(QByteArray, printing);
        QTemporaryDir dir;
        test::FakeEscPosPrinter fake;
        printing.replace("{folder}", dir.filePath(QStringLiteral("receipts")).toUtf8())
            .replace("{escpos}", fake.device().toUtf8());
        const QString path = dir.filePath(QStringLiteral("tarvo.ini"));
        test::writeRaw(path, "[login]\nname = n\nsecret = s\n[printing]\n" + printing);
        const StationConfig config = StationConfig::fromFile(path);
        QCOMPARE(config.printers().size(), 1);
        const PrinterDefinition printer = config.printers().front();
        QCOMPARE(printer.kind, PrinterDefinition::Kind::Receipt);
        QCOMPARE(printer.name, QStringLiteral("Receipt"));

        PrinterSetting panel;
        panel.pageFormat = QStringLiteral("Page size 52mm");
        panel.copies = 2;
        panel.fontBold = true;
        const OrderModel order = mixedOrder();
        const QList<PrinterTicket> tickets = TicketRouting::route(order, config.printers());
        QCOMPARE(tickets.size(), 1);
        QCOMPARE(tickets.front().printer.settingFrom(panel), panel);
        test::runTask(printTicket(order, tickets.front(), PrintBackendFactory::create(printer, config), panel,
                                  serverLabel));
        if (config.printBackend == StationConfig::PrintBackendKind::Folder) {
            const QList<QByteArray> files = filesIn(dir.filePath(QStringLiteral("receipts")));
            QCOMPARE(files, QList<QByteArray>(2, receiptPdf(order, panel, serverLabel)));
        } else {
            const auto backend = EscPosPrintBackend::fromConfig(config);
            test::runTask(generatePDF(order, backend, panel, serverLabel));
            const QList<test::PrintedCut> cuts = fake.cuts();
            QCOMPARE(cuts.size(), 4);
            QCOMPARE(cuts.at(0).picture.rowBytes * 8, 512);
            for (const test::PrintedCut &cut : cuts)
                QVERIFY(cut.picture == cuts.at(2).picture);
        }
    }
};

QTEST_MAIN(TicketRoutingTest)
#include "tst_ticket_routing.moc"
