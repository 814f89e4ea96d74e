// Budget: laying out, painting and encoding a 40-item receipt for an ESC/POS printer costs at most
// 2x laying out and writing the PDF of the same order. Both sides run in turn in one process
// (AlternatedPair). Run with QT_QPA_PLATFORM=offscreen where there is no display. Also tells the
// bytes one copy sends and the most memory a copy's painting took. The kitchen ticket of the same
// order, painted at the same width, is held to the same budget.
// Run: build/bench/escpos/bench_escpos [rounds]

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include "escpos/escpos_print_backend.h"
#include "printing/pdf_generator.h"
#include "printing/ticket_printing.h"
#include "printing/ticket_routing.h"
#include "receipt/receipt_layout.h"

#include "alternated_pair.h"
#include "forty_item_order.h"

namespace {

using namespace tarvo;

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

ReceiptDocument escPosLayout(const OrderModel &order, const PrinterSetting &setting) {
    const std::optional<PageFormat> format = printer().paintedPageFormat(setting);
    return ReceiptLayout(setting, *format).layOut(order, QStringLiteral("orders.example"));
}

QByteArray escPosReceipt(const OrderModel &order, const PrinterSetting &setting) {
    return printer().receiptBytes(escPosLayout(order, setting));
}

// The kitchen's ticket of the same order at the same width: every item, larger text, no prices.
ReceiptDocument kitchenLayout(const OrderModel &order) {
    PrinterDefinition kitchen;
    kitchen.name = QStringLiteral("Kitchen");
    kitchen.kind = PrinterDefinition::Kind::Kitchen;
    kitchen.backend = PrinterDefinition::Backend::EscPos;
    kitchen.widthDots = EscPosPrintBackend::wideWidthDots;
    const PrinterSetting setting = kitchen.settingFrom(PrinterSetting{});
    const std::optional<PrinterTicket> ticket = TicketRouting::ticketFor(order, kitchen, {kitchen});
    return ticketDocument(order, *ticket, setting, printer(), QStringLiteral("orders.example"));
}

QByteArray escPosKitchenTicket(const OrderModel &order) {
    return printer().receiptBytes(kitchenLayout(order));
}

long residentPeakKb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return -1;
}

// How far one copy raises the process's resident peak, from a peak reset to what is resident now.
long peakRiseKb(const OrderModel &order, const PrinterSetting &setting) {
    std::ofstream("/proc/self/clear_refs") << "5";
    const long before = residentPeakKb();
    benchmark::DoNotOptimize(escPosReceipt(order, setting));
    return residentPeakKb() - before;
}

} // namespace

int main(int argc, char **argv) {
    QGuiApplication app(argc, argv);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 15;
    const OrderModel order = bench::fortyItemOrder(false);
    const PrinterSetting setting = benchSetting();
    // TARVO_BENCH_DOTS names a folder that gets the dots of both, to look at or to compare.
    if (const QString folder = qEnvironmentVariable("TARVO_BENCH_DOTS"); !folder.isEmpty()) {
        printer().picture(escPosLayout(order, setting)).save(folder + QStringLiteral("/receipt.png"));
        printer().picture(kitchenLayout(order)).save(folder + QStringLiteral("/kitchen.png"));
        PrinterSetting bold = setting;
        bold.fontBold = true;
        printer()
            .picture(escPosLayout(bench::fortyItemOrder(true), bold))
            .save(folder + QStringLiteral("/bold.png"));
        OrderModel fallback = order;
        fallback.customer_name = QStringLiteral("Aiko 田中 · سارة · Ελένη");
        const std::optional<PageFormat> format = printer().paintedPageFormat(setting);
        const ReceiptDocument withFallback = ReceiptLayout(setting, *format, printer().fallbackGlyphs())
                                                 .layOut(fallback, QStringLiteral("orders.example"));
        printer().picture(withFallback).save(folder + QStringLiteral("/fallback.png"));
    }
    const qsizetype bytes = escPosReceipt(order, setting).size();
    const long rise = peakRiseKb(order, setting);
    std::printf("one copy sends %lld bytes; its painting raises the resident peak by %ld kB\n",
                static_cast<long long>(bytes), rise);
    bench::AlternatedPair pair({"PDF of the same order",
                                [&] {
                                    benchmark::DoNotOptimize(
                                        receiptPdf(order, setting, QStringLiteral("orders.example")));
                                }},
                               {"ESC/POS: laid out at 576 dots, painted, encoded",
                                [&] {
                                    benchmark::DoNotOptimize(escPosReceipt(order, setting));
                                }},
                               rounds);
    pair.report("ESC/POS receipt of 40 items against its PDF");
    std::printf("the kitchen ticket sends %lld bytes a copy\n",
                static_cast<long long>(escPosKitchenTicket(order).size()));
    bench::AlternatedPair kitchen({"PDF of the same order",
                                   [&] {
                                       benchmark::DoNotOptimize(
                                           receiptPdf(order, setting, QStringLiteral("orders.example")));
                                   }},
                                  {"ESC/POS kitchen ticket: laid out at 576 dots, painted, encoded",
                                   [&] {
                                       benchmark::DoNotOptimize(escPosKitchenTicket(order));
                                   }},
                                  rounds);
    kitchen.report("ESC/POS kitchen ticket of 40 items against the PDF receipt");
    return 0;
}
