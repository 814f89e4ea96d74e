#include <optional>

#include <QMap>
#include <QTest>

#include "errors.h"
#include "receipt/helvetica_metrics.h"
#include "receipt/receipt_layout.h"
#include "sample_order.h"

using namespace tarvo;

namespace {

// Helvetica's ascender and descender (718 and 207 thousandths): one line is 0.925 of the font size.
constexpr double lineFactor = 0.925;
constexpr double inset = 8.0;

PrinterSetting setting(double fontSize = 12.0, bool bold = false, const QString &format = "Page size 80mm") {
    PrinterSetting s;
    s.fontSize = fontSize;
    s.fontBold = bold;
    s.pageFormat = format;
    return s;
}

ReceiptPage layOut(const OrderModel &order, const PrinterSetting &s) {
    ReceiptLayout layout(s);
    return layout.layOut(order);
}

const TextRun &runWithText(const ReceiptPage &page, const QString &text) {
    for (const TextRun &run : page.content.runs) {
        if (run.text() == text)
            return run;
    }
    qFatal("no run \"%s\"", qPrintable(text));
}

// The texts that follow the run `after` up to, not including, the run `until`.
QStringList textsBetween(const ReceiptPage &page, const QString &after, const QString &until = {}) {
    const QStringList texts = test::runTexts(page);
    const qsizetype from = texts.indexOf(after) + 1;
    const qsizetype to = until.isEmpty() ? texts.size() : texts.indexOf(until);
    return texts.mid(from, to - from);
}

// A rule's bottom edge: the customer block's closing rule is the second on the page.
double secondRuleBottom(const ReceiptPage &page) {
    return page.content.rules.at(1).top + page.content.rules.at(1).height;
}

} // namespace

