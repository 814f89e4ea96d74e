#include <algorithm>
#include <cmath>

#include <QTest>

#include "pdf_raster.h"
#include "receipt/helvetica_metrics.h"
#include "receipt/pdf_writer.h"
#include "receipt/receipt_layout.h"
#include "sample_order.h"

using namespace tarvo;

namespace {

constexpr double pixelsPerPoint = 4;
constexpr int white = 235;    // lighter than this counts as paper
constexpr int ink = 128;      // darker than this counts as ink
constexpr double slack = 0.6; // points of anti-aliased fringe and glyph overshoot around a shape

struct Area {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;

    [[nodiscard]] Area grown(double by) const { return {left - by, top - by, right + by, bottom + by}; }
};

// The band of one text line: where its glyphs may leave ink, from the top of Helvetica's tallest
// glyph (931 thousandths of the size above the baseline, 962 in bold) to its deepest descender (225,
// 228 in bold).
Area bandOf(const TextRun &run) {
    const bool bold = run.style.face == TextStyle::Face::Bold;
    const double above = (bold ? 0.962 : 0.931) * run.style.size;
    const double below = (bold ? 0.228 : 0.225) * run.style.size;
    return {run.x, run.baseline - above, run.x + run.width, run.baseline + below};
}

// What the receipt's PDF shows, read pixel by pixel against its layout.
class InkReader {
public:
    InkReader(const ReceiptPage &page, test::GreyRaster raster)
        : m_page(page)
        , m_raster(std::move(raster)) {}

    // Every dark pixel lies on a rule, a placeholder box or inside a text line's band.
    QStringList strayInk() const {
        QList<Area> allowed;
        for (const TextRun &run : m_page.content.runs)
            allowed << bandOf(run).grown(slack);
        for (const Rule &rule : m_page.content.rules)
            allowed << Area{rule.x, rule.top, rule.x + rule.width, rule.top + rule.height}.grown(slack);
        for (const PlaceholderBox &box : m_page.content.boxes)
            allowed << Area{box.x, box.top, box.x + box.width, box.top + box.height}.grown(slack +
                                                                                           box.lineWidth / 2);
        QStringList problems;
        for (int y = 0; y < m_raster.height && problems.size() < 5; ++y) {
            for (int x = 0; x < m_raster.width; ++x) {
                if (m_raster.at(x, y) >= white)
                    continue;
                const double px = (x + 0.5) / pixelsPerPoint;
                const double py = (y + 0.5) / pixelsPerPoint;
                const bool inside = std::any_of(allowed.begin(), allowed.end(), [&](const Area &a) {
                    return px >= a.left && px <= a.right && py >= a.top && py <= a.bottom;
                });
                if (!inside) {
                    problems
                        << QStringLiteral("ink %1 at (%2, %3) pt").arg(m_raster.at(x, y)).arg(px).arg(py);
                    break;
                }
            }
        }
        return problems;
    }

    // A rule is black all along its middle, from its left end to its right end.
    QStringList missingRules() const {
        QStringList problems;
        for (const Rule &rule : m_page.content.rules) {
            const int y = row(rule.top + rule.height / 2);
            for (int x = column(rule.x + slack); x <= column(rule.x + rule.width - slack); ++x) {
                if (m_raster.at(x, y) > 60) {
                    problems << QStringLiteral("rule at %1 pt not black at x = %2 pt")
                                    .arg(rule.top)
                                    .arg(x / pixelsPerPoint);
                    break;
                }
            }
        }
        return problems;
    }

    // Each run of visible text leaves ink in its band.
    QStringList textWithoutInk() const {
        QStringList problems;
        for (const TextRun &run : m_page.content.runs) {
            if (!run.text().trimmed().isEmpty() && !inkRight(bandOf(run)))
                problems << QStringLiteral("no ink for \"%1\"").arg(run.text());
        }
        return problems;
    }

    // A price's ink ends at the content's right edge, give or take its last glyph's side bearing.
    QStringList pricesOffTheEdge() const {
        const double right = m_page.contentBox.x + m_page.contentBox.width;
        QStringList problems;
        for (const TextRun &run : m_page.content.runs) {
            if (!run.text().startsWith(QStringLiteral("£")))
                continue;
            const Area band = bandOf(run);
            const std::optional<double> end = inkRight({band.left, band.top, right + 20, band.bottom});
            if (!end || *end < right - 1.5 || *end > right + 0.3)
                problems << QStringLiteral("%1 ends at %2 pt, the edge is at %3 pt")
                                .arg(run.text())
                                .arg(end.value_or(-1))
                                .arg(right);
        }
        return problems;
    }

    // A placeholder box shows its four sides and the crossing of its diagonals.
    QStringList missingBoxes() const {
        QStringList problems;
        for (const PlaceholderBox &box : m_page.content.boxes) {
            const double midX = box.x + box.width / 2;
            const double midY = box.top + box.height / 2;
            const bool drawn = darkAt(box.x, midY) && darkAt(box.x + box.width, midY) &&
                               darkAt(midX, box.top) && darkAt(midX, box.top + box.height) &&
                               darkAt(midX, midY);
            if (!drawn)
                problems << QStringLiteral("no box at (%1, %2) pt").arg(box.x).arg(box.top);
        }
        return problems;
    }

