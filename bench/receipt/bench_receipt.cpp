// Budget: a receipt of 40 items, order to PDF bytes, costs at most 1.5x its floor: libharu writing
// the same lines and rules on the same pages, with the same fonts and compression, laid out once
// beforehand. Both sides run in turn in one process (AlternatedPair). The kitchen ticket of the same
// order is held to the same budget against libharu writing the ticket's own lines.
// It also prints receipts whose customer writes Chinese as the station prints them, and reports the
// longest time the calling thread's event loop went without turning meanwhile (budget: one frame).
// Run: build/bench/receipt/bench_receipt [rounds]

#include <algorithm>
#include <cstdlib>
#include <memory>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <hpdf.h>

#include "printing/folder_print_backend.h"
#include "printing/pdf_generator.h"
#include "printing/ticket_printing.h"
#include "printing/ticket_routing.h"
#include "receipt/receipt_layout.h"

#include "alternated_pair.h"
#include "forty_item_order.h"

namespace {

using namespace tarvo;

// Times PDF generation against bare libharu calls, then measures how long printing holds up an
// event loop. main lays the order out once and hands those pages to libharuWriting as the floor,
// while the other side of each pair starts from the order itself. The kitchen ticket is compared
// the same way, with settings derived from its own printer definition. Last, longestStallMs runs
// printAll on a local event loop whose timer records the gaps between its turns, and that figure
// sets the value main returns.
struct DocDeleter {
    void operator()(HPDF_Doc doc) const { HPDF_Free(doc); }
};

// The layout behind the floor and the measured receipt must both take this setting; otherwise the
// two sides would draw different lines and rules and their ratio would mean nothing.
PrinterSetting benchSetting() {
    PrinterSetting setting;
    setting.showUnderLine = true;
    return setting;
}

// The white box with rounded corners the receipt's content stands in.
void contentBox(HPDF_Page page, const RoundedBox &box, double height) {
    // Places the control points of each corner k * r along the tangents, so that one cubic curve
    // comes close to a quarter circle. With r = 10 the bottom right corner starts at right - 10,
    // has its control points at right - 4.48 and bottom + 4.48, and ends at bottom + 10.
    constexpr double k = 0.5522847498;
    const double r = box.radius;
    const double left = box.x;
    const double right = box.x + box.width;
    // The layout measures downwards from the top of the page, PDF upwards from the bottom. On a
    // page 800 high, a box with top 20 and height 700 runs from y = 780 down to y = 80.
    const double top = height - box.top;
    const double bottom = height - box.top - box.height;
    HPDF_Page_SetRGBFill(page, 1, 1, 1);
    HPDF_Page_MoveTo(page, left + r, bottom);
    HPDF_Page_LineTo(page, right - r, bottom);
    HPDF_Page_CurveTo(page, right - r + k * r, bottom, right, bottom + r - k * r, right, bottom + r);
    HPDF_Page_LineTo(page, right, top - r);
    HPDF_Page_CurveTo(page, right, top - r + k * r, right - r + k * r, top, right - r, top);
    HPDF_Page_LineTo(page, left + r, top);
    HPDF_Page_CurveTo(page, left + r - k * r, top, left, top - r + k * r, left, top - r);
    HPDF_Page_LineTo(page, left, bottom + r);
    HPDF_Page_CurveTo(page, left, bottom + r - k * r, left + r - k * r, bottom, left + r, bottom);
    HPDF_Page_Fill(page);
}

/// What the receipt draws, with nothing of the receipt's own code between it and libharu.
QByteArray libharuWriting(const ReceiptDocument &document) {
    // HPDF_Doc is itself a pointer type, so the pointer is stripped for unique_ptr to add it back.
    // Fonts and pages belong to the document and go with it, so they need no release of their own.
    const std::unique_ptr<std::remove_pointer_t<HPDF_Doc>, DocDeleter> doc(HPDF_New(nullptr, nullptr));
    HPDF_SetCompressionMode(doc.get(), HPDF_COMP_ALL);
    const HPDF_Font regular = HPDF_GetFont(doc.get(), "Helvetica", "WinAnsiEncoding");
    const HPDF_Font bold = HPDF_GetFont(doc.get(), "Helvetica-Bold", "WinAnsiEncoding");
    for (const ReceiptPage &page : document.pages) {
        const HPDF_Page pdfPage = HPDF_AddPage(doc.get());
        const double h = page.format.height;
        HPDF_Page_SetWidth(pdfPage, page.format.width);
        HPDF_Page_SetHeight(pdfPage, h);
        contentBox(pdfPage, page.contentBox, h);
        // contentBox left the fill colour white; without this, rules and text would be white on
        // the white box.
        HPDF_Page_SetRGBFill(pdfPage, 0, 0, 0);
        for (const Rule &rule : page.content.rules)
            HPDF_Page_Rectangle(pdfPage, rule.x, h - rule.top - rule.height, rule.width, rule.height);
        // The rectangles above form one path that is filled once. libharu accepts a fill only
        // while a path is open, so a page without rules must skip it, and the path must be painted
        // before text can begin.
        if (!page.content.rules.isEmpty())
            HPDF_Page_Fill(pdfPage);
        HPDF_Page_BeginText(pdfPage);
        for (const TextRun &run : page.content.runs) {
            HPDF_Page_SetFontAndSize(pdfPage, run.style.face == TextStyle::Face::Bold ? bold : regular,
                                     run.style.size);
            // TextOut reads up to a terminating zero, which QByteArray keeps after its data. The
            // bytes go out as the layout encoded them, with the baseline turned to PDF's upward
            // axis.
            HPDF_Page_TextOut(pdfPage, run.x, h - run.baseline, run.bytes.constData());
        }
        HPDF_Page_EndText(pdfPage);
    }
    // Saving writes the document to libharu's memory stream, and only then is its size known. The
    // buffer can stay uninitialised because the read fills it; size goes in as the room available
    // and comes back as the bytes read.
    HPDF_SaveToStream(doc.get());
    QByteArray bytes(static_cast<qsizetype>(HPDF_GetStreamSize(doc.get())), Qt::Uninitialized);
    auto size = static_cast<HPDF_UINT32>(bytes.size());
    HPDF_ReadFromStream(doc.get(), reinterpret_cast<HPDF_BYTE *>(bytes.data()), &size);
    return bytes;
}

// The order, backend and setting are taken by value so that the coroutine's frame holds them
// across each suspension. done is only pointed to and must outlive the coroutine. Receipts print
// one after another, since each is awaited before the next starts.
QCoro::Task<> printAll(OrderModel order, std::shared_ptr<PrintBackend> backend, PrinterSetting setting,
                       int receipts, QEventLoop *done) {
    for (int receipt = 0; receipt < receipts; ++receipt)
        co_await generatePDF(order, backend, setting, QStringLiteral("orders.example"), QString());
    done->quit();
}

// The longest gap between two turns of the event loop while `receipts` receipts of `order` print
// to a folder, in milliseconds.
double longestStallMs(const OrderModel &order, const PrinterSetting &setting, int receipts) {
    // Destruction runs backwards through these locals, so the coroutine goes before the event loop
    // it points to, and the folder is removed last.
    const QTemporaryDir folder;
    const auto backend = std::make_shared<FolderPrintBackend>(folder.path());
    QElapsedTimer sinceTurn;
    qint64 longest = 0;
    QTimer ticker;
    // A loop that is free to turn shows gaps of about 1 ms, so this interval is also the finest
    // stall the measurement can tell apart.
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longest = std::max(longest, sinceTurn.nsecsElapsed());
        sinceTurn.restart();
    });
    QEventLoop done;
    // The clock starts before printAll is called because the coroutine runs at once up to its
    // first suspension, and that stretch blocks the caller too.
    sinceTurn.start();
    ticker.start();
    QCoro::Task<> printing = printAll(order, backend, setting, receipts, &done);
    // If printing finished without suspending, its quit() came before exec() and had no effect;
    // entering the loop then would never end.
    if (!printing.isReady())
        done.exec();
    // Counts the stretch after the last tick as well. If the last tick came at 30 ms and printing
    // ended at 42 ms, these 12 ms would otherwise be lost, and a run without a single tick would
    // report 0.
    longest = std::max(longest, sinceTurn.nsecsElapsed());
    return static_cast<double>(longest) / 1e6;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 15;
    const OrderModel order = bench::fortyItemOrder();
    const PrinterSetting setting = benchSetting();
    // Laid out outside the timed code, so the floor pays only for writing; receiptPdf below gets
    // the order and not this document.
    const ReceiptDocument document = ReceiptLayout(setting).layOut(order, QStringLiteral("orders.example"));
    qsizetype runs = 0;
    qsizetype rules = 0;
    for (const ReceiptPage &page : document.pages) {
        runs += page.content.runs.size();
        rules += page.content.rules.size();
    }
    // qsizetype differs between platforms, so the counts are cast to the type %lld expects.
    std::printf("receipt of %d items: %lld pages, %lld lines of text, %lld rules\n", bench::itemCount,
                static_cast<long long>(document.pages.size()), static_cast<long long>(runs),
                static_cast<long long>(rules));
    bench::AlternatedPair pair({"libharu writing the same lines and rules",
                                [&] {
                                    benchmark::DoNotOptimize(libharuWriting(document));
                                }},
                               {"order to PDF bytes",
                                [&] {
                                    benchmark::DoNotOptimize(
                                        receiptPdf(order, setting, QStringLiteral("orders.example")));
                                }},
                               rounds);
    pair.report("One receipt of 40 items, order to PDF bytes");

    PrinterDefinition kitchen;
    kitchen.name = QStringLiteral("Kitchen");
    kitchen.kind = PrinterDefinition::Kind::Kitchen;
    kitchen.pageFormat = QStringLiteral("Page size 80mm");
    const PrinterSetting kitchenSetting = kitchen.settingFrom(PrinterSetting{});
    // The routing sees this kitchen printer as the only one. The ticket is dereferenced below, so
    // the order must yield one for it.
    const std::optional<PrinterTicket> ticket = TicketRouting::ticketFor(order, kitchen, {kitchen});
    const ReceiptDocument ticketLines = ticketDocument(
        order, *ticket, kitchenSetting, FolderPrintBackend(QString()), QStringLiteral("orders.example"));
    // The floor gets the ticket's own document, since its lines and rules are not those of the
    // receipt.
    bench::AlternatedPair kitchenPair(
        {"libharu writing the ticket's lines and rules",
         [&] {
             benchmark::DoNotOptimize(libharuWriting(ticketLines));
         }},
        {"kitchen ticket to PDF bytes",
         [&] {
             benchmark::DoNotOptimize(
                 kitchenTicketPdf(order, *ticket, kitchenSetting, QStringLiteral("orders.example")));
         }},
        rounds);
    kitchenPair.report("One kitchen ticket of 40 items, order to PDF bytes");

    // Works on a copy, which leaves the order of the timed pairs as it was. These characters have
    // no code in the WinAnsiEncoding that the floor's fonts use, so this order takes part in the
    // stall measurement only.
    OrderModel chinese = order;
    chinese.customer_name = QStringLiteral("王小明");
    constexpr int receipts = 10;
    constexpr double frameMs = 16;
    const double stallMs = longestStallMs(chinese, setting, receipts);
    std::printf("%d receipts of 40 items for a customer who writes Chinese, printed to a folder: the "
                "caller's event loop stood still at most %.1f ms (budget %.0f ms)%s\n",
                receipts, stallMs, frameMs, stallMs < frameMs ? "" : " OVER BUDGET");
    // A stall of exactly 16 ms already counts as over budget, in the printed line and in the exit
    // code alike.
    return stallMs < frameMs ? 0 : 1;
}
