#include "printing/journaling_print_backend.h"

#include <cmath>
#include <exception>

#include "errors.h"
#include "reporting/log_service.h"
#include "storage/settings_service.h"

namespace tarvo {
namespace {

// The receipt prints copies while the count is not reached, so 1.5 copies print twice.
int copiesToPrint() {
    try {
        return std::max(1, static_cast<int>(std::ceil(SettingService().get().printerSetting.copies)));
    } catch (const TarvoError &) {
        // The receipt read the settings a moment ago; if they are unreadable now, say one copy.
        return 1;
    }
}

} // namespace

JournalingPrintBackend::JournalingPrintBackend(std::shared_ptr<PrintBackend> printer, PrintJournal journal,
                                               OrderKey order, bool automatic)
    : m_printer(std::move(printer))
    , m_journal(std::move(journal))
    , m_order(std::move(order))
    , m_automatic(automatic) {}

QCoro::Task<QList<PrinterInfo>> JournalingPrintBackend::listPrinters() {
    const std::shared_ptr<PrintBackend> printer = m_printer;
    QList<PrinterInfo> printers = co_await printer->listPrinters();
    for (const PrinterInfo &info : printers)
        m_printerNames.insert(info.id, info.displayName);
    co_return printers;
}

QCoro::Task<> JournalingPrintBackend::printPdf(QString printerId, QByteArray pdf, QString jobName,
                                               QSizeF pageSize) {
    const std::shared_ptr<PrintBackend> printer = m_printer;
    if (m_copy == 0)
        m_copies = copiesToPrint();
    ++m_copy;
    std::optional<QString> failure;
    std::exception_ptr refused;
    try {
        co_await printer->printPdf(printerId, std::move(pdf), std::move(jobName), pageSize);
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
        refused = std::current_exception();
    }
    record(printerId, failure);
    if (refused)
        std::rethrow_exception(refused);
}

std::optional<PageFormat> JournalingPrintBackend::paintedPageFormat(const PrinterSetting &setting) const {
    return m_printer->paintedPageFormat(setting);
}

QCoro::Task<> JournalingPrintBackend::printLayout(QString printerId, std::shared_ptr<const ReceiptPage> page,
                                                  QString jobName) {
    const std::shared_ptr<PrintBackend> printer = m_printer;
    if (m_copy == 0)
        m_copies = copiesToPrint();
    ++m_copy;
    std::optional<QString> failure;
    std::exception_ptr refused;
    try {
        co_await printer->printLayout(printerId, std::move(page), std::move(jobName));
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
        refused = std::current_exception();
    }
    record(printerId, failure);
    if (refused)
        std::rethrow_exception(refused);
}

void JournalingPrintBackend::record(const QString &printerId, std::optional<QString> failure) {
    PrintedCopy copy{m_order,
                     m_copy,
                     std::max(m_copies, m_copy),
                     m_printerNames.value(printerId, printerId),
                     m_automatic,
                     std::move(failure)};
    try {
        m_journal.record(copy);
    } catch (const TarvoError &error) {
        m_journalFailed = true;
        LogService::save(QStringLiteral("A receipt copy of order %1 from %2 was not recorded: %3")
                             .arg(m_order.orderId.value_or(QString()), m_order.baseUrl, error.text()));
    }
}

} // namespace tarvo
