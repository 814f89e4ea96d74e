/*
 * Narrows another backend's printer list to one queue and presents that queue as the default, so
 * that code choosing from the list or by default ends up there. Printing and the questions about
 * format, glyphs, status and timing go to the inner backend unchanged.
 */
#include "printing/named_queue_backend.h"

#include <algorithm>

namespace tarvo {

NamedQueueBackend::NamedQueueBackend(std::shared_ptr<PrintBackend> printer, QString queue)
    : m_printer(std::move(printer))
    , m_queue(std::move(queue)) {}

QCoro::Task<QList<PrinterInfo>> NamedQueueBackend::listPrinters() {
    const QList<PrinterInfo> listed = co_await m_printer->listPrinters();
    // The id has to match exactly, including upper and lower case.
    const auto found = std::find_if(listed.cbegin(), listed.cend(),
                                    [this](const PrinterInfo &printer) { return printer.id == m_queue; });
    // A missing queue is an error rather than an empty list, so no other printer is picked in its
    // place.
    if (found == listed.cend())
        throw IoError(
            QStringLiteral("The printer %1 is not among the printers of this computer").arg(m_queue));
    PrinterInfo queue = *found;
    queue.isDefault = true;
    co_return QList<PrinterInfo>{queue};
}

QCoro::Task<> NamedQueueBackend::printPdf(QString printerId, QByteArray pdf, QString jobName,
                                          QSizeF pageSize) {
    // `printerId` is passed on as given and not compared with m_queue; the caller is expected to
    // use the id from listPrinters().
    return m_printer->printPdf(std::move(printerId), std::move(pdf), std::move(jobName), pageSize);
}

std::optional<PageFormat> NamedQueueBackend::paintedPageFormat(const PrinterSetting &setting) const {
    return m_printer->paintedPageFormat(setting);
}

bool NamedQueueBackend::answersStatus() const {
    return m_printer->answersStatus();
}

std::shared_ptr<FallbackGlyphs> NamedQueueBackend::fallbackGlyphs() const {
    return m_printer->fallbackGlyphs();
}

std::chrono::milliseconds NamedQueueBackend::longestCopy(const ReceiptDocument *painted) const {
    return m_printer->longestCopy(painted);
}

QCoro::Task<> NamedQueueBackend::printLayout(QString printerId,
                                             std::shared_ptr<const ReceiptDocument> receipt,
                                             QString jobName) {
    return m_printer->printLayout(std::move(printerId), std::move(receipt), std::move(jobName));
}

} // namespace tarvo
