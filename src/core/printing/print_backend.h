#pragma once

#include <chrono>
#include <memory>
#include <optional>

#include <QByteArray>
#include <QList>
#include <QSizeF>
#include <QString>

#include <QCoroTask>

#include "errors.h"
#include "models/printer_setting.h"
#include "printing/printer_info.h"
#include "receipt/fallback_glyphs.h"
#include "receipt/page_format.h"
#include "receipt/receipt_document.h"

namespace tarvo {

/// The system's printing service: lists printers and prints PDF documents as named jobs.
///
/// A backend that paints receipts itself (a receipt printer driven directly) says so with
/// `paintedPageFormat()` and is given laid-out receipts instead of PDF documents.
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

    /// The page receipts are laid out on for this backend to paint: its printable width and the
    /// length of its roll. None (the default) for a backend that prints PDF documents.
    [[nodiscard]] virtual std::optional<PageFormat> paintedPageFormat(const PrinterSetting &setting) const {
        Q_UNUSED(setting)
        return std::nullopt;
    }
    /// Whether the printer says when it cannot print (no paper, cover open). False for a receipt
    /// printer behind a plain device file: printed to all the same, its state is not known.
    [[nodiscard]] virtual bool answersStatus() const { return true; }
    /// The longest one copy of `painted` (a PDF document when null) may take before the backend
    /// gives it up by itself, from the first byte to the printer's last answer; zero (the default)
    /// when the backend sets no such bound. Whoever guards the job for others holds it that long.
    [[nodiscard]] virtual std::chrono::milliseconds longestCopy(const ReceiptDocument *painted) const {
        Q_UNUSED(painted)
        return {};
    }
    /// The fonts this backend paints what the PDF fonts lack with, for laying its receipts out;
    /// none (the default) where everything unencodable is a box.
    [[nodiscard]] virtual std::shared_ptr<FallbackGlyphs> fallbackGlyphs() const { return nullptr; }
    /// Prints a receipt laid out on paintedPageFormat() as one job, with the same promise as
    /// printPdf: complete once the printer took all of it, IoError otherwise. The receipt is shared,
    /// not copied: GCC 12 destroys twice an aggregate passed by value into a coroutine.
    [[nodiscard]] virtual QCoro::Task<>
    printLayout(QString printerId, std::shared_ptr<const ReceiptDocument> receipt, QString jobName) {
        Q_UNUSED(printerId)
        Q_UNUSED(receipt)
        Q_UNUSED(jobName)
        throw IoError(QStringLiteral("this printer takes PDF documents, not painted receipts"));
        co_return;
    }
};

} // namespace tarvo
