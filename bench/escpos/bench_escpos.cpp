// Budget: laying out, painting and encoding a 40-item receipt for an ESC/POS printer costs at most
// 2x laying out and writing the PDF of the same order, measured in the same run. Run with
// QT_QPA_PLATFORM=offscreen where there is no display. Also tells the bytes one copy sends. The
// kitchen ticket of the same order, painted at the same width, is held to the same budget.

#include <cstdio>

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QStringList>

#include "escpos/escpos_print_backend.h"
#include "printing/ticket_routing.h"
#include "receipt/pdf_generator.h"
#include "receipt/receipt_layout.h"
#include "receipt/ticket_printing.h"

#include "forty_item_order.h"

namespace {

using namespace tarvo;

using bench::fortyItemOrder;
using bench::itemCount;

PrinterSetting benchSetting() {
    PrinterSetting setting;
    setting.showUnderLine = true;
    setting.fitPageToReceipt = true;
    return setting;
}

EscPosPrintBackend &printer() {
    static EscPosPrintBackend backend(PrinterDevice::parse(QStringLiteral("tcp://127.0.0.1")), 0, {});
    return backend;
}

QByteArray escPosReceipt(const OrderModel &order, const PrinterSetting &setting) {
    const std::optional<PageFormat> format = printer().paintedPageFormat(setting);
    return printer().receiptBytes(
        ReceiptLayout(setting, *format).layOut(order, QStringLiteral("orders.example")));
}

void pdfReceiptOf40Items(benchmark::State &state) {
    const OrderModel order = fortyItemOrder(false);
    const PrinterSetting setting = benchSetting();
    for (auto _ : state)
        benchmark::DoNotOptimize(receiptPdf(order, setting, QStringLiteral("orders.example")));
}

void escPosReceiptOf40Items(benchmark::State &state) {
    const OrderModel order = fortyItemOrder(false);
    const PrinterSetting setting = benchSetting();
    qint64 bytes = 0;
    for (auto _ : state) {
        const QByteArray receipt = escPosReceipt(order, setting);
        bytes = receipt.size();
        benchmark::DoNotOptimize(receipt);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

// The kitchen's ticket of the same order at the same width: every item, larger text, no prices.
void escPosKitchenTicketOf40Items(benchmark::State &state) {
    const OrderModel order = fortyItemOrder(false);
    PrinterDefinition kitchen;
    kitchen.name = QStringLiteral("Kitchen");
    kitchen.kind = PrinterDefinition::Kind::Kitchen;
    kitchen.backend = PrinterDefinition::Backend::EscPos;
    kitchen.widthDots = EscPosPrintBackend::wideWidthDots;
    const PrinterSetting setting = kitchen.settingFrom(PrinterSetting{});
    qint64 bytes = 0;
    for (auto _ : state) {
        const std::optional<PrinterTicket> ticket = TicketRouting::ticketFor(order, kitchen, {kitchen});
        const QByteArray sent = printer().receiptBytes(
            ticketDocument(order, *ticket, setting, printer(), QStringLiteral("orders.example")));
        bytes = sent.size();
        benchmark::DoNotOptimize(sent);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

} // namespace

BENCHMARK(pdfReceiptOf40Items);
BENCHMARK(escPosReceiptOf40Items);
BENCHMARK(escPosKitchenTicketOf40Items);

int main(int argc, char **argv) {
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
