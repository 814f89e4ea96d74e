/*
 * Checks the PDF bytes from receiptPdf(), mostly through poppler's command line tools: pdffonts
 * for fonts, pdfinfo for page count and size, pdftotext for text and word positions. A test builds
 * an order and a PrinterSetting, renders them, and popplerOutput() hands the bytes to a tool by
 * way of a temporary file. The long receipt test also lays out the same order with ReceiptLayout
 * and holds the PDF's pages against that. The tools must be on the PATH, since one that cannot run
 * aborts the program instead of failing a row.
 */
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include "printing/pdf_generator.h"
#include "receipt/receipt_layout.h"
#include "sample_order.h"

using namespace tarvo;

namespace {

PrinterSetting setting(bool bold, const QString &format = "Page size 80mm", double size = 12,
                       bool fit = false) {
    PrinterSetting s;
    s.fontBold = bold;
    s.pageFormat = format;
    s.fontSize = size;
    s.fitPageToReceipt = fit;
    s.showUnderLine = true;
    return s;
}

// Runs a poppler tool on the PDF and gives its standard output.
QString popplerOutput(const QString &tool, const QByteArray &pdf, const QStringList &extraArgs = {}) {
    QTemporaryDir dir;
    const QString path = dir.filePath("receipt.pdf");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size())
        qFatal("cannot write %s", qPrintable(path));
    // The tool is a separate process and sees only what has been flushed to disk.
    file.close();
    QProcess process;
    // pdftotext writes to a file beside the PDF unless its output argument is "-"; without it,
    // standard output would be empty. Extra options go before the path.
    process.start(tool,
                  extraArgs + QStringList{path} + (tool == "pdftotext" ? QStringList{"-"} : QStringList{}));
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        qFatal("%s failed: %s", qPrintable(tool), process.readAllStandardError().constData());
    return QString::fromUtf8(process.readAllStandardOutput());
}

// A word as poppler reads it off a page: from the font's nominal ascent (718 thousandths of the
// size) above the baseline to its nominal descent (207) below it.
struct Word {
    QString text;
    // In points from the page's top left corner, y growing downwards, so top is the smaller of top
    // and bottom.
    double left, top, right, bottom;
};

// Works line by line, relying on pdftotext -bbox putting each page tag and each word on a line of
// its own. The words' text keeps its HTML escapes, which is enough for failure messages.
QList<QList<Word>> wordsByPage(const QByteArray &pdf) {
    static const QRegularExpression page("<page ");
    static const QRegularExpression word(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>");
    QList<QList<Word>> pages;
    for (const QString &line : popplerOutput("pdftotext", pdf, {"-bbox"}).split('\n')) {
        // Each page tag opens a new list, so a page without words still counts and the indexes
        // stay in step with the pages.
        if (line.contains(page))
            pages.append(QList<Word>());
        const QRegularExpressionMatch m = word.match(line);
        if (m.hasMatch() && !pages.isEmpty())
            pages.last().append({m.captured(5), m.captured(1).toDouble(), m.captured(2).toDouble(),
                                 m.captured(3).toDouble(), m.captured(4).toDouble()});
    }
    return pages;
}

// Where a word may leave ink: Helvetica-Bold's glyphs reach 962 thousandths above the baseline and
// 228 below, further than the nominal ascent and descent (Helvetica's less far).
Word inkOf(const Word &w) {
    // The box height is 0.718 + 0.207 = 0.925 of the font size, so a word 11.1 pt high was set at
    // 12 pt.
    const double size = (w.bottom - w.top) / 0.925;
    // At 12 pt the top moves up by 0.244 * 12 = 2.93 pt and the bottom down by 0.021 * 12 = 0.25
    // pt.
    return {w.text, w.left, w.top - (0.962 - 0.718) * size, w.right, w.bottom + (0.228 - 0.207) * size};
}

OrderModel longOrder(int items) {
    OrderModel order = test::sampleOrder("1010");
    // Adds one item after the numbered ones, with two options split off by "~", so the order holds
    // items + 1 entries.
    order.items = test::itemLines(items) + "<br>2x Margherita - 9.50~no onions, extra hot~large";
    order.order_note =
        "Ring the bell twice\nthen wait\nthe dog is friendly\nleave it at the door\nALLERGY: peanuts";
    order.delivery_value = "2.50";
    return order;
}

} // namespace

