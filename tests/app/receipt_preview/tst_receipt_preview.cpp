/*
 * Draws receipts and kitchen tickets in a ReceiptPreview item, renders the PDF of the same order
 * and setting, and compares where the two have ink. A layout document supplies the page count and
 * heights by which expectSameInk() cuts the grabbed window into pages, and unmatchedInk() then
 * compares each page in both directions. Both sides are measured at pixelsPerPoint, so the preview
 * must be set to that scale before it is grabbed. The last two tests need no window: they check
 * the item's sizes and its error text.
 */
#include <QDir>
#include <QQuickWindow>
#include <QTest>

#include "config/station_config.h"
#include "pdf_raster.h"
#include "printing/folder_print_backend.h"
#include "printing/pdf_generator.h"
#include "printing/ticket_printing.h"
#include "receipt/preview_sample.h"
#include "receipt/receipt_layout.h"
#include "views/receipt_preview.h"

using namespace tarvo;

namespace {

constexpr double pixelsPerPoint = 3;
// A grey value below this counts as ink, with 0 black and 255 white.
constexpr int ink = 128;
constexpr int reach = 2; // pixels: glyphs of two rasterisers differ by their anti-aliased edges

PrinterSetting setting(const QString &format, double fontSize, bool bold, bool underline, bool fit) {
    PrinterSetting s;
    s.pageFormat = format;
    s.fontSize = fontSize;
    s.fontBold = bold;
    s.showUnderLine = underline;
    s.fitPageToReceipt = fit;
    return s;
}

test::GreyRaster toGrey(const QImage &image) {
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    test::GreyRaster raster{grey.width(), grey.height(), pixelsPerPoint, {}};
    raster.pixels.reserve(static_cast<qsizetype>(grey.width()) * grey.height());
    // QImage pads its rows to a multiple of four bytes, so they are copied one by one by their
    // width: 630 pixels of a 632-byte row. Copying the buffer whole would shift the rows after the
    // first.
    for (int y = 0; y < grey.height(); ++y)
        raster.pixels.append(reinterpret_cast<const char *>(grey.constScanLine(y)), grey.width());
    return raster;
}

// Ink pixels of `a` with no ink of `b` within `reach` pixels.
int unmatchedInk(const test::GreyRaster &a, const test::GreyRaster &b, int *inkCount) {
    // The search is one-way: it finds ink of `a` that `b` lacks, so the caller runs it twice with
    // the sides swapped. Ink at (10, 10) is matched by ink at (12, 8), and not by ink at (13, 10).
    int unmatched = 0;
    *inkCount = 0;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            if (a.at(x, y) >= ink)
                continue;
            ++*inkCount;
            bool found = false;
            for (int dy = -reach; dy <= reach && !found; ++dy) {
                for (int dx = -reach; dx <= reach && !found; ++dx) {
                    const int bx = x + dx;
                    const int by = y + dy;
                    // The bounds are tested before at(), as the search reaches past the edges and
                    // the rasters may differ by a pixel in size.
                    found = bx >= 0 && by >= 0 && bx < b.width && by < b.height && b.at(bx, by) < ink;
                }
            }
            unmatched += found ? 0 : 1;
        }
    }
    return unmatched;
}

// The preview as the screen shows it, every page.
QImage shownPages(ReceiptPreview *preview, QQuickWindow &window) {
    preview->setSize({preview->implicitWidth(), preview->implicitHeight()});
    // Rounded up to keep a fractional last row: 841.89 points at 3 pixels are 2525.67, which needs
    // 2526 rows.
    window.resize(qCeil(preview->width()), qCeil(preview->height()));
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return {};
    return window.grabWindow();
}

