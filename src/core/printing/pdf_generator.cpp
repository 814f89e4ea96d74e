#include "printing/pdf_generator.h"

#include <exception>

#include <QCoroFuture>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include "printing/default_printer.h"
#include "receipt/pdf_writer.h"
#include "receipt/receipt_layout.h"
#include "reporting/log_service.h"

namespace tarvo {
namespace {

struct Written {
    QByteArray pdf;
    std::exception_ptr failure;
};

Written writeCatching(const std::shared_ptr<const ReceiptDocument> &document) {
    Written written;
    try {
        written.pdf = PdfWriter::write(*document);
    } catch (...) {
        written.failure = std::current_exception();
    }
    return written;
}

// One thread writes the PDFs, one receipt after another as they print. Spread over the shared
// pool's threads, the receipts of a start left 0.5 MB more behind them (each thread's stack and
// state).
class Writer : public QThreadPool {
public:
    Writer() { setMaxThreadCount(1); }
};

QThreadPool &writer() {
    static Writer pool;
    return pool;
}

// Off the window's thread: a receipt that embeds a large font (Chinese and Japanese, 5 MB) takes
// some 40 ms to write.
QCoro::Task<QByteArray> writtenAside(std::shared_ptr<const ReceiptDocument> document) {
    // Named before it is awaited: GCC 12 destroys a temporary built in a co_await's arguments twice.
    QFuture<Written> writing = QtConcurrent::run(&writer(), &writeCatching, document);
    Written written = co_await writing;
    if (written.failure)
        std::rethrow_exception(written.failure);
    co_return written.pdf;
}

} // namespace

QByteArray receiptPdf(const OrderModel &order, const PrinterSetting &setting, const QString &serverLabel,
                      const QString &reprintMark) {
    ReceiptLayout layout(setting);
    layout.setReprintMark(reprintMark);
    return PdfWriter::write(layout.layOut(order, serverLabel));
}

QCoro::Task<> generatePDF(OrderModel order, std::shared_ptr<PrintBackend> backend, PrinterSetting setting,
                          QString serverLabel, QString reprintMark) {
    // A printer that paints receipts itself gets them laid out again for its own width, as one
    // page as long as the receipt: a roll has no pages, and it is cut where the receipt ends.
    const std::optional<PageFormat> painted = backend->paintedPageFormat(setting);
    if (painted)
        setting.fitPageToReceipt = true;
    ReceiptLayout layout =
        painted ? ReceiptLayout(setting, *painted, backend->fallbackGlyphs()) : ReceiptLayout(setting);
    layout.setReprintMark(reprintMark);
    ReceiptDocument document = layout.layOut(order, serverLabel);
    co_await printDocument(std::move(document), std::move(backend), setting.copies,
                           QStringLiteral("Order printed to "));
}

QCoro::Task<> printDocument(ReceiptDocument laidOut, std::shared_ptr<PrintBackend> backend, double copies,
                            QString logged) {
    const bool painted = backend->paintedPageFormat(PrinterSetting()).has_value();
    const auto document = std::make_shared<const ReceiptDocument>(std::move(laidOut));
    // Not in a conditional expression: GCC 12 copies a co_await's result there without a reference.
    QByteArray pdf;
    if (!painted)
        pdf = co_await writtenAside(document);
    // The spooler is asked for paper of the page's own size, so nothing is scaled or moved. Pages
    // after the first have the same width, and the same height unless the page fits the receipt.
    const PageFormat &first = document->pages.front().format;
    const QSizeF pageSize(first.width, first.height);
    const PrinterInfo printer = co_await DefaultPrinter::of(backend);
    // Copies are separate jobs of the same document, strictly one after another; a fractional
    // count rounds up (1.5 prints twice).
    for (double copy = 0; copy < copies; copy += 1) {
        if (painted)
            co_await backend->printLayout(printer.id, document, QStringLiteral("Document"));
        else
            co_await backend->printPdf(printer.id, pdf, QStringLiteral("Document"), pageSize);
        LogService::save(logged + printer.displayName);
    }
}

} // namespace tarvo