class ReceiptPdfTest : public QObject {
    Q_OBJECT

private slots:
    void fontsAreStandardAndNotEmbedded_data() {
        QTest::addColumn<bool>("bold");
        QTest::addColumn<QSet<QString>>("fonts");
        QTest::newRow("regular") << false << QSet<QString>{"Helvetica"};
        // Prices stay regular when the rest is bold.
        QTest::newRow("bold") << true << QSet<QString>{"Helvetica", "Helvetica-Bold"};
    }
    void fontsAreStandardAndNotEmbedded() {
        QFETCH(bool, bold);
        QFETCH(QSet<QString>, fonts);
        // mid(2) drops the table's heading and the row of dashes under it.
        const QStringList lines = popplerOutput("pdffonts", receiptPdf(test::sampleOrder(), setting(bold)))
                                      .split('\n', Qt::SkipEmptyParts)
                                      .mid(2);
        QSet<QString> names;
        for (const QString &line : lines) {
            // name, "Type", "1", encoding, emb, sub, uni, object, generation
            const QStringList columns = line.simplified().split(' ');
            // Columns are found by position, so the count is checked before columns 3 and 4 are
            // read; a type of one word, such as "TrueType", would shift them.
            QCOMPARE(columns.size(), 9);
            names << columns.at(0);
            QCOMPARE(columns.at(3), "WinAnsi");
            QCOMPARE(columns.at(4), "no");
        }
        // As sets, the names compare without regard to order or to a font listed twice.
        QCOMPARE(names, fonts);
    }

