/*
 * Lays out sample and deliberately awkward orders and checks the pages' text runs, rules and
 * placeholder boxes against positions worked out here. Most tests take a row from their data
 * function, change fields of the sample order, lay it out through the helpers and then find runs
 * by their text. Positions are in points, with y growing downwards from the top of the page. The
 * helpers restate the font proportions and gaps instead of asking the layout for them, so a change
 * of spacing there has to be matched here. The tests share no state: each lays out its own order.
 */
#include <optional>

#include <QMap>
#include <QRegularExpression>
#include <QTest>

#include "errors.h"
#include "receipt/helvetica_metrics.h"
#include "receipt/receipt_layout.h"
#include "sample_order.h"

using namespace tarvo;

namespace {

// The margin on each of the four sides, so a page's content is 16 points narrower than its format:
// 210 - 16 = 194 and 149.055 - 16 = 133.055.
constexpr double inset = 8.0;
// Allowance for rounding in sums of doubles where <= or >= is used; QCOMPARE brings its own
// tolerance for equality.
constexpr double slop = 1e-9;

// Helvetica's glyphs reach 931 thousandths of the size above the baseline and 225 below it
// (Helvetica-Bold 962 and 228); lines keep a further 50 thousandths between them.
double inkAbove(const TextStyle &style) {
    // At 12 pt regular this is 11.172 points above the baseline. It is less than the distance to
    // the line's top, since part of the spacing lies there too.
    return (style.face == TextStyle::Face::Bold ? 0.962 : 0.931) * style.size;
}
double inkBelow(const TextStyle &style) {
    return (style.face == TextStyle::Face::Bold ? 0.228 : 0.225) * style.size;
}
double lineHeight(double size, bool bold = false) {
    return (bold ? 1.24 : 1.206) * size;
}
// A capital letter's height as a share of the font size, 7.18 points at 10 pt; placeholder boxes
// are measured against it.
constexpr double capHeight = 0.718;

// Several tests fetch a column that is also called setting; inside them the local variable hides
// this function, so the rows must be built with it in the data function.
PrinterSetting setting(double fontSize = 12.0, bool bold = false, const QString &format = "Page size 80mm",
                       bool fit = false) {
    PrinterSetting s;
    s.fontSize = fontSize;
    s.fontBold = bold;
    s.pageFormat = format;
    s.fitPageToReceipt = fit;
    return s;
}

// A new ReceiptLayout for each call, so nothing can carry over from one order to the next. An
// empty label stands for a receipt without a server name.
ReceiptDocument layOut(const OrderModel &order, const PrinterSetting &s, const QString &label = {}) {
    ReceiptLayout layout(s);
    return layout.layOut(order, label);
}

// For tests that look up positions on a single page. More or fewer pages end the test program at
// once, because a run looked for on the first page might stand on another.
ReceiptPage onePage(const OrderModel &order, const PrinterSetting &s, const QString &label = {}) {
    const ReceiptDocument document = layOut(order, s, label);
    if (document.pages.size() != 1)
        qFatal("%d pages where one was expected", int(document.pages.size()));
    return document.pages.first();
}

// Returns the first run whose whole text matches, so a text that occurs twice gives the upper one
// in run order. The reference points into the page, which must stay alive while it is used. No
// match ends the program, as there is no run to refer to.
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
    // If `after` is not on the page, indexOf gives -1 and the slice starts at the first run. The
    // search for `until` starts behind `after`, so the same text higher up can't end the slice.
    const qsizetype from = texts.indexOf(after) + 1;
    const qsizetype to = until.isEmpty() ? texts.size() : texts.indexOf(until, from);
    return texts.mid(from, to - from);
}

// A rule's bottom edge: the customer block's closing rule is the second on the page.
double secondRuleBottom(const ReceiptPage &page) {
    // Rules are stored from top to bottom: index 0 closes the heading, 1 the customer block, and
    // the one before the summary comes last. at() asserts in debug builds if the page has fewer
    // than two.
    return page.content.rules.at(1).top + page.content.rules.at(1).height;
}

// Letters and digits of the fonts' own range: what survives wrapping, hyphens and placeholder boxes.
QString letters(const QString &text) {
    // Applied to both sides of a comparison, so that line breaks, blanks, bullets and added
    // hyphens don't count: "Order 101 · orders.example" becomes "Order101ordersexample". Letters
    // from U+0100 up, such as Œ or ł, are dropped from both sides alike.
    QString result;
    for (const QChar c : text) {
        if (c.isLetterOrNumber() && c.unicode() < 0x100)
            result += c;
    }
    return result;
}

// The texts of a page without the line that opens a page going on from another.
QStringList withoutContinuation(const ReceiptPage &page, bool continued, const QString &continuation) {
    QStringList texts = test::runTexts(page);
    QString opening;
    // The opening may have wrapped, so runs are taken until their letters add up to the whole
    // text: "Order 101," and "continued" give "Order101" and then "Order101continued". If they
    // never match, the list runs empty and the caller's comparison fails. With `continued` false
    // nothing is taken.
    while (continued && !texts.isEmpty() && opening != letters(continuation))
        opening += letters(texts.takeFirst());
    return texts;
}

// Where something leaves ink on a page: text from its tallest glyph to its deepest descender,
// boxes and rules with their strokes.
struct Ink {
    QString what;
    double left, top, right, bottom;

    // Two rectangles are apart as soon as one axis separates them: one ends left of the other or
    // above it. Edges that meet count as apart, within the slop.
    [[nodiscard]] bool apartFrom(const Ink &o) const {
        return right <= o.left + slop || o.right <= left + slop || bottom <= o.top + slop ||
               o.bottom <= top + slop;
    }
};

QList<Ink> inkOf(const ReceiptPage &page) {
    // Built from the glyphs' extent and not from the line height, so two lines may come closer
    // than their spacing before they count as touching.
    QList<Ink> inks;
    for (const TextRun &run : page.content.runs) {
        // A run of blanks marks nothing on the paper and can't collide with anything.
        if (!run.text().trimmed().isEmpty())
            inks.append({run.text(), run.x, run.baseline - inkAbove(run.style), run.x + run.width,
                         run.baseline + inkBelow(run.style)});
    }
    for (const PlaceholderBox &box : page.content.boxes) {
        // A stroke is centred on its outline, so half of its width lies outside the box's nominal
        // edges.
        const double half = box.lineWidth / 2;
        inks.append(
            {"box", box.x - half, box.top - half, box.x + box.width + half, box.top + box.height + half});
    }
    for (const Rule &rule : page.content.rules)
        inks.append({"rule", rule.x, rule.top, rule.x + rule.width, rule.top + rule.height});
    return inks;
}

