// Budget: a receipt, and the kitchen ticket of the same order, each cost at most 2x the floor,
// libharu writing 40 plain lines on one page with the same font and compression, measured in the
// same run.

#include <memory>

#include <benchmark/benchmark.h>
#include <hpdf.h>

#include <QStringList>

#include "printing/ticket_routing.h"
#include "receipt/pdf_generator.h"
#include "receipt/ticket_printing.h"

#include "forty_item_order.h"

namespace {

using namespace tarvo;

using bench::fortyItemOrder;
using bench::itemCount;

void receiptOf40Items(benchmark::State &state) {
    const OrderModel order = fortyItemOrder();
    PrinterSetting setting;
    setting.showUnderLine = true;
    for (auto _ : state)
        benchmark::DoNotOptimize(receiptPdf(order, setting, QStringLiteral("orders.example")));
}

// The kitchen's ticket of the same order: every item, larger text, no prices.
void kitchenTicketOf40Items(benchmark::State &state) {
    const OrderModel order = fortyItemOrder();
    PrinterDefinition kitchen;
    kitchen.name = QStringLiteral("Kitchen");
    kitchen.kind = PrinterDefinition::Kind::Kitchen;
    kitchen.pageFormat = QStringLiteral("Page size 80mm");
    const PrinterSetting setting = kitchen.settingFrom(PrinterSetting{});
    for (auto _ : state) {
        const std::optional<PrinterTicket> ticket = TicketRouting::ticketFor(order, kitchen, {kitchen});
        benchmark::DoNotOptimize(kitchenTicketPdf(order, *ticket, setting, QStringLiteral("orders.example")));
    }
}

struct DocDeleter {
    void operator()(HPDF_Doc doc) const { HPDF_Free(doc); }
};

void libharu40PlainLines(benchmark::State &state) {
    for (auto _ : state) {
        const std::unique_ptr<std::remove_pointer_t<HPDF_Doc>, DocDeleter> doc(HPDF_New(nullptr, nullptr));
        HPDF_SetCompressionMode(doc.get(), HPDF_COMP_ALL);
        const HPDF_Page page = HPDF_AddPage(doc.get());
        HPDF_Page_SetWidth(page, 210);
        HPDF_Page_SetHeight(page, 841.89);
        HPDF_Page_BeginText(page);
        HPDF_Page_SetFontAndSize(page, HPDF_GetFont(doc.get(), "Helvetica", "WinAnsiEncoding"), 10);
        for (int line = 0; line < itemCount; ++line)
            HPDF_Page_TextOut(page, 8, 800 - line * 12,
                              "2 x Chicken Burger No. 12        \xa3"
                              "4.50");
        HPDF_Page_EndText(page);
        HPDF_SaveToStream(doc.get());
        QByteArray bytes(static_cast<qsizetype>(HPDF_GetStreamSize(doc.get())), Qt::Uninitialized);
        auto size = static_cast<HPDF_UINT32>(bytes.size());
        HPDF_ReadFromStream(doc.get(), reinterpret_cast<HPDF_BYTE *>(bytes.data()), &size);
        benchmark::DoNotOptimize(bytes);
    }
}

} // namespace

BENCHMARK(libharu40PlainLines);
BENCHMARK(receiptOf40Items);
BENCHMARK(kitchenTicketOf40Items);
BENCHMARK_MAIN();
