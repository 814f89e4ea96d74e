/*
 * Stands in for a printer while a ticket is laid out for the screen. It answers what paper and
 * which glyphs to use from the width given at construction, and throws IoError when asked to list
 * printers or print. A width of zero or less means a PDF page, and both answers are then empty.
 */
#include "views/preview_paper.h"

#include "painting/receipt_raster.h"

namespace tarvo {

PreviewPaper::PreviewPaper(int widthDots, std::shared_ptr<FallbackGlyphs> fallback)
    : m_widthDots(widthDots)
    , m_fallback(std::move(fallback)) {}

QCoro::Task<QList<PrinterInfo>> PreviewPaper::listPrinters() {
    throw IoError(QStringLiteral("a preview has no printers"));
    // Not reached, but it makes the function a coroutine: the IoError is kept in the task and
    // comes out where that is awaited, not at the call.
    co_return {};
}

QCoro::Task<> PreviewPaper::printPdf(QString printerId, QByteArray pdf, QString jobName, QSizeF pageSize) {
    Q_UNUSED(printerId)
    Q_UNUSED(pdf)
    Q_UNUSED(jobName)
    Q_UNUSED(pageSize)
    throw IoError(QStringLiteral("a preview prints nothing"));
    co_return;
}

std::optional<PageFormat> PreviewPaper::paintedPageFormat(const PrinterSetting &setting) const {
    Q_UNUSED(setting) // the dots were worked out from the printer's own setting
    if (m_widthDots <= 0)
        return std::nullopt;
    return ReceiptRaster::rollFormat(m_widthDots);
}

std::shared_ptr<FallbackGlyphs> PreviewPaper::fallbackGlyphs() const {
    return m_widthDots > 0 ? m_fallback : nullptr;
}

} // namespace tarvo
