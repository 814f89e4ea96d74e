/*
 * Wraps another backend so that each copy is numbered, guarded by a renewal while it prints, and
 * noted in the journal once its outcome is known. Both print methods take the same path:
 * nextCopy() decides whether this copy is due, CopyRenewal covers the printing, and recorded()
 * awaits it and calls record(). One object serves one order, and each print call stands for one
 * copy, since the counter only goes up. The remaining methods ask the inner backend.
 */
#include "printing/journaling_print_backend.h"

#include <exception>

#include "errors.h"
#include "printing/uncertain_print.h"
#include "reporting/failure_reporter.h"

namespace tarvo {

JournalingPrintBackend::JournalingPrintBackend(std::shared_ptr<PrintBackend> printer, PrintJournal journal,
                                               OrderKey order, bool automatic, int copies)
    : m_printer(std::move(printer))
    , m_journal(std::move(journal))
    , m_order(std::move(order))
    , m_automatic(automatic)
    , m_copies(copies) {}

QCoro::Task<QList<PrinterInfo>> JournalingPrintBackend::listPrinters() {
    const std::shared_ptr<PrintBackend> printer = m_printer;
    QList<PrinterInfo> printers = co_await printer->listPrinters();
    // record() looks the names up here; a printer that was never listed appears in the journal
    // under its id.
    for (const PrinterInfo &info : printers)
        m_printerNames.insert(info.id, info.displayName);
    co_return printers;
}

QCoro::Task<> JournalingPrintBackend::printPdf(QString printerId, QByteArray pdf, QString jobName,
                                               QSizeF pageSize) {
    const std::shared_ptr<PrintBackend> printer = m_printer;
    if (!co_await nextCopy())
        co_return;
    // Lives until the print below has finished, and is made before the print starts. It is given
    // the copies already out: 2 while the third one prints.
    const CopyRenewal renewal(m_renew, m_copy - 1, m_renewEvery, printer->longestCopy(nullptr));
    co_await recorded(printerId, printer->printPdf(printerId, std::move(pdf), std::move(jobName), pageSize));
}

std::optional<PageFormat> JournalingPrintBackend::paintedPageFormat(const PrinterSetting &setting) const {
    return m_printer->paintedPageFormat(setting);
}

std::shared_ptr<FallbackGlyphs> JournalingPrintBackend::fallbackGlyphs() const {
    return m_printer->fallbackGlyphs();
}

std::chrono::milliseconds JournalingPrintBackend::longestCopy(const ReceiptDocument *painted) const {
    return m_printer->longestCopy(painted);
}

QCoro::Task<> JournalingPrintBackend::printLayout(QString printerId,
                                                  std::shared_ptr<const ReceiptDocument> receipt,
                                                  QString jobName) {
    const std::shared_ptr<PrintBackend> printer = m_printer;
    if (!co_await nextCopy())
        co_return;
    // The raw pointer has to be taken before `receipt` is moved away in the next statement.
    const CopyRenewal renewal(m_renew, m_copy - 1, m_renewEvery, printer->longestCopy(receipt.get()));
    co_await recorded(printerId, printer->printLayout(printerId, std::move(receipt), std::move(jobName)));
}

// Copies already whole on paper are not sent again; each further copy renews what guards the job.
QCoro::Task<bool> JournalingPrintBackend::nextCopy() {
    // Skipped copies are counted too, so the later ones keep their true numbers in the journal.
    ++m_copy;
    if (m_copy <= m_skipped)
        co_return false;
    // With one copy skipped of three, the first call returns false, the second prints without a
    // renewal here, and the third first awaits m_renew(2).
    if (m_copy > m_skipped + 1 && m_renew)
        co_await m_renew(m_copy - 1); // the copies before this one all went out whole
    co_return true;
}

QCoro::Task<> JournalingPrintBackend::recorded(QString printerId, QCoro::Task<> printing) {
    std::optional<QString> failure;
    std::exception_ptr refused;
    try {
        co_await std::move(printing);
    } catch (const UncertainPrint &error) {
        // Out whole and not known to have failed: it counts as sent, and is never sent again.
        m_uncertainty = error.text();
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
        // Kept so that the caller gets the original exception, with its type, after the line has
        // been recorded.
        refused = std::current_exception();
    }
    record(printerId, failure);
    if (refused)
        std::rethrow_exception(refused);
}

void JournalingPrintBackend::record(const QString &printerId, std::optional<QString> failure) {
    // The total is never below the copy's own number: a second print of a receipt set to one copy
    // is recorded as 2 of 2.
    PrintedCopy copy{m_order,
                     m_copy,
                     std::max(m_copies, m_copy),
                     m_printerNames.value(printerId, printerId),
                     m_automatic,
                     std::move(failure),
                     m_takenOverFrom,
                     m_ticket};
    FailureReporter &reporter = FailureReporter::instance();
    const QString key = PrintJournal::failureKey(m_journal.path());
    try {
        m_journal.record(copy);
        // Called after every line that was written, so an earlier failure under this key ends with
        // the first success.
        reporter.recover(key, QStringLiteral("The print journal ") + m_journal.path());
    } catch (const TarvoError &error) {
        // The error stops here: a journal that fails must not turn a copy that went out into a
        // failed print.
        const QString told =
            QStringLiteral("The print journal %1 cannot be written (%2). Receipts go on "
                           "printing, and each order prints once until the station is "
                           "restarted; after a restart an order still listed may print again.")
                .arg(m_journal.path(), error.text());
        reporter.fail({key, error.text(), told, told});
    }
}

} // namespace tarvo
