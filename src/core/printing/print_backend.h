#pragma once

#include <QByteArray>
#include <QList>
#include <QSizeF>
#include <QString>

#include <QCoroTask>

#include "printing/printer_info.h"

namespace tarvo {

/// The system's printing service: lists printers and prints PDF documents as named jobs.
class PrintBackend {
public:
    virtual ~PrintBackend() = default;

    /// Every printer, the default one marked. Throws IoError when the printers cannot be listed.
    [[nodiscard]] virtual QCoro::Task<QList<PrinterInfo>> listPrinters() = 0;

    /// Prints `pdf` as one job called `jobName` on the printer `printerId`, without a dialog, on
    /// media of `pageSize` (points, the document's own page) and without scaling by the printer.
    /// Completes once the printer's spooler has accepted the whole document; throws IoError when it
    /// refuses the job or cannot be reached.
    [[nodiscard]] virtual QCoro::Task<> printPdf(QString printerId, QByteArray pdf, QString jobName,
                                                 QSizeF pageSize) = 0;
};

} // namespace tarvo
