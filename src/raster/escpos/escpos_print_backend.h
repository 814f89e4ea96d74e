#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include "config/station_config.h"
#include "escpos/escpos_link.h"
#include "painting/receipt_raster.h"
#include "printing/print_backend.h"
#include "printing/printer_device.h"

namespace tarvo {

/// A receipt printer driven directly with ESC/POS: each receipt is painted at the printer's own
/// width and sent as a picture, followed by a feed and a cut; each copy is a job and a cut of its own.
///
/// Before a job the printer is asked for its status and a printer with no paper, an open cover or
/// offline gets nothing; the job has been printed only when the printer took every byte and its
/// status after the job shows no trouble. A printer on the network that gives no answer is a
/// failure; a device file carries no answers, so its status is not known and it is printed to all
/// the same.
class EscPosPrintBackend : public PrintBackend {
public:
    static constexpr int wideWidthDots = 576;   ///< an 80 mm roll: 72 mm printed at 203 dpi
    static constexpr int narrowWidthDots = 384; ///< a 58 mm roll: 48 mm printed
    static constexpr std::chrono::milliseconds statusTime{2000};

    struct Timing {
        std::chrono::milliseconds deadline{
            20000};                             ///< for a whole copy, from connecting to the answer after it
        std::chrono::milliseconds stall{20000}; ///< the longest the printer may take no bytes
    };

    /// `widthDots` 0: from the receipt's page format.
    EscPosPrintBackend(PrinterDevice device, int widthDots, Timing timing);
    /// As the installation settings say: device, width, and the network's time-outs.
    [[nodiscard]] static std::shared_ptr<EscPosPrintBackend> fromConfig(const StationConfig &config);

    /// One printer, the default: the device.
    [[nodiscard]] QCoro::Task<QList<PrinterInfo>> listPrinters() override;
    /// Refused: this printer prints receipts from their layout.
    [[nodiscard]] QCoro::Task<> printPdf(QString printerId, QByteArray pdf, QString jobName,
                                         QSizeF pageSize) override;
    [[nodiscard]] std::optional<PageFormat> paintedPageFormat(const PrinterSetting &setting) const override;
    [[nodiscard]] std::shared_ptr<FallbackGlyphs> fallbackGlyphs() const override;
    /// Only a printer on the network answers: a device file carries no answers back.
    [[nodiscard]] bool answersStatus() const override { return m_device.isNetwork(); }
    [[nodiscard]] QCoro::Task<> printLayout(QString printerId, std::shared_ptr<const ReceiptDocument> receipt,
                                            QString jobName) override;

    /// The dots across that receipts with `setting` print on.
    [[nodiscard]] int widthDots(const PrinterSetting &setting) const;
    /// The bytes one copy of `receipt` is sent as.
    [[nodiscard]] QByteArray receiptBytes(const ReceiptDocument &receipt);
    /// The picture `receipt` prints as: one picture however many pages it was laid out on.
    [[nodiscard]] QImage picture(const ReceiptDocument &receipt);

private:
    /// Deletes a link once control is back in the event loop: its last answer may still be on the
    /// stack when the job ends.
    struct LinkDeleter {
        void operator()(EscPosLink *link) const;
    };
    using LinkPointer = std::unique_ptr<EscPosLink, LinkDeleter>;

    [[nodiscard]] LinkPointer makeLink() const;
    /// Throws IoError naming the trouble when the printer cannot print; silent when it can or
    /// the link carries no answers.
    [[nodiscard]] static QCoro::Task<> checkStatus(EscPosLink &link, QDeadlineTimer deadline, bool afterJob);

    PrinterDevice m_device;
    int m_widthDots;
    Timing m_timing;
    std::shared_ptr<ReceiptRaster> m_raster;
};

} // namespace tarvo