// Page by page, the ink of the printed PDF and of the preview stand in the same places; the preview
// shows every page, one under the other with a band between.
void expectSameInk(const QImage &shown, const QByteArray &pdf, const ReceiptDocument &document) {
    // Top edge of the current page in points, rounded to pixels only when a page is cut out, so
    // that rounding errors do not add up. A failed check returns from this function alone, so both
    // tests call it as their last step.
    double top = 0;
    for (qsizetype p = 0; p < document.pages.size(); ++p) {
        const double height = document.pages.at(p).format.height;
        const test::GreyRaster printed = test::rasterisePdf(pdf, pixelsPerPoint, int(p) + 1);
        QVERIFY(!printed.isNull());
        const test::GreyRaster page =
            toGrey(shown.copy(0, qRound(top * pixelsPerPoint), shown.width(), printed.height));
        top += height + ReceiptPreview::pageGap;
        QVERIFY2(qAbs(page.width - printed.width) <= 1 && qAbs(page.height - printed.height) <= 1,
                 qPrintable(QStringLiteral("page %5: preview %1x%2, PDF %3x%4")
                                .arg(page.width)
                                .arg(page.height)
                                .arg(printed.width)
                                .arg(printed.height)
                                .arg(p + 1)));
        int printedInk = 0;
        int shownInk = 0;
        const int missing = unmatchedInk(printed, page, &printedInk);
        const int extra = unmatchedInk(page, printed, &shownInk);
        // Without this floor two blank pages would agree, as no ink means none unmatched.
        QVERIFY(printedInk > 1000);
        // Up to one fiftieth may be unmatched on either side: of 5000 ink pixels, 100. Text
        // missing from the preview shows in the first count, text added to it in the second.
        QVERIFY2(
            missing <= printedInk / 50 && extra <= shownInk / 50,
            qPrintable(QStringLiteral("page %5: %1 of %2 printed ink pixels not in the preview, %3 of %4 "
                                      "preview ink pixels not printed")
                           .arg(missing)
                           .arg(printedInk)
                           .arg(extra)
                           .arg(shownInk)
                           .arg(p + 1)));
    }
    // The gap added after the last page is taken off again. For one page of 841.89 points both
    // sides give 842, the window being 2526 pixels high.
    QCOMPARE(qCeil(top - ReceiptPreview::pageGap), qCeil(shown.height() / pixelsPerPoint));
}

// A counter's receipt printer, a kitchen taking all but the drinks and a bar on 52 mm paper taking
// only them, as the installation settings name them.
QList<PrinterDefinition> threePrinters() {
    // The order Counter, Kitchen, Bar matters: the test rows pick a printer by its position.
    return StationConfig::fromIniText(
               QStringLiteral("[printer.Counter]\nfolder = /tmp/counter\n"
                              "[printer.Kitchen]\nkind = kitchen\nfolder = /tmp/kitchen\n"
                              "except = cola\n[printer.Bar]\nkind = kitchen\n"
                              "folder = /tmp/bar\npaper = 52mm\nonly = cola\n"))
        .printers();
}

} // namespace

