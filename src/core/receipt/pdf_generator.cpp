#include "receipt/pdf_generator.h"

#include <algorithm>

#include "errors.h"
#include "receipt/pdf_writer.h"
#include "receipt/receipt_layout.h"
#include "reporting/log_service.h"
#include "storage/settings_service.h"

namespace tarvo {
namespace {

PrinterInfo defaultPrinter(const QList<PrinterInfo> &printers) {
    const auto it =
        std::find_if(printers.begin(), printers.end(), [](const PrinterInfo &p) { return p.isDefault; });
    if (it == printers.end())
        throw IoError(QStringLiteral("No default printer"));
    return *it;
}

} // namespace

QByteArray receiptPdf(const OrderModel &order, const PrinterSetting &setting) {
    ReceiptLayout layout(setting);
    return PdfWriter::write(layout.layOut(order));
}

QCoro::Task<> generatePDF(OrderModel order, std::shared_ptr<PrintBackend> backend) {
    PrinterSetting setting = SettingService().getForPrinting().printerSetting;
    // A printer that paints receipts itself gets them laid out again for its own width, and its
    // roll is cut where the receipt ends.
    const std::optional<PageFormat> painted = backend->paintedPageFormat(setting);
    if (painted)
        setting.fitPageToReceipt = true;
    const auto page = std::make_shared<const ReceiptPage>(
        painted ? ReceiptLayout(setting, *painted).layOut(order) : ReceiptLayout(setting).layOut(order));
    const QByteArray pdf = painted ? QByteArray() : PdfWriter::write(*page);
    // The spooler is asked for paper of the page's own size, so nothing is scaled or moved.
    const QSizeF pageSize(page->format.width, page->format.height);
    const PrinterInfo printer = defaultPrinter(co_await backend->listPrinters());
    // Copies are separate jobs of the same document, strictly one after another; a fractional
    // count rounds up (1.5 prints twice).
    for (double copy = 0; copy < setting.copies; copy += 1) {
        if (painted)
            co_await backend->printLayout(printer.id, page, QStringLiteral("Document"));
        else
            co_await backend->printPdf(printer.id, pdf, QStringLiteral("Document"), pageSize);
        LogService::save(QStringLiteral("Order printed to ") + printer.displayName);
    }
}

} // namespace tarvo