class ReceiptLayoutTest : public QObject {
    Q_OBJECT

private slots:
    void pageFormatsAndContentBox_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("contentWidth");
        QTest::newRow("52mm") << "Page size 52mm" << 149.055 << 842.0 << 133.055;
        QTest::newRow("80mm") << "Page size 80mm" << 210.0 << 841.89 << 194.0;
        QTest::newRow("other text") << "A4" << 210.0 << 841.89 << 194.0;
        QTest::newRow("52mm not exact") << "page size 52mm" << 210.0 << 841.89 << 194.0;
        QTest::newRow("52mm with blank") << "Page size 52mm " << 210.0 << 841.89 << 194.0;
    }
    void pageFormatsAndContentBox() {
        QFETCH(QString, format);
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(double, contentWidth);
        const ReceiptPage page = layOut(test::sampleOrder(), setting(10, false, format));
        QCOMPARE(page.format.width, width);
        QCOMPARE(page.format.height, height);
        QCOMPARE(page.contentBox.x, inset);
        QCOMPARE(page.contentBox.top, inset);
        QCOMPARE(page.contentBox.width, contentWidth);
        QCOMPARE(page.contentBox.height, height - 2 * inset);
        QCOMPARE(page.contentBox.radius, 10.0);
        for (const Rule &rule : page.content.rules) {
            QCOMPARE(rule.x, inset);
            QCOMPARE(rule.width, contentWidth);
            QCOMPARE(rule.height, 1.0);
        }
    }

    void fittedPageEndsWithTheReceipt_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("items");
        QTest::newRow("52mm, short") << "Page size 52mm" << 3;
        QTest::newRow("80mm, short") << "Page size 80mm" << 1;
        QTest::newRow("80mm, longer than a page") << "Page size 80mm" << 120;
    }
    void fittedPageEndsWithTheReceipt() {
        QFETCH(QString, format);
        QFETCH(int, items);
        OrderModel order = test::sampleOrder();
        order.items = test::itemLines(items);
        PrinterSetting s = setting(12, false, format);
        const ReceiptPage full = layOut(order, s);
        s.fitPageToReceipt = true;
        const ReceiptPage fitted = layOut(order, s);

        QCOMPARE(test::runTexts(fitted), test::runTexts(full));
        QCOMPARE(fitted.format.width, full.format.width);
        QCOMPARE(fitted.contentBox.height, fitted.content.height);
        QCOMPARE(fitted.format.height, fitted.content.height + 2 * inset);
        QVERIFY(fitted.format.height <= full.format.height);
        const TextRun &last = fitted.content.runs.last();
        QCOMPARE(last.top + 12 * lineFactor, fitted.contentBox.top + fitted.contentBox.height);
    }

    // The whole column of an order without a note, line by line.
    void columnWithoutNote() {
        const ReceiptPage page = layOut(test::sampleOrder(), setting(12));
        const QStringList expected{"Fri 1st Mar, Delivery",
                                   "Placed : 2:05 PM",
                                   "Due : 2:45 PM",
                                   "Ann Lee - 07700 900123",
                                   "10 High St",
                                   "AB1 2CD",
                                   "2 x  Burger",
                                   "£5.50",
                                   "1 x  Cola",
                                   "      Chips",
                                   "£2.00",
                                   "Delivery",
                                   "Total Paid :",
                                   "£12.5"};
        QCOMPARE(test::runTexts(page), expected);

        const double line = 12 * lineFactor;
        const QList<double> tops{inset, inset + line, inset + 2 * line};
        for (int i = 0; i < 3; ++i)
            QCOMPARE(page.content.runs.at(i).top, tops.at(i));
        QCOMPARE(page.content.rules.at(0).top, inset + 3 * line + 10);
        QCOMPARE(runWithText(page, "Ann Lee - 07700 900123").top, inset + 3 * line + 21);
        // No note: gap, rule, gap, and the first item line straight after.
        QCOMPARE(runWithText(page, "2 x  Burger").top, secondRuleBottom(page) + 10);
        QCOMPARE(page.content.rules.size(), 3);
        QCOMPARE(page.content.rules.at(2).top, runWithText(page, "      Chips").top + line + 10);
    }

    void noteKeepsTwoLines_data() {
        QTest::addColumn<std::optional<QString>>("note");
        QTest::addColumn<QStringList>("printed");
        QTest::newRow("absent") << std::optional<QString>() << QStringList();
        QTest::newRow("empty") << std::optional<QString>("") << QStringList();
        QTest::newRow("one line") << std::optional<QString>("Ring the bell") << QStringList{"Ring the bell"};
        QTest::newRow("five lines") << std::optional<QString>("one\ntwo\nthree\nfour\nfive")
                                    << QStringList{"one", "two"};
        QTest::newRow("wrapped paragraph")
            << std::optional<QString>("Please leave the bag by the blue door next to the garage and knock "
                                      "twice because the bell does not work at all")
            << QStringList{"Please leave the bag by the blue", "door next to the garage and knock"};
    }
    void noteKeepsTwoLines() {
        QFETCH(std::optional<QString>, note);
        QFETCH(QStringList, printed);
        OrderModel order = test::sampleOrder();
        order.order_note = note;
        const ReceiptPage page = layOut(order, setting(12));
        QCOMPARE(textsBetween(page, "AB1 2CD", "2 x  Burger"), printed);
        // Each note line takes its height, and a note brings one gap; no note adds nothing.
        const double noteHeight = printed.isEmpty() ? 0 : printed.size() * 12 * lineFactor + 10;
        QCOMPARE(runWithText(page, "2 x  Burger").top, secondRuleBottom(page) + 10 + noteHeight);
        for (const TextRun &run : page.content.runs)
            QVERIFY2(run.x + run.width <= inset + 194 + 1e-9, qPrintable(run.text()));
    }

    void summaryRows_data() {
        QTest::addColumn<QString>("payment");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QStringList>("summary");
        QTest::newRow("cash, mixed case and blanks")
            << "  CaSh "
            << "0.00"
            << "12.50" << QStringList{"Delivery", "Total to pay :", "£12.5"};
        QTest::newRow("cash with a tab") << "cash\t"
                                         << "0"
                                         << "20" << QStringList{"Delivery", "Total to pay :", "£20.0"};
        QTest::newRow("card with discount")
            << "card"
            << "1.5"
            << "7.25" << QStringList{"Delivery", "Discount:", "£1.5", "Total Paid :", "£7.25"};
        QTest::newRow("empty method, negative discount")
            << ""
            << "-2"
            << "9.999" << QStringList{"Delivery", "Total Paid :", "£9.999"};
        QTest::newRow("cashback is not cash")
            << "cashback"
            << " 0.10 "
            << "1e2" << QStringList{"Delivery", "Discount:", "£0.1", "Total Paid :", "£100.0"};
    }
    void summaryRows() {
        QFETCH(QString, payment);
        QFETCH(QString, discount);
        QFETCH(QString, total);
        QFETCH(QStringList, summary);
        OrderModel order = test::sampleOrder();
        order.payment_method = payment;
        order.discount_value = discount;
        order.order_total = total;
        for (const QString format : {"Page size 52mm", "Page size 80mm"}) {
            const ReceiptPage page = layOut(order, setting(10, false, format));
            QCOMPARE(textsBetween(page, "£2.00"), summary);
            // Labels at the left edge, amounts ending at the right edge of the content.
            const double right = inset + page.format.contentWidth();
            for (const QString &amount : summary.filter("£"))
                QCOMPARE(runWithText(page, amount).x + runWithText(page, amount).width, right);
            QCOMPARE(runWithText(page, summary.at(summary.size() - 2)).x, inset);
        }
    }

    void itemRows_data() {
        QTest::addColumn<bool>("underline");
        QTest::addColumn<double>("fontSize");
        QTest::newRow("underlined, 12 pt") << true << 12.0;
        QTest::newRow("not underlined, 12 pt") << false << 12.0;
        QTest::newRow("underlined, 8 pt") << true << 8.0;
        QTest::newRow("not underlined, 20 pt") << false << 20.0;
    }
    void itemRows() {
        QFETCH(bool, underline);
        QFETCH(double, fontSize);
        OrderModel order = test::sampleOrder();
        order.items = "2x Burger - 5.5<br>Chips<br>1x Free - 0<br>0x Zero";
        PrinterSetting s = setting(fontSize);
        s.showUnderLine = underline;
        const ReceiptPage page = layOut(order, s);

        QCOMPARE(textsBetween(page, "AB1 2CD", "Delivery"),
                 (QStringList{"2 x  Burger", "£5.50", "      Chips", "1 x  Free - 0", "      0x Zero"}));
        const TextRun &left = runWithText(page, "2 x  Burger");
        const TextRun &price = runWithText(page, "£5.50");
        QCOMPARE(price.style, TextStyle::plain());
        // £5.50 in 12 pt Helvetica: 556 + 556 + 278 + 556 + 556 thousandths of the size.
        QCOMPARE(price.width, 30.024);
        QCOMPARE(price.x + price.width, inset + 194);
        // Centred on each other whatever their sizes.
        QCOMPARE(left.top + fontSize * lineFactor / 2, price.top + 12 * lineFactor / 2);

        // Only the priced item gets a rule, directly under its row.
        QCOMPARE(page.content.rules.size(), underline ? 4 : 3);
        const double rowBottom = std::max(left.top + fontSize * lineFactor, price.top + 12 * lineFactor);
        if (underline)
            QCOMPARE(page.content.rules.at(2).top, rowBottom);
        const double nextTop = runWithText(page, "      Chips").top;
        QVERIFY(nextTop >= rowBottom + (underline ? 1 : 0) - 1e-9);
    }

    void stylesOfEveryRun_data() {
        QTest::addColumn<double>("fontSize");
        QTest::addColumn<bool>("bold");
        QTest::newRow("10 pt regular") << 10.0 << false;
        QTest::newRow("18 pt bold") << 18.0 << true;
        QTest::newRow("7.5 pt bold") << 7.5 << true;
    }
    void stylesOfEveryRun() {
        QFETCH(double, fontSize);
        QFETCH(bool, bold);
        OrderModel order = test::sampleOrder();
        order.order_note = "Ring twice";
        order.discount_value = "1";
        const ReceiptPage page = layOut(order, setting(fontSize, bold));
        const TextStyle receipt{bold ? TextStyle::Face::Bold : TextStyle::Face::Regular, fontSize};
        int prices = 0;
        for (const TextRun &run : page.content.runs) {
            const bool isPrice = run.text() == "£5.50" || run.text() == "£2.00";
            prices += isPrice ? 1 : 0;
            QCOMPARE(run.style, isPrice ? TextStyle::plain() : receipt);
        }
        QCOMPARE(prices, 2);
    }

    void longOrderIsCutAtPageBottom_data() {
        QTest::addColumn<int>("items");
        QTest::addColumn<int>("printedItems");
        QTest::addColumn<bool>("summaryPrinted");
        // 12 pt lines of 11.1 pt; items start at 116.6 pt and the content ends at 834 pt.
        QTest::newRow("fits") << 3 << 3 << true;
        QTest::newRow("items fit, summary does not") << 63 << 63 << false;
        QTest::newRow("items run past the page") << 120 << 64 << false;
    }
    void longOrderIsCutAtPageBottom() {
        QFETCH(int, items);
        QFETCH(int, printedItems);
        QFETCH(bool, summaryPrinted);
        OrderModel order = test::sampleOrder();
        order.items = test::itemLines(items);
        const ReceiptPage page = layOut(order, setting(12, false, "Page size 52mm"));

        const QStringList texts = test::runTexts(page);
        QCOMPARE(texts.filter("Item ").size(), printedItems);
        QCOMPARE(texts.filter("Item ").last(), QStringLiteral("1 x  Item %1").arg(printedItems));
        QCOMPARE(texts.contains("Total Paid :"), summaryPrinted);
        const double bottom = 842.0 - inset;
        for (const TextRun &run : page.content.runs)
            QVERIFY(run.top + 12 * lineFactor <= bottom + 1e-9);
        for (const Rule &rule : page.content.rules)
            QVERIFY(rule.top + rule.height <= bottom + 1e-9);
        QVERIFY(page.content.height <= page.format.height - 2 * inset);
    }

    void charactersOutsideTheFonts_data() {
        QTest::addColumn<QString>("note");
        QTest::addColumn<QStringList>("runs");
        QTest::addColumn<int>("boxes");
        QTest::newRow("typed quotes, dashes, euro")
            << "It’s “ok” – 5€ — fine" << QStringList{"It’s “ok” – 5€ — fine"} << 0;
        QTest::newRow("latin-1") << "Café £5 ½ ß" << QStringList{"Café £5 ½ ß"} << 0;
        QTest::newRow("emoji is one box") << "Hi 😀!" << QStringList{"Hi ", "!"} << 1;
        QTest::newRow("snowman and kanji") << "☃寿司 ok" << QStringList{" ok"} << 3;
        QTest::newRow("tab and thin space") << "a\tb\u2009c" << QStringList{"a b c"} << 0;
        QTest::newRow("control dropped") << QStringLiteral("a\u0007b") << QStringList{"ab"} << 0;
        QTest::newRow("lone surrogate") << QString(QChar(0xD800)) + "x" << QStringList{"x"} << 1;
        QTest::newRow("combining accent composes")
            << QStringLiteral("Cafe\u0301!") << QStringList{"Café!"} << 0;
        QTest::newRow("accent without a composed form") << QStringLiteral("q\u0301") << QStringList{"q"} << 1;
        QTest::newRow("format characters dropped")
            << QStringLiteral("\uFEFFa\u200Bb\u200Cc\u200Dd\u200Ee\u200Ff\u2060g\u202Eh\uFE0Fi\U000E0101j")
            << QStringList{"abcdefghij"} << 0;
    }
    void charactersOutsideTheFonts() {
        QFETCH(QString, note);
        QFETCH(QStringList, runs);
        QFETCH(int, boxes);
        OrderModel order = test::sampleOrder();
        order.order_note = note;
        const ReceiptPage page = layOut(order, setting(10));
        QCOMPARE(textsBetween(page, "AB1 2CD", "2 x  Burger"), runs);
        QCOMPARE(page.content.boxes.size(), boxes);
        // Runs and boxes follow each other on the note's line without gaps or overlaps.
        const double noteTop = secondRuleBottom(page) + 10;
        QMap<double, double> pieces; // x -> width
        for (const PlaceholderBox &box : page.content.boxes) {
            QCOMPARE(box.width, 5.0);
            QCOMPARE(box.height, 10.0);
            QCOMPARE(box.top, noteTop + (10 * lineFactor - 10) / 2);
            pieces.insert(box.x, box.width);
        }
        for (const QString &text : runs)
            pieces.insert(runWithText(page, text).x, runWithText(page, text).width);
        double x = inset;
        for (auto it = pieces.cbegin(); it != pieces.cend(); ++it) {
            QCOMPARE(it.key(), x);
            x += it.value();
        }
    }

    // Item names wrap left of the price column and summary amounts move under their labels, so no
    // two texts share a spot on the paper, whatever the roll and the text size.
    void nothingOverlaps_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<double>("fontSize");
        QTest::addColumn<bool>("bold");
        for (const QString format : {"Page size 52mm", "Page size 80mm"}) {
            for (const double size : {8.0, 10.0, 14.0, 18.0}) {
                for (const bool bold : {false, true})
                    QTest::addRow("%s, %g pt%s", qPrintable(format.mid(10)), size, bold ? ", bold" : "")
                        << format << size << bold;
            }
        }
    }
    void nothingOverlaps() {
        QFETCH(QString, format);
        QFETCH(double, fontSize);
        QFETCH(bool, bold);
        OrderModel order = test::sampleOrder();
        order.items = "1x Extra large stuffed crust pepperoni pizza - 18.99<br>1x Margherita - 9.50<br>"
                      "12x Supercalifragilisticexpialidocious - 123.45<br>Side salad";
        order.payment_method = "cash";
        order.discount_value = "10.25";
        order.order_total = "1234.56";
        PrinterSetting s = setting(fontSize, bold, format);
        s.showUnderLine = true;
        const ReceiptPage page = layOut(order, s);
        const double right = inset + page.format.contentWidth();

        struct Piece {
            QString what;
            double left, top, right, bottom;
        };
        QList<Piece> pieces;
        for (const TextRun &run : page.content.runs)
            pieces.append(
                {run.text(), run.x, run.top, run.x + run.width, run.top + run.style.size * lineFactor});
        for (const Rule &rule : page.content.rules)
            pieces.append({"rule", rule.x, rule.top, rule.x + rule.width, rule.top + rule.height});
        for (const Piece &piece : pieces)
            QVERIFY2(piece.left >= inset - 1e-9 && piece.right <= right + 1e-9, qPrintable(piece.what));
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            for (qsizetype j = i + 1; j < pieces.size(); ++j) {
                const Piece &a = pieces.at(i);
                const Piece &b = pieces.at(j);
                const bool apart = a.right <= b.left + 1e-9 || b.right <= a.left + 1e-9 ||
                                   a.bottom <= b.top + 1e-9 || b.bottom <= a.top + 1e-9;
                QVERIFY2(apart, qPrintable(QStringLiteral("\"%1\" overlaps \"%2\"").arg(a.what, b.what)));
            }
        }

        // Every word of every name is printed, and each price still ends at the right edge.
        const QStringList texts = test::runTexts(page);
        // A word wider than the whole column is broken, so the words are looked for without blanks.
        const QString names = textsBetween(page, "AB1 2CD", "Delivery").join("").remove(' ');
        for (const QString name : {"1xExtralargestuffedcrustpepperonipizza£18.99", "1xMargherita£9.50",
                                   "12xSupercalifragilisticexpialidocious£123.45", "Sidesalad"})
            QVERIFY2(names.contains(name), qPrintable(names));
        for (const QString price : {"£18.99", "£9.50", "£123.45", "£1234.56", "£10.25"})
            QCOMPARE(runWithText(page, price).x + runWithText(page, price).width, right);
        // Wrapped name lines stand in the name's column, right of the quantity, where the name's
        // words fit; else at the left edge rather than broken.
        const double nameColumn = runWithText(page, texts.at(texts.indexOf("£18.99") - 1)).x;
        const double quantityWidth = HelveticaMetrics::instance().width("1 x ", TextStyle::receipt(s));
        QVERIFY2(nameColumn == inset + quantityWidth || nameColumn == inset,
                 qPrintable(QString::number(nameColumn)));
        if (format == "Page size 80mm" && fontSize <= 10)
            QCOMPARE(nameColumn, inset + quantityWidth);
    }

    // At 52 mm in 18 pt bold the label and the amount cannot share a line.
    void summaryAmountMovesUnderItsLabel_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("ownLine");
        QTest::newRow("52mm") << "Page size 52mm" << true;
        QTest::newRow("80mm") << "Page size 80mm" << false;
    }
    void summaryAmountMovesUnderItsLabel() {
        QFETCH(QString, format);
        QFETCH(bool, ownLine);
        OrderModel order = test::sampleOrder();
        order.payment_method = "cash";
        order.order_total = "123.45";
        const ReceiptPage page = layOut(order, setting(18, true, format));
        const TextRun &label = runWithText(page, "Total to pay :");
        const TextRun &amount = runWithText(page, "£123.45");
        QCOMPARE(label.x, inset);
        QCOMPARE(amount.x + amount.width, inset + page.format.contentWidth());
        QCOMPARE(amount.top, ownLine ? label.top + 18 * lineFactor : label.top);
    }

    void customerWithoutNameOrPhone_data() {
        QTest::addColumn<std::optional<QString>>("name");
        QTest::addColumn<std::optional<QString>>("phone");
        QTest::addColumn<QString>("line");
        QTest::newRow("no name") << std::optional<QString>() << std::optional<QString>("0777") << " - 0777";
        QTest::newRow("no phone") << std::optional<QString>("Ann") << std::optional<QString>() << "Ann -";
        QTest::newRow("neither") << std::optional<QString>() << std::optional<QString>() << " -";
    }
    void customerWithoutNameOrPhone() {
        QFETCH(std::optional<QString>, name);
        QFETCH(std::optional<QString>, phone);
        QFETCH(QString, line);
        OrderModel order = test::sampleOrder();
        order.customer_name = name;
        order.customer_tel = phone;
        order.delAdd = "";
        const ReceiptPage page = layOut(order, setting(12));
        QCOMPARE(textsBetween(page, "Due : 2:45 PM", "2 x  Burger"), QStringList{line});
        // An empty address still takes its one line.
        QCOMPARE(page.content.rules.at(1).top, runWithText(page, line).top + 2 * 12 * lineFactor + 10);
    }

    void wrapsAtContentWidth_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("words") << "Anna Maria Louisa Gonzales de la Fuente y Rodriguez";
        QTest::newRow("one long word") << QString(60, 'W');
        QTest::newRow("blanks at a break") << "Anna          Maria          Louisa          Gonzales";
    }
    void wrapsAtContentWidth() {
        QFETCH(QString, name);
        OrderModel order = test::sampleOrder();
        order.customer_name = name;
        const ReceiptPage page = layOut(order, setting(12, true, "Page size 52mm"));
        const QStringList lines = textsBetween(page, "Due : 2:45 PM", "10 High St");
        QVERIFY(lines.size() > 1);
        QCOMPARE(lines.join("").remove(' '), QString(name + "-07700900123").remove(' '));
        for (const TextRun &run : page.content.runs) {
            if (lines.contains(run.text())) {
                QVERIFY2(run.x + run.width <= inset + 133.055 + 1e-9, qPrintable(run.text()));
                QVERIFY(!run.text().startsWith(' ') && !run.text().endsWith(' '));
            }
        }
    }

    void unusableValues_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<std::optional<QString>>("value");
        QTest::addColumn<bool>("typeError"); // else a format error
        const std::optional<QString> absent;
        for (const char *key : {"items", "delAdd", "delivery_collection", "payment_method", "discount_value",
                                "order_total", "order_time", "order_for_time"})
            QTest::newRow(qPrintable(QStringLiteral("%1 absent").arg(key))) << key << absent << true;
        QTest::newRow("order_time not a time")
            << "order_time" << std::optional<QString>("yesterday") << false;
        QTest::newRow("order_for_time not a time")
            << "order_for_time" << std::optional<QString>("14:45") << false;
        QTest::newRow("total with comma") << "order_total" << std::optional<QString>("12,50") << false;
        QTest::newRow("total with pound") << "order_total" << std::optional<QString>("£12") << false;
        QTest::newRow("total empty") << "order_total" << std::optional<QString>("") << false;
        QTest::newRow("total infinite") << "order_total" << std::optional<QString>("1e999") << false;
        QTest::newRow("discount word") << "discount_value" << std::optional<QString>("none") << false;
    }
    void unusableValues() {
        QFETCH(QString, key);
        QFETCH(std::optional<QString>, value);
        QFETCH(bool, typeError);
        OrderModel order = test::sampleOrder();
        order.items = test::itemLines(100); // the summary then stands below the page's end
        for (const OrderModel::Key &k : OrderModel::serverKeys) {
            if (key == QLatin1String(k.name))
                order.*k.field = value;
        }
        if (typeError)
            QVERIFY_THROWS_EXCEPTION(TypeError, (void)layOut(order, setting()));
        else
            QVERIFY_THROWS_EXCEPTION(FormatError, (void)layOut(order, setting()));
    }

    void amountText_data() {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("text");
        QTest::newRow("12.5") << 12.5 << "£12.5";
        QTest::newRow("20") << 20.0 << "£20.0";
        QTest::newRow("7.25") << 7.25 << "£7.25";
        QTest::newRow("0.1 stays short") << 0.1 << "£0.1";
        QTest::newRow("not rounded") << 9.999 << "£9.999";
        QTest::newRow("large, no exponent") << 1e21 << "£1000000000000000000000.0";
        QTest::newRow("negative") << -3.0 << "£-3.0";
    }
    void amountText() {
        QFETCH(double, amount);
        QFETCH(QString, text);
        QCOMPARE(ReceiptLayout::amountText(amount), text);
    }
};

QTEST_GUILESS_MAIN(ReceiptLayoutTest)
#include "tst_receipt_layout.moc"
