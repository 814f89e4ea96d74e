#pragma once

#include <memory>

#include "printing/print_backend.h"

namespace tarvo {

/// A CUPS queue chosen by name rather than the computer's default printer: the backend it wraps
/// lists that queue alone, marked as the default, so every ticket for it goes there and nowhere
/// else, whichever printer the computer calls its default.
class NamedQueueBackend : public PrintBackend {
public:
    NamedQueueBackend(std::shared_ptr<PrintBackend> printer, QString queue);

    /// The queue, marked default. Throws IoError naming it when the print system does not list it.
    [[nodiscard]] QCoro::Task<QList<PrinterInfo>> listPrinters() override;
    [[nodiscard]] QCoro::Task<> printPdf(QString printerId, QByteArray pdf, QString jobName,
                                         QSizeF pageSize) override;
    [[nodiscard]] std::optional<PageFormat> paintedPageFormat(const PrinterSetting &setting) const override;
    [[nodiscard]] bool answersStatus() const override;
    [[nodiscard]] std::shared_ptr<FallbackGlyphs> fallbackGlyphs() const override;
    [[nodiscard]] std::chrono::milliseconds longestCopy(const ReceiptDocument *painted) const override;
    [[nodiscard]] QCoro::Task<> printLayout(QString printerId, std::shared_ptr<const ReceiptDocument> receipt,
                                            QString jobName) override;

private:
    std::shared_ptr<PrintBackend> m_printer;
    QString m_queue;
};

} // namespace tarvo
