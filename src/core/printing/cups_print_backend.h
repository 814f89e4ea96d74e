#pragma once

#include "printing/print_backend.h"

namespace tarvo {

/// Prints through CUPS: the scheduler named by CUPS_SERVER or the client configuration.
///
/// The blocking libcups calls run on Qt's thread pool; the UI thread only awaits them.
class CupsPrintBackend : public PrintBackend {
public:
    [[nodiscard]] QCoro::Task<QList<PrinterInfo>> listPrinters() override;
    [[nodiscard]] QCoro::Task<> printPdf(QString printerId, QByteArray pdf, QString jobName,
                                         QSizeF pageSize) override;
};

} // namespace tarvo