    void pageSize_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("size");
        QTest::newRow("52mm") << "Page size 52mm"
                              << "149.055 x 842 pts";
        QTest::newRow("80mm") << "Page size 80mm"
                              << "210 x 841.89 pts";
    }
    void pageSize() {
        QFETCH(QString, format);
        QFETCH(QString, size);
        const QString info =
            popplerOutput("pdfinfo", receiptPdf(test::sampleOrder(), setting(false, format)));
        // The line break in the pattern keeps a count such as 12 from passing as 1.
        QVERIFY2(info.contains(QRegularExpression("Pages:\\s+1\\n")), qPrintable(info));
        // Escaped so that the dot in "149.055" matches only a dot.
        QVERIFY2(info.contains(QRegularExpression("Page size:\\s+" + QRegularExpression::escape(size))),
                 qPrintable(info));
    }

    void textReadsBack() {
        OrderModel order = test::sampleOrder("1010");
        // The curly quotes, euro sign and dashes exist in WinAnsi and must read back as typed. The
        // emoji does not, so the text expected below has only the space before the "!".
        order.order_note = "It’s “ok” – €5 — fine 😀!\nline two\nline three\nline four\nALLERGY: sesame";
        // Must count as cash despite the space and the capital: the label expected is "Total to
        // pay :", where the card order in longReceiptPrintsWhole() expects "Total Paid :".
        order.payment_method = " Cash";
        order.discount_value = "1.5";
        order.delivery_value = "2.50";
        // Covers the price and option formats: "5.5" must read back as £5.50, and each part after
        // a "~" as a bullet line of its own.
        order.items = "2x Burger - 5.5~no onions, extra hot~large<br>1x Cola<br>Chips - 2.00";
        const QString text =
            popplerOutput("pdftotext", receiptPdf(order, setting(true), "orders.example:8443"));
        for (const QString expected : {"Order 1010 · orders.example:8443",
                                       "Fri 1st Mar, Delivery",
                                       "Placed : 2:05 PM",
                                       "Due : 2:45 PM",
                                       "Ann Lee - 07700 900123",
                                       "10 High St",
                                       "AB1 2CD",
                                       "It’s “ok” – €5 — fine !",
                                       "line two",
                                       "line three",
                                       "line four",
                                       "ALLERGY: sesame",
                                       "Burger",
                                       "£5.50",
                                       "• no onions, extra hot",
                                       "• large",
                                       "Cola",
                                       "Chips",
                                       "£2.00",
                                       "Delivery charge:",
                                       "£2.50",
                                       "Discount:",
                                       "£1.50",
                                       "Total to pay :",
                                       "£12.50"})
            QVERIFY2(text.contains(expected), qPrintable(expected + " not in:\n" + text));
        // A character the fonts lack is drawn, never sent as a substitute byte.
        QVERIFY(!text.contains('?') && !text.contains(QChar(0x1A)));
    }

    // A receipt longer than a page goes on to further pages of the same format, or onto one page as
    // long as the receipt; every line reaches the PDF, and no word's ink touches another's.
    void longReceiptPrintsWhole_data() {
        QTest::addColumn<PrinterSetting>("setting");
        QTest::addColumn<int>("items");
        QTest::newRow("52mm, 18 pt bold, 60 items") << setting(true, "Page size 52mm", 18) << 60;
        QTest::newRow("52mm, 18 pt bold, 60 items, fitted")
            << setting(true, "Page size 52mm", 18, true) << 60;
        QTest::newRow("80mm, 8 pt, 150 items") << setting(false, "Page size 80mm", 8) << 150;
        // The short receipt is the counterpart to the long ones: it must stay on one page without
        // fitting.
        QTest::newRow("52mm, 12 pt, 3 items") << setting(false, "Page size 52mm", 12) << 3;
    }
    void longReceiptPrintsWhole() {
        QFETCH(PrinterSetting, setting);
        QFETCH(int, items);
        const OrderModel order = longOrder(items);
        const QByteArray pdf = receiptPdf(order, setting, "orders.example");
        ReceiptLayout layout(setting);
        const ReceiptDocument document = layout.layOut(order, "orders.example");
        // The 3 only tells the short row from the long ones; it is not a limit of the layout. Thus
        // 60 items need several pages, but 60 fitted items exactly one.
        QCOMPARE(document.pages.size() > 1, items > 3 && !setting.fitPageToReceipt);

        // With -l, pdfinfo prints a size line for each page up to that number instead of one for
        // the first page; 1000 is far above the page counts here.
        const QString info = popplerOutput("pdfinfo", pdf, {"-l", "1000"});
        QVERIFY2(
            info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(document.pages.size()))),
            qPrintable(info));
        for (qsizetype p = 0; p < document.pages.size(); ++p) {
            const PageFormat &format = document.pages.at(p).format;
            // QString::number() gives up to six significant digits, as pdfinfo does, so 841.89
            // matches as text. The page number is filled in first, then both sizes together.
            const QString size = QStringLiteral("Page\\s+%1 size:\\s+%2 x %3 pts")
                                     .arg(p + 1)
                                     .arg(QRegularExpression::escape(QString::number(format.width)),
                                          QRegularExpression::escape(QString::number(format.height)));
            QVERIFY2(info.contains(QRegularExpression(size)), qPrintable(size + "\n" + info));
            // Unfitted pages keep the height of the chosen format, the last one included. A fitted
            // page has no fixed height, so it is checked only against the layout above.
            if (!setting.fitPageToReceipt)
                QCOMPARE(format.height, PageFormat::fromSetting(setting.pageFormat).height);
        }

        const QString text = popplerOutput("pdftotext", pdf);
        // The word boundary keeps "Item 1" from matching "Item 10", and \s+ allows a line wrap
        // before the number. Exactly one match catches both a line lost and a line repeated at a
        // page break.
        for (int n = 1; n <= items; ++n)
            QVERIFY2(text.count(QRegularExpression(QStringLiteral("\\bItem\\s+%1\\b").arg(n))) == 1,
                     qPrintable(QStringLiteral("Item %1").arg(n)));
        QString flat = text;
        // On narrow paper in large type a phrase may wrap, so line breaks are folded into spaces
        // before the search.
        flat.replace(QRegularExpression("\\s+"), " ");
        for (const QString expected :
             {"Order 1010", "orders.example", "ALLERGY: peanuts", "Margherita", "£9.50", "large",
              "Delivery charge:", "£2.50", "Total Paid :", "£12.50"})
            QVERIFY2(flat.contains(expected), qPrintable(expected));

        const QList<QList<Word>> pages = wordsByPage(pdf);
        QCOMPARE(pages.size(), document.pages.size());
        for (const QList<Word> &words : pages) {
            for (qsizetype i = 0; i < words.size(); ++i) {
                // Starting at i + 1 visits each pair once and never sets a word against itself.
                // Only words of the same page are compared.
                for (qsizetype j = i + 1; j < words.size(); ++j) {
                    const Word a = inkOf(words.at(i));
                    const Word b = inkOf(words.at(j));
                    // Two boxes are apart when one ends before the other begins, sideways or
                    // vertically; one of the four cases is enough. The 0.001 pt allows for
                    // rounding where edges meet.
                    const bool apart = a.right <= b.left + 1e-3 || b.right <= a.left + 1e-3 ||
                                       a.bottom <= b.top + 1e-3 || b.bottom <= a.top + 1e-3;
                    QVERIFY2(apart, qPrintable(QStringLiteral("\"%1\" touches \"%2\"").arg(a.text, b.text)));
                }
            }
        }
    }

    void bytesIdenticalFromRunToRun() {
        const OrderModel order = test::sampleOrder();
        const QByteArray first = receiptPdf(order, setting(true));
        QVERIFY(first.startsWith("%PDF-"));
        QCOMPARE(receiptPdf(order, setting(true)), first);
        // Two calls within the same second could carry equal time stamps and pass the comparison
        // above, so the entries that usually vary between runs are ruled out by name.
        QVERIFY(!first.contains("/CreationDate") && !first.contains("/ID"));
    }
};

// Starts a QCoreApplication, so these tests run without a display.
QTEST_GUILESS_MAIN(ReceiptPdfTest)
#include "tst_receipt_pdf.moc"
