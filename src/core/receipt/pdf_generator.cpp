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

QByteArray receiptPdf(const OrderModel &order, const PrinterSetting &setting, const QString &serverLabel) {
    ReceiptLayout layout(setting);
    return PdfWriter::write(layout.layOut(order, serverLabel));
}

QCoro::Task<> generatePDF(OrderModel order, std::shared_ptr<PrintBackend> backend, QString serverLabel) {
    const PrinterSetting setting = SettingService().getForPrinting().printerSetting;
    ReceiptLayout layout(setting);
    const ReceiptDocument document = layout.layOut(order, serverLabel);
    const QByteArray pdf = PdfWriter::write(document);
    // The spooler is asked for paper of the page's own size, so nothing is scaled or moved. Pages
    // after the first have the same width, and the same height unless the page fits the receipt.
    const PageFormat &first = document.pages.front().format;
    const QSizeF pageSize(first.width, first.height);
    const PrinterInfo printer = defaultPrinter(co_await backend->listPrinters());
    // Copies are separate jobs of the same document, strictly one after another; a fractional
    // count rounds up (1.5 prints twice).
    for (double copy = 0; copy < setting.copies; copy += 1) {
        co_await backend->printPdf(printer.id, pdf, QStringLiteral("Document"), pageSize);
        LogService::save(QStringLiteral("Order printed to ") + printer.displayName);
    }
}

} // namespace tarvo
