#pragma once

#include <memory>
#include <optional>

#include "printing/print_backend.h"

namespace tarvo {

/// The paper a preview lays a ticket out on, told to ticketDocument as a printer would tell it: a
/// PDF page (no dots), or the roll of a printer that paints `widthDots` dots across, drawn in the
/// painter's fonts. It prints nothing.
class PreviewPaper : public PrintBackend {
public:
    PreviewPaper(int widthDots, std::shared_ptr<FallbackGlyphs> fallback);

    [[nodiscard]] QCoro::Task<QList<PrinterInfo>> listPrinters() override;
    [[nodiscard]] QCoro::Task<> printPdf(QString printerId, QByteArray pdf, QString jobName,
                                         QSizeF pageSize) override;
    [[nodiscard]] std::optional<PageFormat> paintedPageFormat(const PrinterSetting &setting) const override;
    [[nodiscard]] std::shared_ptr<FallbackGlyphs> fallbackGlyphs() const override;

private:
    int m_widthDots;
    std::shared_ptr<FallbackGlyphs> m_fallback;
};

} // namespace tarvo
