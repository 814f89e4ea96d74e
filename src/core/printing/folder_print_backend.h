#pragma once

#include "printing/print_backend.h"

namespace tarvo {

/// A "printer" that keeps each job as a PDF file in a folder: for demos, stations without a printer,
/// and tests. Jobs are named "<job name>-<n>.pdf" with n counting up from 1.
class FolderPrintBackend : public PrintBackend {
public:
    explicit FolderPrintBackend(QString folder);

    /// One printer, the default: the folder itself. Throws IoError when a file stands in the folder's
    /// place or the folder cannot be written.
    [[nodiscard]] QCoro::Task<QList<PrinterInfo>> listPrinters() override;
    /// Writes the job's file; it appears under its final name only once it is complete.
    [[nodiscard]] QCoro::Task<> printPdf(QString printerId, QByteArray pdf, QString jobName,
                                         QSizeF pageSize) override;

    [[nodiscard]] const QString &folder() const { return m_folder; }

private:
    QString m_folder;
};

} // namespace tarvo