// The pieces of an order that its receipt must carry, in reading order.
QStringList everythingOf(const OrderModel &order, const QString &label) {
    // Only letters() of these pieces are compared, so the separators the receipt prints, such as
    // the dash between name and phone, may be left out. The two times are those of the sample
    // order. The id and, further down, the total are dereferenced and must be set.
    QStringList pieces{"Order " + *order.order_id, label, "Placed : 2:05 PM", "Due : 2:45 PM",
                       order.customer_name.value_or("") + order.customer_tel.value_or("")};
    pieces << order.addressParts();
    if (order.order_note)
        pieces << order.order_note->split('\n');
    // Follows the receipt's order within an item: quantity and name, then the price, then the
    // options. The caller searches forwards only, so a different order here would make it miss
    // pieces that are printed.
    for (const OrderItem &item : order.getOrderItems()) {
        pieces << item.qtyStr() + item.name << item.priceStr();
        pieces << item.options;
    }
    if (!order.deliveryCharge().isEmpty())
        pieces << "Delivery charge:" << order.deliveryCharge();
    pieces << "Total" << ReceiptLayout::amountText(order.order_total->toDouble());
    return pieces;
}

// Starts from the sample order and replaces only the fields that the kind is about. A kind that
// matches no branch gives the plain sample, so a misspelt name would go unnoticed.
OrderModel oddOrder(const QString &kind) {
    OrderModel order = test::sampleOrder("1010");
    if (kind == "sixty items") {
        QStringList items;
        // Quantities run from 1 to 3 and prices from 0.50 to 19.50: n = 1 gives "2x Item number 1
        // - 1.50", n = 20 gives "3x Item number 20 - 0.50".
        for (int n = 1; n <= 60; ++n)
            items << QStringLiteral("%1x Item number %2 - %3.50").arg(n % 3 + 1).arg(n).arg(n % 20);
        order.items = items.join("<br>");
    } else if (kind == "long names") {
        // Covers names that wrap at blanks, at hyphens and inside a word. The price 1e21, written
        // out as amountText does, has 24 digits with its pennies: about 170 points in plain 12 pt,
        // wider than the 133 points of the 52 mm roll but not than the 194 of the 80 mm one.
        order.items =
            "1x Extra large stuffed crust pepperoni pizza with jalapeños - 18.99<br>"
            "12x Supercalifragilisticexpialidocious - 123.45<br>"
            "2x Chicken-tikka-masala-with-pilau-rice - 21.90<br>Side salad with everything on it<br>"
            "1x Pizza with a price wider than the roll - 1e21";
        order.customer_name = "Anna Maria Louisa Gonzales de la Fuente y Rodriguez";
    } else if (kind == "unknown characters") {
        // Mixes characters from Latin-1, from Windows-1252, from other scripts and from outside
        // the 16-bit range within one line. The note below repeats kanji without a blank, so its
        // line has to break where there is no word boundary.
        order.items = "2x 寿司 platter 😀 - 14.00<br>1x Zoë’s “special” – Œuf ☃☃☃ - 3.20<br>Łódź Ångström";
        order.order_note =
            "Allergic to 🥜 nuts! 寿司寿司寿司寿司寿司寿司寿司寿司寿司寿司寿司";
        order.customer_name = "Aiko 田中";
    } else if (kind == "options") {
        // A tilde starts an option. The second item has options but no price, and the third writes
        // its quantity with a blank before the x.
        order.items = "2x Margherita - 9.50~no onions, extra hot~large<br>1x Cola~diet~no ice, please, "
                      "and a straw if you have one<br>3 x Tea - 3.60~no sugar";
    } else if (kind == "five-line note") {
        order.order_note = "Please ring the doorbell twice and wait, the dog barks but is friendly\n"
                           "Leave the bag on the bench by the blue door if nobody answers\n"
                           "Do not knock on the window\n"
                           "Cutlery for three people please\n"
                           "ALLERGY: sesame and peanuts, please keep separate";
    } else if (kind == "delivery charge") {
        // Brings the optional summary rows into play, and an address whose doubled <br> leaves an
        // empty part between street and postcode.
        order.delivery_value = "2.50";
        order.discount_value = "1.25";
        order.payment_method = "cash";
        order.delAdd = "The Old Forge, Church Road, Little Snoring<br><br>NR21 0AA";
    }
    return order;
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
        // Only this exact text selects the narrow roll. A different case, a trailing blank or an
        // unrelated name falls back to the 80 mm format, as the last three rows show.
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
        const ReceiptPage page = onePage(test::sampleOrder(), setting(10, false, format));
        QCOMPARE(page.format.width, width);
        QCOMPARE(page.format.height, height);
        QCOMPARE(page.contentBox.x, inset);
        QCOMPARE(page.contentBox.top, inset);
        QCOMPARE(page.contentBox.width, contentWidth);
        QCOMPARE(page.contentBox.height, height - 2 * inset);
        QCOMPARE(page.contentBox.radius, 10.0);
        // Rules run over the full content width whatever they separate, and their height of 1 is
        // part of the distances that other tests add up.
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
        // At 12 pt, 120 item lines need at least 120 * 14.472 = 1737 points against some 826 on a
        // page, so the unfitted layout takes several pages while the fitted one must stay on one.
        QTest::newRow("80mm, longer than a page") << "Page size 80mm" << 120;
    }
    void fittedPageEndsWithTheReceipt() {
        QFETCH(QString, format);
        QFETCH(int, items);
        OrderModel order = test::sampleOrder();
        order.items = test::itemLines(items);
        PrinterSetting s = setting(12, false, format);
        // The same order and setting without fitting serve as the reference. Only the flag differs
        // between the two layouts, so a difference in the texts can come only from fitting.
        const ReceiptDocument full = layOut(order, s);
        s.fitPageToReceipt = true;
        const ReceiptDocument document = layOut(order, s);

        // One page as long as the receipt holds what the pages of the format hold.
        QCOMPARE(document.pages.size(), 1);
        const ReceiptPage &fitted = document.pages.first();
        QStringList texts;
        // Pages after the first open with a line that the single fitted page doesn't have; it is
        // removed before the texts are compared.
        for (qsizetype p = 0; p < full.pages.size(); ++p)
            texts << withoutContinuation(full.pages.at(p), p > 0, "Order 101, continued");
        QCOMPARE(test::runTexts(fitted), texts);
        QCOMPARE(fitted.format.width, full.pages.first().format.width);
        QCOMPARE(fitted.contentBox.height, fitted.content.height);
        // Fitting changes the height alone: the content's own height plus the margin of 8 at top
        // and bottom. The width stays that of the format.
        QCOMPARE(fitted.format.height, fitted.content.height + 2 * inset);
        const TextRun &last = fitted.content.runs.last();
        // The last run is the total's amount. Its line ends exactly where the content box does, so
        // no gap is left after the summary.
        QCOMPARE(last.top + lineHeight(12), fitted.contentBox.top + fitted.contentBox.height);
    }

    // The whole column of an order without a note, line by line.
    void columnWithoutNote() {
        const ReceiptPage page = onePage(test::sampleOrder(), setting(12), "orders.example");
        // An item line without a quantity, such as Chips, is indented by six blanks in place of
        // it. Runs come in reading order, with a price straight after the name it belongs to.
        const QStringList expected{"Order 101 · orders.example",
                                   "Fri 1st Mar, Delivery",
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
                                   "£12.50"};
        QCOMPARE(test::runTexts(page), expected);

        const double line = lineHeight(12);
        for (int i = 0; i < 4; ++i)
            QCOMPARE(page.content.runs.at(i).top, inset + i * line);
        // Four heading lines and a gap of 10 put the first rule at 8 + 57.888 + 10 = 75.888. The
        // customer line starts 11 further down, past the rule's height of 1 and another gap of 10,
        // which makes the 21 in the next check.
        QCOMPARE(page.content.rules.at(0).top, inset + 4 * line + 10);
        QCOMPARE(runWithText(page, "Ann Lee - 07700 900123").top, inset + 4 * line + 21);
        // No note: gap, rule, gap, and the first item line straight after.
        QCOMPARE(runWithText(page, "2 x  Burger").top, secondRuleBottom(page) + 10);
        // Heading, customer and summary rule; a fourth would mean that a priced item was
        // underlined without being asked for.
        QCOMPARE(page.content.rules.size(), 3);
        QCOMPARE(page.content.rules.at(2).top, runWithText(page, "      Chips").top + line + 10);
    }

    void orderAndServerOnTop_data() {
        QTest::addColumn<std::optional<QString>>("id");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("line");
        // The middle dot joins the two parts only if both are there. An empty id counts as no id,
        // so the label then stands alone, and with neither the line is left out altogether.
        QTest::newRow("both") << std::optional<QString>("1010") << "shop.example:8443"
                              << "Order 1010 · shop.example:8443";
        QTest::newRow("no server") << std::optional<QString>("1010") << ""
                                   << "Order 1010";
        QTest::newRow("no id") << std::optional<QString>() << "shop.example"
                               << "shop.example";
        QTest::newRow("empty id") << std::optional<QString>("") << "shop.example"
                                  << "shop.example";
        QTest::newRow("neither") << std::optional<QString>() << ""
                                 << "";
    }
    void orderAndServerOnTop() {
        QFETCH(std::optional<QString>, id);
        QFETCH(QString, label);
        QFETCH(QString, line);
        OrderModel order = test::sampleOrder();
        order.order_id = id;
        // 90 items of at least 14.472 points each come to over 1302, more than one page holds, so
        // there is a continued page to look at.
        order.items = test::itemLines(90);
        const ReceiptDocument document = layOut(order, setting(12), label);
        QVERIFY(document.pages.size() > 1);
        const QStringList first = test::runTexts(document.pages.first());
        // With no id and no label the page begins with the date line straight away, not with an
        // empty line.
        QCOMPARE(first.first(), line.isEmpty() ? "Fri 1st Mar, Delivery" : line);
        // A page that goes on from another names the order again.
        const QString continued = line.isEmpty() ? "Continued" : line + ", continued";
        // The runs are joined and reduced to letters before comparing, because a long label can
        // wrap the continuation line over several runs.
        for (const ReceiptPage &page : document.pages.mid(1))
            QVERIFY(letters(test::runTexts(page).join("")).startsWith(letters(continued)));
    }

    void noteIsPrintedWhole_data() {
        QTest::addColumn<std::optional<QString>>("note");
        QTest::addColumn<QStringList>("printed");
        // Absent and empty must give the same result: no line and no gap.
        QTest::newRow("absent") << std::optional<QString>() << QStringList();
        QTest::newRow("empty") << std::optional<QString>("") << QStringList();
        QTest::newRow("one line") << std::optional<QString>("Ring the bell") << QStringList{"Ring the bell"};
        // A line break in the note starts a new line on the receipt even where the text would fit
        // on one. The last line carries the allergy, the part that must not be cut off.
        QTest::newRow("five lines") << std::optional<QString>("one\ntwo\nthree\nfour\nALLERGY: nuts")
                                    << QStringList{"one", "two", "three", "four", "ALLERGY: nuts"};
        QTest::newRow("wrapped paragraph")
            << std::optional<QString>("Please leave the bag by the blue door next to the garage and knock "
                                      "twice because the bell does not work at all")
            << QStringList{"Please leave the bag by the blue", "door next to the garage and knock",
                           "twice because the bell does not", "work at all"};
    }
    void noteIsPrintedWhole() {
        QFETCH(std::optional<QString>, note);
        QFETCH(QStringList, printed);
        OrderModel order = test::sampleOrder();
        order.order_note = note;
        const ReceiptPage page = onePage(order, setting(12));
        QCOMPARE(textsBetween(page, "AB1 2CD", "2 x  Burger"), printed);
        // Each note line takes its height, and a note brings one gap; no note adds nothing.
        const double noteHeight = printed.isEmpty() ? 0 : printed.size() * lineHeight(12) + 10;
        QCOMPARE(runWithText(page, "2 x  Burger").top, secondRuleBottom(page) + 10 + noteHeight);
        for (const TextRun &run : page.content.runs)
            QVERIFY2(run.x + run.width <= inset + 194 + slop, qPrintable(run.text()));
    }

    void summaryRows_data() {
        QTest::addColumn<QString>("payment");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<std::optional<QString>>("delivery");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QStringList>("summary");
        const std::optional<QString> none;
        // The payment method is compared without surrounding blanks and case. Cash means the total
        // is still to pay; the other methods tested here, an empty one included, print "Total Paid
        // :".
        QTest::newRow("cash, mixed case and blanks")
            << "  CaSh "
            << "0.00" << none << "12.50" << QStringList{"Delivery", "Total to pay :", "£12.50"};
        QTest::newRow("cash with a tab") << "cash\t"
                                         << "0" << std::optional<QString>("0.00") << "20"
                                         << QStringList{"Delivery", "Total to pay :", "£20.00"};
        // An empty delivery charge adds no row, just like an absent or a zero one.
        QTest::newRow("card with discount")
            << "card"
            << "1.5" << std::optional<QString>("") << "7.25"
            << QStringList{"Delivery", "Discount:", "£1.50", "Total Paid :", "£7.25"};
        QTest::newRow("delivery charge and discount")
            << "cash"
            << "1" << std::optional<QString>(" 2.50 ") << "14.75"
            << QStringList{
                   "Delivery", "Delivery charge:", "£2.50", "Discount:", "£1.00", "Total to pay :", "£14.75"};
        // A charge that can't be read as a number is printed unchanged and doesn't stop the
        // receipt, whereas a discount of that sort does: see unusableValues.
        QTest::newRow("delivery charge that is no number, shown as sent")
            << "card"
            << "0" << std::optional<QString>("two pounds") << "9"
            << QStringList{"Delivery", "Delivery charge:", "two pounds", "Total Paid :", "£9.00"};
        // Only amounts above zero get a row, so both negative values vanish. The total is rounded
        // to pennies, 9.999 to £10.00.
        QTest::newRow("empty method, negative discount and charge")
            << ""
            << "-2" << std::optional<QString>("-1") << "9.999"
            << QStringList{"Delivery", "Total Paid :", "£10.00"};
        QTest::newRow("amounts as money whatever their form")
            << "card"
            << "5" << std::optional<QString>("2.00") << "180.2"
            << QStringList{
                   "Delivery", "Delivery charge:", "£2.00", "Discount:", "£5.00", "Total Paid :", "£180.20"};
        // The method has to match as a whole, not by its beginning. The total here is written with
        // an exponent and the discount with blanks around it, and both are accepted.
        QTest::newRow("cashback is not cash")
            << "cashback"
            << " 0.10 " << none << "1e2"
            << QStringList{"Delivery", "Discount:", "£0.10", "Total Paid :", "£100.00"};
    }
    void summaryRows() {
        QFETCH(QString, payment);
        QFETCH(QString, discount);
        QFETCH(std::optional<QString>, delivery);
        QFETCH(QString, total);
        QFETCH(QStringList, summary);
        OrderModel order = test::sampleOrder();
        order.payment_method = payment;
        order.discount_value = discount;
        order.delivery_value = delivery;
        order.order_total = total;
        for (const QString format : {"Page size 52mm", "Page size 80mm"}) {
            const ReceiptPage page = onePage(order, setting(10, false, format));
            // "£2.00" is the last item's price, and what follows it is the summary. Where the
            // delivery charge is £2.00 too, the slice still starts at the item, since the first
            // match counts.
            QCOMPARE(textsBetween(page, "£2.00"), summary);
            // Labels at the left edge, amounts ending at the right edge of the content.
            const double right = inset + page.format.contentWidth();
            // mid(2) skips "Delivery" and the first label; the pattern then keeps the amounts and
            // drops the remaining labels. The word "pounds" is there for the charge that is
            // printed as sent, without a pound sign.
            for (const QString &amount : summary.mid(2).filter(QRegularExpression("^£|pounds")))
                QCOMPARE(runWithText(page, amount).x + runWithText(page, amount).width, right);
            // The last but one text is the total's label, whichever optional rows precede it.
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
        // One item of each sort: with quantity and price, with neither, with a price of zero and
        // with a quantity of zero.
        order.items = "2x Burger - 5.5<br>Chips<br>1x Free - 0<br>0x Zero";
        PrinterSetting s = setting(fontSize);
        s.showUnderLine = underline;
        const ReceiptPage page = onePage(order, s);

        // A price of zero is not taken for a price, so "- 0" stays in the name. A quantity of zero
        // is not taken for a quantity either: "0x Zero" is printed as it came, indented like a
        // line without one.
        QCOMPARE(textsBetween(page, "AB1 2CD", "Delivery"),
                 (QStringList{"2 x  Burger", "£5.50", "      Chips", "1 x  Free - 0", "      0x Zero"}));
        const TextRun &left = runWithText(page, "2 x  Burger");
        const TextRun &price = runWithText(page, "£5.50");
        // Item prices keep the plain style at any receipt size, which is why their line height is
        // worked out with 12 below and not with fontSize.
        QCOMPARE(price.style, TextStyle::plain());
        // £5.50 in 12 pt Helvetica: 556 + 556 + 278 + 556 + 556 thousandths of the size.
        QCOMPARE(price.width, 30.024);
        QCOMPARE(price.x + price.width, inset + 194);
        // Centred on each other whatever their sizes.
        QCOMPARE(left.top + lineHeight(fontSize) / 2, price.top + lineHeight(12) / 2);

        // Only the priced item gets a rule, under its row with a little room on either side.
        QCOMPARE(page.content.rules.size(), underline ? 4 : 3);
        // The taller of the two decides where the row ends; below 12 pt that is the price.
        const double rowBottom = std::max(left.top + lineHeight(fontSize), price.top + lineHeight(12));
        const double nextTop = runWithText(page, "      Chips").top;
        if (underline) {
            // The underline takes 4 points in all: 1.5 above it, its own height of 1 and 1.5
            // below. Without it the next row follows with no gap.
            QCOMPARE(page.content.rules.at(2).top, rowBottom + 1.5);
            QCOMPARE(nextTop, rowBottom + 4);
        } else {
            QCOMPARE(nextTop, rowBottom);
        }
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
        // Discount and charge print as £1.00 and £3.00, which differ from both item prices. The
        // loop below tells prices by their text alone, so equal amounts would be checked against
        // the wrong style.
        order.discount_value = "1";
        order.delivery_value = "3";
        order.items = "2x Burger - 5.5~no onions<br>1x Cola<br>Chips - 2.00~large";
        const ReceiptPage page = onePage(order, setting(fontSize, bold), "orders.example");
        const TextStyle receipt{bold ? TextStyle::Face::Bold : TextStyle::Face::Regular, fontSize};
        int prices = 0;
        for (const TextRun &run : page.content.runs) {
            const bool isPrice = run.text() == "£5.50" || run.text() == "£2.00";
            prices += isPrice ? 1 : 0;
            QCOMPARE(run.style, isPrice ? TextStyle::plain() : receipt);
        }
        // Makes sure both prices were met; without this the loop would also pass on a page that
        // lacks them.
        QCOMPARE(prices, 2);
    }

    void longOrderGoesOnToMorePages_data() {
        QTest::addColumn<PrinterSetting>("setting");
        QTest::addColumn<int>("items");
        QTest::newRow("52mm, 12 pt, 120 items") << setting(12, false, "Page size 52mm") << 120;
        QTest::newRow("52mm, 18 pt bold, 60 items") << setting(18, true, "Page size 52mm") << 60;
        QTest::newRow("80mm, 8 pt, 300 items") << setting(8, false, "Page size 80mm") << 300;
        QTest::newRow("fitted, 52mm, 18 pt bold, 60 items")
            << setting(18, true, "Page size 52mm", true) << 60;
        // 700 bold 18 pt lines need at least 700 * 22.32 = 15624 points, beyond the 14400 that a
        // PDF page may measure, so even a fitted receipt has to go on to another page.
        QTest::newRow("fitted, longer than a PDF page may be")
            << setting(18, true, "Page size 52mm", true) << 700;
    }
    void longOrderGoesOnToMorePages() {
        QFETCH(PrinterSetting, setting);
        QFETCH(int, items);
        OrderModel order = test::sampleOrder();
        order.items = test::itemLines(items);
        order.order_note = "Ring\ntwice";
        const ReceiptDocument document = layOut(order, setting);
        const PageFormat format = PageFormat::fromSetting(setting.pageFormat);

        // The 700 is the item count of the last row. Changing the count there means changing it
        // here, or the expected number of pages is wrong.
        const bool fitsOnePdfPage = setting.fitPageToReceipt && items < 700;
        QCOMPARE(document.pages.size() == 1, fitsOnePdfPage);
        QStringList texts;
        for (qsizetype p = 0; p < document.pages.size(); ++p)
            texts << withoutContinuation(document.pages.at(p), p > 0, "Order 101, continued");
        // Every item once and in order, then the summary.
        const QStringList itemTexts = texts.filter(" Item ");
        QCOMPARE(itemTexts.size(), items);
        // Comparing by position finds a lost, a repeated and a swapped item alike, and the size
        // check before it keeps the index in range.
        for (int n = 1; n <= items; ++n)
            QCOMPARE(itemTexts.at(n - 1), QStringLiteral("1 x  Item %1").arg(n));
        QCOMPARE(texts.mid(texts.size() - 3), (QStringList{"Delivery", "Total Paid :", "£12.50"}));
        for (const ReceiptPage &page : document.pages) {
            QCOMPARE(page.format.width, format.width);
            if (setting.fitPageToReceipt)
                QVERIFY(page.format.height <= 14400);
            else
                QCOMPARE(page.format.height, format.height);
            for (const TextRun &run : page.content.runs) {
                // Taken from each run's own style, because the plain prices have lower lines than
                // the bold 18 pt text beside them.
                const double height = lineHeight(run.style.size, run.style.face == TextStyle::Face::Bold);
                QVERIFY2(run.top >= inset && run.top + height <= page.format.height - inset + slop,
                         qPrintable(run.text()));
            }
            // An item never parts from its price.
            const QStringList pageTexts = test::runTexts(page);
            for (qsizetype i = 0; i < pageTexts.size(); ++i) {
                // value() gives an empty text past the end of the list, so an item at the very end
                // of a page, with its price on the next one, fails the comparison and doesn't read
                // out of range.
                if (pageTexts.at(i).contains(" Item "))
                    QCOMPARE(pageTexts.value(i + 1), "£2.50");
            }
        }
    }

    // `runs` lists the texts expected in the note, split wherever the font changes or a box stands
    // in, and `boxes` counts the characters that no font can draw.
    void charactersOutsideTheFonts_data() {
        QTest::addColumn<QString>("note");
        QTest::addColumn<QStringList>("runs");
        QTest::addColumn<int>("boxes");
        QTest::newRow("typed quotes, dashes, euro")
            << "It’s “ok” – 5€ — fine" << QStringList{"It’s “ok” – 5€ — fine"} << 0;
        QTest::newRow("latin-1") << "Café £5 ½ ß" << QStringList{"Café £5 ½ ß"} << 0;
        QTest::newRow("the rest of windows-1252")
            << "ŠšŒœŽžŸƒ ™‰‹›•ˆ˜†‡„‚" << QStringList{"ŠšŒœŽžŸƒ ™‰‹›•ˆ˜†‡„‚"} << 0;
        // The emoji takes two UTF-16 units but must give one box, not two. It also splits the text
        // around it into two runs.
        QTest::newRow("emoji is one box") << "Hi 😀!" << QStringList{"Hi ", "!"} << 1;
        // Drawn in the fonts the PDF embeds; Yi is in none of them.
        QTest::newRow("snowman and kanji") << "☃寿司 ok" << QStringList{"☃", "寿", "司", " ok"} << 0;
        QTest::newRow("Yi syllables") << "ꀀꀁꀂ ok" << QStringList{" ok"} << 3;
        // Other kinds of white space are printed as a plain blank, so the words on either side
        // stay apart.
        QTest::newRow("tab and thin space") << "a\tb\u2009c" << QStringList{"a b c"} << 0;
        QTest::newRow("control dropped") << QStringLiteral("a\u0007b") << QStringList{"ab"} << 0;
        // Half of a surrogate pair is no character, yet it gets a box, so the reader sees that
        // something was there.
        QTest::newRow("lone surrogate") << QString(QChar(0xD800)) + "x" << QStringList{"x"} << 1;
        // The letter e and the accent after it become the single é, which Helvetica has. There is
        // no such character for q, so in the next row the accent stays a run of its own.
        QTest::newRow("combining accent composes")
            << QStringLiteral("Cafe\u0301!") << QStringList{"Café!"} << 0;
        QTest::newRow("accent without a composed form")
            << QStringLiteral("q\u0301") << QStringList{"q", "\u0301"} << 0;
        QTest::newRow("accent that no font has") << QStringLiteral("q\u0F35") << QStringList{"q"} << 1;
        // Marks without a visible form, such as zero-width joiners, direction marks and variation
        // selectors, go without a box and don't split the run. The last one lies outside the
        // 16-bit range, so both of its units have to go.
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
        const ReceiptPage page = onePage(order, setting(10));
        QCOMPARE(textsBetween(page, "AB1 2CD", "2 x  Burger"), runs);
        QCOMPARE(page.content.boxes.size(), boxes);
        // A box is the size of a capital letter and stands on the note's baseline; it takes a
        // letter's room, and runs and boxes follow each other on the line without gaps or overlaps.
        const double baseline = secondRuleBottom(page) + 10 + (0.025 + 0.931) * 10;
        // The map sorts by x, so the loop at the end meets runs and boxes from left to right
        // although they are kept in separate lists.
        QMap<double, double> pieces; // x -> width
        for (const PlaceholderBox &box : page.content.boxes) {
            const double half = box.lineWidth / 2;
            // With its stroke the box is 5 points wide at 10 pt, and half a point is left free on
            // either side. That makes the 6 points it takes on the line, starting 0.5 before its
            // outer edge.
            QCOMPARE(box.width + 2 * half, 5.0);
            QCOMPARE(box.height + 2 * half, capHeight * 10);
            QCOMPARE(box.top + box.height + half, baseline);
            pieces.insert(box.x - half - 0.5, 6.0);
        }
        for (const QString &text : runs)
            pieces.insert(runWithText(page, text).x, runWithText(page, text).width);
        double x = inset;
        for (auto it = pieces.cbegin(); it != pieces.cend(); ++it) {
            // The first piece must start at the margin and each further one where the piece before
            // it ended. A gap, an overlap or a missing piece shows up as a different x.
            QCOMPARE(it.key(), x);
            x += it.value();
        }
    }

    // However long and odd the order, at any size and weight: nothing that leaves ink touches
    // anything else (a descender never reaches the next line, an underline stays under its own
    // line, a box stays in its line), nothing leaves the content box, and nothing is left off.
    void nothingOverlapsNothingIsLeftOff_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<PrinterSetting>("setting");
        // All combinations are tried, 6 * 2 * 3 * 2 * 2 = 144 rows, since a collision may need one
        // certain width, size and weight to show.
        for (const QString kind : {"sixty items", "long names", "unknown characters", "options",
                                   "five-line note", "delivery charge"}) {
            for (const QString format : {"Page size 52mm", "Page size 80mm"}) {
                for (const double size : {8.0, 12.0, 18.0}) {
                    for (const bool bold : {false, true}) {
                        for (const bool fit : {false, true}) {
                            PrinterSetting s = setting(size, bold, format, fit);
                            // Underlines are on in every row, as they are the marks that come
                            // closest to the text above and below.
                            s.showUnderLine = true;
                            // mid(10) cuts off "Page size " and leaves "52mm" or "80mm" for the
                            // row's name.
                            QTest::addRow("%s, %s, %g pt%s%s", qPrintable(kind), qPrintable(format.mid(10)),
                                          size, bold ? " bold" : "", fit ? ", fitted" : "")
                                << kind << s;
                        }
                    }
                }
            }
        }
    }
    void nothingOverlapsNothingIsLeftOff() {
        QFETCH(QString, kind);
        QFETCH(PrinterSetting, setting);
        const OrderModel order = oddOrder(kind);
        const QString label = "orders.example:8443";
        const ReceiptDocument document = layOut(order, setting, label);

        for (qsizetype p = 0; p < document.pages.size(); ++p) {
            const ReceiptPage &page = document.pages.at(p);
            const QList<Ink> inks = inkOf(page);
            const double right = inset + page.format.contentWidth();
            const double bottom = page.format.height - inset;
            // Checked by ink and not by line height, so a box's stroke or a descender just over
            // the edge is found as well.
            for (const Ink &ink : inks)
                QVERIFY2(
                    ink.left >= inset - slop && ink.right <= right + slop && ink.top >= inset - slop &&
                        ink.bottom <= bottom + slop,
                    qPrintable(
                        QStringLiteral("page %1: \"%2\" outside the content box").arg(p + 1).arg(ink.what)));
            for (qsizetype i = 0; i < inks.size(); ++i) {
                // Starting at i + 1 compares each pair once and no mark with itself.
                for (qsizetype j = i + 1; j < inks.size(); ++j)
                    QVERIFY2(inks.at(i).apartFrom(inks.at(j)),
                             qPrintable(QStringLiteral("page %1: \"%2\" touches \"%3\"")
                                            .arg(p + 1)
                                            .arg(inks.at(i).what, inks.at(j).what)));
            }
        }

        // The letters of all pages in one string, so that a piece split over lines or pages is
        // still found whole. The continuation lines have to go first, or they would stand in the
        // middle of such a piece.
        QString printed;
        for (qsizetype p = 0; p < document.pages.size(); ++p)
            printed += letters(
                withoutContinuation(document.pages.at(p), p > 0, "Order 1010, " + label + ", continued")
                    .join(""));
        // Moves past each piece once it is found, so the pieces must come in this order and one
        // piece of text can't count for two. "Order1010" ends at 9, the label's 17 letters at 26,
        // and the next search starts there. Text between the pieces, such as the date, is passed
        // over.
        qsizetype from = 0;
        for (const QString &piece : everythingOf(order, label)) {
            const qsizetype at = printed.indexOf(letters(piece), from);
            QVERIFY2(at >= 0,
                     qPrintable(QStringLiteral("\"%1\" not printed after %2 letters").arg(piece).arg(from)));
            from = at + letters(piece).size();
        }
    }

    // Names wrap by words across the whole width; a price takes its column only on its own line,
    // and only a word wider than a line is broken, with a hyphen.
    void itemNamesWrapByWords_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<PrinterSetting>("setting");
        QTest::addColumn<int>("addedHyphens"); // -1: one on every line but the last
        const PrinterSetting narrow = setting(18, true, "Page size 52mm");
        const PrinterSetting wide = setting(10, false, "Page size 80mm");
        const QString words =
            "1x Extra large stuffed crust pepperoni pizza with jalapeños and extra cheese - 18.99";
        QTest::newRow("words, 52mm 18 pt bold") << words << narrow << 0;
        QTest::newRow("words, 80mm 10 pt") << words << wide << 0;
        // The name brings its own break points, so it has to wrap there with no hyphen added.
        QTest::newRow("hyphenated name breaks at its hyphens")
            << "2x Chicken-tikka-masala-with-pilau-rice - 21.90" << narrow << 0;
        QTest::newRow("a word wider than a line")
            << "12x Supercalifragilisticexpialidocious - 123.45" << narrow << -1;
        QTest::newRow("no price") << "1x Extra large stuffed crust pepperoni pizza" << narrow << 0;
    }
    void itemNamesWrapByWords() {
        QFETCH(QString, line);
        QFETCH(PrinterSetting, setting);
        QFETCH(int, addedHyphens);
        OrderModel order = test::sampleOrder();
        order.items = line;
        const ReceiptPage page = onePage(order, setting);
        // The parsed item supplies quantity, name and price separately, so the checks below need
        // no expected texts for each row.
        const OrderItem item = order.getOrderItems().first();
        const TextStyle style = TextStyle::receipt(setting);
        const HelveticaMetrics &metrics = HelveticaMetrics::instance();
        const double right = inset + page.format.contentWidth();
        // The name column starts at the name's first letter.
        const double nameColumn = inset + metrics.width((item.qtyStr() + "  ").toLatin1(), style);

        // The item stands between the customer's rule and the summary's.
        QList<TextRun> lines;
        std::optional<TextRun> price;
        for (const TextRun &run : page.content.runs) {
            // Picks the item's runs by height, between the second and the third rule. This works
            // because the setting leaves underlines off and the order has no note.
            if (run.top < page.content.rules.at(1).top || run.top > page.content.rules.at(2).top)
                continue;
            // None of the names contains a pound sign, so it marks the price.
            if (run.text().startsWith("£"))
                price = run;
            else
                lines << run;
        }
        // An item that fits on one line would pass the checks below without testing any wrapping.
        QVERIFY(lines.size() > 1);
        QCOMPARE(letters(item.qtyStr() + item.name), letters([&] {
                     QString all;
                     for (const TextRun &run : lines)
                         all += run.text();
                     return all;
                 }()));
        int hyphens = 0;
        for (const TextRun &run : lines)
            hyphens += int(run.text().count('-'));
        // Hyphens that belong to the name are subtracted, so only added ones remain. A single word
        // broken over n lines must have n - 1, one at each break.
        QCOMPARE(hyphens - int(item.name.count('-')),
                 addedHyphens < 0 ? int(lines.size()) - 1 : addedHyphens);

        for (qsizetype i = 0; i < lines.size(); ++i) {
            const TextRun &run = lines.at(i);
            // The first line holds the quantity and so starts at the margin; the others line up
            // under the name.
            QCOMPARE(run.x, i == 0 ? inset : nameColumn);
            QVERIFY2(run.x + run.width <= right + slop, qPrintable(run.text()));
            // The last line has no next word, and a line ending in a hyphen was broken inside a
            // word, where the rule about whole words doesn't apply.
            if (i + 1 == lines.size() || run.text().endsWith('-'))
                continue;
            // A line ends early only where its next word would not fit the whole width.
            const QString nextWord = lines.at(i + 1).text().section(' ', 0, 0).section('-', 0, 0);
            QVERIFY2(run.x + run.width + metrics.width(QByteArray(" ") + nextWord.toLatin1(), style) > right,
                     qPrintable(run.text() + " | " + nextWord));
        }
        QCOMPARE(price.has_value(), item.price > 0);
        if (price) {
            // The price ends at the right edge, beside the name's last line where it leaves room for
            // the price column, else on a line of its own under it.
            QCOMPARE(price->x + price->width, right);
            const TextRun &last = lines.last();
            const double lastBottom = last.top + lineHeight(setting.fontSize, setting.fontBold);
            // A price that starts above the last line's bottom shares that line and must keep 4
            // points from the name. Otherwise it stands directly underneath with no gap. Which of
            // the two applies depends on the row's widths, so both are accepted.
            if (price->top < lastBottom - slop)
                QVERIFY(last.x + last.width + 4 <= price->x + slop);
            else
                QCOMPARE(price->top, lastBottom);
        }
    }

    void optionsStandUnderTheirItem_data() {
        QTest::addColumn<PrinterSetting>("setting");
        QTest::newRow("80mm, 10 pt") << setting(10, false, "Page size 80mm");
        QTest::newRow("52mm, 18 pt bold") << setting(18, true, "Page size 52mm");
    }
    void optionsStandUnderTheirItem() {
        QFETCH(PrinterSetting, setting);
        setting.showUnderLine = true;
        OrderModel order = test::sampleOrder();
        // The empty option and the blank one between the tildes must print nothing, which leaves
        // two options for the pizza. The second item shows that options don't need a price.
        order.items = "2x Pizza - 9.50~no onions, extra hot~~ ~large<br>1x Cola~diet";
        const ReceiptPage page = onePage(order, setting);
        const TextStyle style = TextStyle::receipt(setting);
        const HelveticaMetrics &metrics = HelveticaMetrics::instance();
        const double indent = inset + metrics.width("2 x  ", style);
        // Byte 0x95 is the bullet in Windows-1252, the single-byte encoding in which the metrics
        // look up widths.
        const double bulletWidth = metrics.width("\x95 ", style);

        const QStringList texts = textsBetween(page, "£9.50", "1 x  Cola");
        QCOMPARE(letters(texts.join("")), letters("no onions, extra hot large"));
        QVERIFY2(texts.first().startsWith("• no"), qPrintable(texts.join('|')));
        QCOMPARE(textsBetween(page, "1 x  Cola", "Delivery"), QStringList{"• diet"});

        // The price is in plain 12 pt whatever the setting. Beside a taller bold line it is
        // centred and ends above the row's bottom, so the first option may start lower than this;
        // hence >= in the loop.
        double below = runWithText(page, "£9.50").top + lineHeight(12);
        for (const QString &text : texts) {
            const TextRun &run = runWithText(page, text);
            // Each option starts at the name's first letter after a bullet; its further lines stand
            // after the bullet.
            QCOMPARE(run.x, text.startsWith("•") ? indent : indent + bulletWidth);
            QVERIFY(run.top >= below - slop);
            below = run.top + lineHeight(setting.fontSize, setting.fontBold);
        }
        // Counts options and not lines: a wrapped option has its bullet on the first line only.
        QCOMPARE(texts.filter("•").size(), 2);
        // The underline follows the item's last option.
        QCOMPARE(page.content.rules.at(2).top, below + 1.5);
    }

    // At 52 mm in 18 pt bold the label and the amount cannot share a line.
    void summaryAmountMovesUnderItsLabel_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("ownLine");
        // In bold 18 pt the label is about 112 points wide and the amount about 65. Together that
        // is 177, too much for the 133 points of the narrow roll but not for the 194 of the wide
        // one.
        QTest::newRow("52mm") << "Page size 52mm" << true;
        QTest::newRow("80mm") << "Page size 80mm" << false;
    }
    void summaryAmountMovesUnderItsLabel() {
        QFETCH(QString, format);
        QFETCH(bool, ownLine);
        OrderModel order = test::sampleOrder();
        order.payment_method = "cash";
        order.order_total = "123.45";
        const ReceiptPage page = onePage(order, setting(18, true, format));
        const TextRun &label = runWithText(page, "Total to pay :");
        const TextRun &amount = runWithText(page, "£123.45");
        QCOMPARE(label.x, inset);
        QCOMPARE(amount.x + amount.width, inset + page.format.contentWidth());
        // On its own line the amount follows directly under the label with no extra gap, and it
        // still ends at the right edge.
        QCOMPARE(amount.top, ownLine ? label.top + lineHeight(18, true) : label.top);
    }

    void customerWithoutNameOrPhone_data() {
        QTest::addColumn<std::optional<QString>>("name");
        QTest::addColumn<std::optional<QString>>("phone");
        QTest::addColumn<QString>("line");
        // The dash is printed even if one side is missing. A blank at the start of the line is
        // kept, one at its end is dropped, so "Ann - " becomes "Ann -".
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
        const ReceiptPage page = onePage(order, setting(12));
        QCOMPARE(textsBetween(page, "Due : 2:45 PM", "2 x  Burger"), QStringList{line});
        // An empty address still takes its one line.
        QCOMPARE(page.content.rules.at(1).top, runWithText(page, line).top + 2 * lineHeight(12) + 10);
    }

    void wrapsAtContentWidth_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("words") << "Anna Maria Louisa Gonzales de la Fuente y Rodriguez";
        // A bold 12 pt W is 11.328 points wide, so eleven and a hyphen, 128.6 points, are the most
        // that fit in 133.055. The word has to be broken over at least six lines.
        QTest::newRow("one long word") << QString(60, 'W');
        // The ten blanks at a break must disappear whole, with none left at the end of one line or
        // the start of the next.
        QTest::newRow("blanks at a break") << "Anna          Maria          Louisa          Gonzales";
    }
    void wrapsAtContentWidth() {
        QFETCH(QString, name);
        OrderModel order = test::sampleOrder();
        order.customer_name = name;
        const ReceiptPage page = onePage(order, setting(12, true, "Page size 52mm"));
        const QStringList lines = textsBetween(page, "Due : 2:45 PM", "10 High St");
        QVERIFY(lines.size() > 1);
        // Name and phone number form one paragraph, so the number may follow on the name's last
        // line. Comparing letters shows that nothing was lost at a break.
        QCOMPARE(letters(lines.join("")), letters(name + "07700900123"));
        for (const TextRun &run : page.content.runs) {
            if (lines.contains(run.text())) {
                QVERIFY2(run.x + run.width <= inset + 133.055 + slop, qPrintable(run.text()));
                QVERIFY(!run.text().startsWith(' ') && !run.text().endsWith(' '));
            }
        }
    }

    void unusableValues_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<std::optional<QString>>("value");
        QTest::addColumn<bool>("typeError"); // else a format error
        const std::optional<QString> absent;
        // These fields have to be present. Leaving one out is a TypeError, while a value that is
        // there but can't be read is a FormatError.
        for (const char *key : {"items", "delAdd", "delivery_collection", "payment_method", "discount_value",
                                "order_total", "order_time", "order_for_time"})
            QTest::newRow(qPrintable(QStringLiteral("%1 absent").arg(key))) << key << absent << true;
        QTest::newRow("order_time not a time")
            << "order_time" << std::optional<QString>("yesterday") << false;
        QTest::newRow("order_for_time not a time")
            << "order_for_time" << std::optional<QString>("14:45") << false;
        // Amounts must be plain numbers: a decimal comma, a currency sign and an empty text are
        // all refused. So is 1e999, which exceeds the range of a double.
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
        order.items = test::itemLines(100); // the summary then stands on a later page
        // Looks up the field by its server name through a pointer to member, so one test body
        // serves all rows. A key that matches nothing would leave the order intact, and the
        // missing exception would fail the test.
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
        QTest::newRow("12.5") << 12.5 << "£12.50";
        QTest::newRow("20") << 20.0 << "£20.00";
        QTest::newRow("7.25") << 7.25 << "£7.25";
        QTest::newRow("0.1") << 0.1 << "£0.10";
        // Rounding carries into the pounds, and both decimals stay even when they are zero.
        QTest::newRow("rounded to pennies") << 9.999 << "£10.00";
        // The double nearest to 2.675 lies slightly below it, so rounding the binary value would
        // give £2.67. The amount has to be rounded from its shortest decimal form.
        QTest::newRow("half a penny as written rounds up") << 2.675 << "£2.68";
        QTest::newRow("large, no exponent") << 1e21 << "£1000000000000000000000.00";
        // The sign comes before the pound sign, not between it and the digits.
        QTest::newRow("negative") << -3.0 << "-£3.00";
    }
    void amountText() {
        QFETCH(double, amount);
        QFETCH(QString, text);
        QCOMPARE(ReceiptLayout::amountText(amount), text);
    }
};

// Runs with a QCoreApplication only, so the layout has to measure text without Qt's GUI fonts or a
// display.
QTEST_GUILESS_MAIN(ReceiptLayoutTest)
#include "tst_receipt_layout.moc"