    // The page's margin is paper; inside the content box, stray ink tells of anything dark.
    QStringList darkMargin() const {
        const RoundedBox &box = m_page.contentBox;
        QStringList problems;
        for (int y = 0; y < row(box.top - slack); ++y)
            for (int x = 0; x < m_raster.width; ++x)
                if (m_raster.at(x, y) < white)
                    return {QStringLiteral("margin dark at (%1, %2) px").arg(x).arg(y)};
        return problems;
    }

private:
    [[nodiscard]] int column(double points) const {
        return std::clamp(static_cast<int>(points * pixelsPerPoint), 0, m_raster.width - 1);
    }
    [[nodiscard]] int row(double points) const {
        return std::clamp(static_cast<int>(points * pixelsPerPoint), 0, m_raster.height - 1);
    }
    // Dark within half a point of the spot: strokes are 1 pt wide.
    [[nodiscard]] bool darkAt(double x, double y) const {
        for (int py = row(y - 0.5); py <= row(y + 0.5); ++py)
            for (int px = column(x - 0.5); px <= column(x + 0.5); ++px)
                if (m_raster.at(px, py) < ink)
                    return true;
        return false;
    }
    // The right end of the ink in an area, in points; nothing when it has no ink.
    [[nodiscard]] std::optional<double> inkRight(const Area &area) const {
        for (int x = column(area.right); x >= column(area.left); --x)
            for (int y = row(area.top); y <= row(area.bottom); ++y)
                if (m_raster.at(x, y) < ink)
                    return (x + 1) / pixelsPerPoint;
        return std::nullopt;
    }

    const ReceiptPage &m_page;
    test::GreyRaster m_raster;
};

OrderModel longOrder() {
    OrderModel order = test::sampleOrder("1010");
    order.items =
        test::itemLines(70) + "<br>2x Margherita - 9.50~no onions, extra hot~large<br>1x 寿司 ꀀꀁ 😀 - 1.00";
    order.order_note = "Ring twice\nthen wait\nthe dog is friendly\nleave it at the door\nALLERGY: peanuts";
    order.delivery_value = "2.50";
    return order;
}

PrinterSetting setting(const QString &format, double fontSize, bool bold, bool underline, bool fit = false) {
    PrinterSetting s;
    s.pageFormat = format;
    s.fontSize = fontSize;
    s.fontBold = bold;
    s.showUnderLine = underline;
    s.fitPageToReceipt = fit;
    return s;
}

} // namespace

// Receipts as printed: the PDF is rasterised and its ink compared with the layout it was drawn from.
class ReceiptRenderTest : public QObject {
    Q_OBJECT

private slots:
    void inkFollowsTheLayout_data() {
        QTest::addColumn<OrderModel>("order");
        QTest::addColumn<PrinterSetting>("setting");
        QTest::addColumn<int>("boxes");

        OrderModel plain = test::sampleOrder();
        plain.discount_value = "1.5";
        QTest::newRow("80mm, 10 pt, underlined") << plain << setting("Page size 80mm", 10, false, true) << 0;

        OrderModel longNames = test::sampleOrder();
        longNames.items = "1x Extra large stuffed crust pepperoni pizza - 18.99<br>1x Margherita - 9.50"
                          "<br>2x Garlic bread with cheese and a very long description - 4.25";
        longNames.payment_method = "cash";
        QTest::newRow("52mm, 18 pt bold, names wrap")
            << longNames << setting("Page size 52mm", 18, true, true) << 0;
        QTest::newRow("80mm, 10 pt, names wrap")
            << longNames << setting("Page size 80mm", 10, false, false) << 0;

        OrderModel typed = test::sampleOrder();
        // 寿 in an embedded font; the emoji and the Yi syllable, which no receipt font has, as boxes.
        typed.order_note = QStringLiteral("Cafe\u0301 \u200Bbell\u200D\uFE0F 😀 寿 ꀀ");
        QTest::newRow("note with invisible marks and boxes")
            << typed << setting("Page size 80mm", 12, false, false) << 2;
        QTest::newRow("fitted page, 52mm") << typed << setting("Page size 52mm", 8, false, true, true) << 2;
        QTest::newRow("three pages, 52mm, 18 pt bold")
            << longOrder() << setting("Page size 52mm", 18, true, true) << 3;
        QTest::newRow("fitted, 52mm, 18 pt bold")
            << longOrder() << setting("Page size 52mm", 18, true, true, true) << 3;
    }
    void inkFollowsTheLayout() {
        QFETCH(OrderModel, order);
        QFETCH(PrinterSetting, setting);
        QFETCH(int, boxes);
        ReceiptLayout layout(setting);
        const ReceiptDocument document = layout.layOut(order, "orders.example");
        const QByteArray pdf = PdfWriter::write(document);
        int boxCount = 0;
        for (qsizetype p = 0; p < document.pages.size(); ++p) {
            const ReceiptPage &page = document.pages.at(p);
            boxCount += int(page.content.boxes.size());
            const test::GreyRaster raster = test::rasterisePdf(pdf, pixelsPerPoint, int(p) + 1);
            QVERIFY(!raster.isNull());
            // pdftoppm rounds a fractional page size up.
            QCOMPARE(raster.width, static_cast<int>(std::ceil(page.format.width * pixelsPerPoint)));
            QCOMPARE(raster.height, static_cast<int>(std::ceil(page.format.height * pixelsPerPoint)));

            const InkReader reader(page, raster);
            const QStringList problems = reader.darkMargin() + reader.strayInk() + reader.missingRules() +
                                         reader.textWithoutInk() + reader.pricesOffTheEdge() +
                                         reader.missingBoxes();
            QVERIFY2(problems.isEmpty(),
                     qPrintable(QStringLiteral("page %1: ").arg(p + 1) + problems.join('\n')));
        }
        QCOMPARE(boxCount, boxes);
    }
};

QTEST_GUILESS_MAIN(ReceiptRenderTest)
#include "tst_receipt_render.moc"