// What the printer settings panel shows must be what prints: the preview item and the PDF,
// rasterised at the same scale, carry their ink in the same places.
class ReceiptPreviewTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QDir().mkpath(qEnvironmentVariable("XDG_RUNTIME_DIR"));
        // Qt wants the graphics API chosen before the first window is made, so this cannot wait
        // for the tests. Software rendering needs no graphics card.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    }

    void previewShowsWhatPrints_data() {
        QTest::addColumn<OrderModel>("order");
        QTest::addColumn<PrinterSetting>("setting");
        const OrderModel sample = PreviewSample::order();
        QTest::newRow("sample, 80mm, 10 pt") << sample << setting("Page size 80mm", 10, false, false, false);
        QTest::newRow("sample, 52mm, 18 pt bold, underlined")
            << sample << setting("Page size 52mm", 18, true, true, false);
        OrderModel odd = PreviewSample::order();
        odd.order_note = QStringLiteral("Cafe\u0301 \u200Bbell 😀 寿司 – “ok”");
        odd.payment_method = "card";
        odd.discount_value = "0";
        QTest::newRow("boxes and typed quotes, 80mm, 12 pt, fitted")
            << odd << setting("Page size 80mm", 12, false, true, true);
        QTest::newRow("boxes, 52mm, 8 pt bold, fitted")
            << odd << setting("Page size 52mm", 8, true, false, true);
        OrderModel scripts = PreviewSample::order();
        scripts.customer_name = QStringLiteral("Γιώργος Παπαδόπουλος");
        scripts.delAdd = QStringLiteral("北京路 8 号<br>AB1 2CD");
        // Arabic runs right to left while the digits in it run left to right, so this note also
        // tests the order in which pieces of a line are drawn.
        scripts.order_note = QStringLiteral("محمد عبد الله 07700 900 333");
        QTest::newRow("Greek, Chinese and Arabic, 80mm, 12 pt")
            << scripts << setting("Page size 80mm", 12, false, false, true);
        QTest::newRow("Greek, Chinese and Arabic, 52mm, 10 pt bold")
            << scripts << setting("Page size 52mm", 10, true, false, true);
        OrderModel longOrder = PreviewSample::order();
        QStringList items;
        // Each %1 takes the same number: item 7 reads "7x Dish number 7 - 7.50~large".
        for (int n = 1; n <= 50; ++n)
            items << QStringLiteral("%1x Dish number %1 - %1.50~large").arg(n);
        longOrder.items = items.join("<br>");
        QTest::newRow("three pages, 52mm, 18 pt bold")
            << longOrder << setting("Page size 52mm", 18, true, true, false);
    }
    void previewShowsWhatPrints() {
        QFETCH(OrderModel, order);
        QFETCH(PrinterSetting, setting);

        QQuickWindow window;
        auto *preview = new ReceiptPreview(window.contentItem());
        preview->setPixelsPerPoint(pixelsPerPoint);
        preview->setOrder(QVariant::fromValue(order));
        // The choices go in one at a time here, while eachPrinterPreviewsItsTicket passes a whole
        // setting.
        preview->setPageFormat(setting.pageFormat);
        preview->setFontSize(setting.fontSize);
        preview->setFontBold(setting.fontBold);
        preview->setShowUnderLine(setting.showUnderLine);
        preview->setFitPageToReceipt(setting.fitPageToReceipt);
        QVERIFY(preview->error().isEmpty());
        const QImage shown = shownPages(preview, window);
        QVERIFY(!shown.isNull());

        // Laid out separately from the same order and setting, so the expected page count does not
        // come from the item under test.
        const ReceiptDocument document = ReceiptLayout(setting).layOut(order, "orders.example");
        QCOMPARE(preview->pageCount(), document.pages.size());
        expectSameInk(shown, receiptPdf(order, setting, "orders.example"), document);
    }

    // Each printer's preview is the ticket that printer prints: a kitchen ticket on its own paper
    // with only its items and the others named, whatever the panel's receipt choices; the customer
    // receipt with them. The tickets printed are made here by hand, not by the routing.
    void eachPrinterPreviewsItsTicket_data() {
        QTest::addColumn<int>("printer");
        QTest::addColumn<QList<int>>("items"); // of the sample order's
        QTest::addColumn<QStringList>("alsoAt");
        QTest::newRow("counter: the receipt") << 0 << QList<int>{0, 1, 2, 3, 4} << QStringList{};
        QTest::newRow("kitchen: all but the cola, 80 mm")
            << 1 << QList<int>{0, 1, 2, 3} << QStringList{"Bar"};
        QTest::newRow("bar: only the cola, 52 mm") << 2 << QList<int>{4} << QStringList{"Kitchen"};
    }
    void eachPrinterPreviewsItsTicket() {
        QFETCH(int, printer);
        QFETCH(QList<int>, items);
        QFETCH(QStringList, alsoAt);
        const QList<PrinterDefinition> printers = threePrinters();
        const OrderModel order = PreviewSample::order();
        // The panel's paper differs from the kitchen's 80 mm, so a kitchen ticket drawn with the
        // panel's setting unchanged would come out at the wrong width.
        const PrinterSetting panel = setting("Page size 52mm", 14, true, true, false);

        QQuickWindow window;
        auto *preview = new ReceiptPreview(window.contentItem());
        preview->setPixelsPerPoint(pixelsPerPoint);
        // No order is set: the preview has to draw the sample order by itself, the one the PDF
        // below is made from.
        preview->setSetting(panel);
        preview->setPrinters(QVariant::fromValue(printers));
        preview->setPrinter(QVariant::fromValue(printers.at(printer)));
        QVERIFY(preview->error().isEmpty());
        const QImage shown = shownPages(preview, window);
        QVERIFY(!shown.isNull());

        PrinterTicket ticket{printers.at(printer), {}, alsoAt};
        const QList<OrderItem> all = order.getOrderItems();
        for (int item : items)
            ticket.items.append(all.at(item));
        // The printer turns the panel's setting into its own. The PDF and the document must both
        // use that one, or their pages would not match the preview.
        const PrinterSetting own = ticket.printer.settingFrom(panel);
        const bool kitchen = ticket.printer.kind == PrinterDefinition::Kind::Kitchen;
        const QByteArray pdf = kitchen ? kitchenTicketPdf(order, ticket, own, "orders.example")
                                       : receiptPdf(order, own, "orders.example");
        FolderPrintBackend pdfPrinter(QDir::tempPath());
        const ReceiptDocument document = ticketDocument(order, ticket, own, pdfPrinter, "orders.example");
        QCOMPARE(preview->pageCount(), document.pages.size());
        expectSameInk(shown, pdf, document);
    }

    void sizeInMillimetresFollowsThePage() {
        ReceiptPreview preview;
        preview.setPixelsPerPoint(2);
        // The page is 210 points wide: 210 × 25.4 / 72 is 74.083 mm, or 7408 in hundredths. Two
        // pixels a point give the 420 below.
        QCOMPARE(qRound(preview.pageWidthMm() * 100), 7408);
        QCOMPARE(preview.implicitWidth(), 420.0);
        QCOMPARE(preview.implicitHeight(), 841.89 * 2);
        preview.setPageFormat("Page size 52mm");
        QCOMPARE(qRound(preview.pageWidthMm() * 100), 5258);
        QCOMPARE(qRound(preview.pageHeightMm() * 100), 29704);
        preview.setFitPageToReceipt(true);
        // A fitted page ends with its receipt, whose height depends on the text, hence a bound and
        // not an exact figure.
        QVERIFY(preview.pageHeightMm() < 200);
        QCOMPARE(preview.implicitHeight() / preview.implicitWidth(),
                 preview.pageHeightMm() / preview.pageWidthMm());
        QCOMPARE(preview.pageCount(), 1);

        // A receipt longer than a page shows its pages one under the other.
        preview.setFitPageToReceipt(false);
        OrderModel order = PreviewSample::order();
        QStringList items;
        for (int n = 1; n <= 80; ++n)
            items << QStringLiteral("1x Dish %1 - 2.50").arg(n);
        order.items = items.join("<br>");
        preview.setOrder(QVariant::fromValue(order));
        QCOMPARE(preview.pageCount(), 2);
        // The height in millimetres stays that of one page, 842 points, while the implicit height
        // covers both pages and the gap between them at two pixels a point.
        QCOMPARE(qRound(preview.pageHeightMm() * 100), 29704);
        QCOMPARE(preview.implicitHeight(), (2 * 842.0 + ReceiptPreview::pageGap) * 2);
    }

    void orderThatCannotPrintSaysWhy() {
        OrderModel order = PreviewSample::order();
        order.order_total = "lots";
        ReceiptPreview preview;
        preview.setOrder(QVariant::fromValue(order));
        QVERIFY2(preview.error().contains("order_total"), qPrintable(preview.error()));
        // An empty value takes the order away, and the error must go with it.
        preview.setOrder({});
        QVERIFY(preview.error().isEmpty());
    }
};

QTEST_MAIN(ReceiptPreviewTest)
#include "tst_receipt_preview.moc"
