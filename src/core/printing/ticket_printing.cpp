/*
 * Turns one printer's ticket of an order into a laid-out document, a PDF or a print. `printTicket`
 * branches on the printer's kind: receipts go to `generatePDF`, while kitchen tickets are laid out
 * by `ticketDocument` and handed to `printDocument`. `ticketDocument` can lay out either kind;
 * `kitchenTicketPdf` involves no backend and takes the page format from the setting.
 */
#include "printing/ticket_printing.h"

#include "printing/pdf_generator.h"
#include "receipt/embedded_fonts.h"
#include "receipt/kitchen_ticket_layout.h"
#include "receipt/pdf_writer.h"
#include "receipt/receipt_layout.h"

namespace tarvo {
namespace {

ReceiptDocument kitchenDocument(const OrderModel &order, const PrinterTicket &ticket,
                                const PageFormat &format, std::shared_ptr<FallbackGlyphs> fallback,
                                const QString &serverLabel, const QString &reprintMark) {
    KitchenTicketLayout layout(format, std::move(fallback));
    layout.setReprintMark(reprintMark);
    return layout.layOut(order, ticket, serverLabel);
}

} // namespace

ReceiptDocument ticketDocument(const OrderModel &order, const PrinterTicket &ticket,
                               const PrinterSetting &setting, const PrintBackend &backend,
                               const QString &serverLabel, const QString &reprintMark) {
    // A value here means the backend brings its own page format, and its fallback glyphs go with
    // it; otherwise a kitchen ticket uses the setting's format and the shared embedded fonts.
    const std::optional<PageFormat> painted = backend.paintedPageFormat(setting);
    if (ticket.printer.kind == PrinterDefinition::Kind::Kitchen)
        return kitchenDocument(
            order, ticket, painted ? *painted : PageFormat::fromSetting(setting.pageFormat),
            painted ? backend.fallbackGlyphs() : EmbeddedFonts::shared(), serverLabel, reprintMark);
    // As generatePDF lays a receipt out.
    PrinterSetting own = setting;
    // A painted receipt is fitted whatever the setting says; the change stays in this local copy.
    if (painted)
        own.fitPageToReceipt = true;
    ReceiptLayout layout =
        painted ? ReceiptLayout(own, *painted, backend.fallbackGlyphs()) : ReceiptLayout(own);
    layout.setReprintMark(reprintMark);
    return layout.layOut(order, serverLabel);
}

QByteArray kitchenTicketPdf(const OrderModel &order, const PrinterTicket &ticket,
                            const PrinterSetting &setting, const QString &serverLabel,
                            const QString &reprintMark) {
    return PdfWriter::write(kitchenDocument(order, ticket, PageFormat::fromSetting(setting.pageFormat),
                                            EmbeddedFonts::shared(), serverLabel, reprintMark));
}

// The arguments are taken by value because the coroutine can suspend while printing and must not
// depend on the caller's objects.
QCoro::Task<> printTicket(OrderModel order, PrinterTicket ticket, std::shared_ptr<PrintBackend> backend,
                          PrinterSetting panel, QString serverLabel, QString reprintMark) {
    const PrinterSetting setting = ticket.printer.settingFrom(panel);
    if (ticket.printer.kind == PrinterDefinition::Kind::Receipt) {
        co_await generatePDF(std::move(order), std::move(backend), setting, std::move(serverLabel),
                             std::move(reprintMark));
        co_return;
    }
    // Layout comes before the backend is moved away below, as it still reads `*backend`, which
    // must not be null. An exception from it leaves before any copy is sent.
    ReceiptDocument document = ticketDocument(order, ticket, setting, *backend, serverLabel, reprintMark);
    co_await printDocument(std::move(document), std::move(backend), setting.copies,
                           QStringLiteral("Kitchen ticket printed to "));
}

} // namespace tarvo
