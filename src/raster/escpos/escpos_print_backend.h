#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include "config/station_config.h"
#include "escpos/escpos_link.h"
#include "models/printer_device.h"
#include "painting/receipt_raster.h"
#include "printing/print_backend.h"

namespace tarvo {

/// A receipt printer driven directly with ESC/POS: each receipt is painted at the printer's own
/// width and sent as a picture, followed by a feed and a cut; each copy is a job and a cut of its own.
///
/// Before a job the printer is asked for its status and a printer with no paper, an open cover or
/// offline gets nothing. A job that the printer did not take whole failed. Once it took every byte,
/// its status is asked: trouble there (paper out, cover open) is a failure; no answer, a hang-up or
/// a garbled answer leaves it printed but unconfirmed (UncertainPrint), never to be sent again by
/// itself. A printer on the network that gives no answer before a job is a failure; a device file
/// carries no answers, so its status is not known and it is printed to all the same. A device
/// file's job cut short is ended by the next job's first bytes, so the two never print as one.
class EscPosPrintBackend : public PrintBackend {
public:
    static constexpr int wideWidthDots = 576;   ///< an 80 mm roll: 72 mm printed at 203 dpi
    static constexpr int narrowWidthDots = 384; ///< a 58 mm roll: 48 mm printed
    static constexpr std::chrono::milliseconds statusTime{2000};
    /// Slower than any receipt printer in use: a job's deadline grows by the time its rows take at
    /// this pace.
    static constexpr double slowestMmPerSecond = 40.0;

    struct Timing {
        std::chrono::milliseconds deadline{
            20000}; ///< for a copy, from connecting to its last byte taken, besides its printing time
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
    /// The job's own deadline and the wait for the status after it: a PDF is refused at once.
    [[nodiscard]] std::chrono::milliseconds longestCopy(const ReceiptDocument *painted) const override;
    /// Only a printer on the network answers: a device file carries no answers back.
    [[nodiscard]] bool answersStatus() const override { return m_device.isNetwork(); }
    [[nodiscard]] QCoro::Task<> printLayout(QString printerId, std::shared_ptr<const ReceiptDocument> receipt,
                                            QString jobName) override;

    /// The dots across that receipts with `setting` print on: the head's width the print settings
    /// name, else the installation's, else the page size's roll.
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
    /// How long a copy of `rows` rows may take.
    [[nodiscard]] std::chrono::milliseconds jobTime(int rows) const;
    /// Throws IoError naming the trouble when the printer cannot print; silent when it can or
    /// the link carries no answers.
    [[nodiscard]] QCoro::Task<> checkStatus(EscPosLink &link, QDeadlineTimer deadline);
    /// After a job the printer took whole: throws IoError for trouble its status shows, and
    /// UncertainPrint when no usable status came.
    [[nodiscard]] QCoro::Task<> confirm(EscPosLink &link);
    /// The trouble the printer's status names, none when it can print. Throws IoError when no
    /// usable answer came.
    [[nodiscard]] QCoro::Task<std::optional<QString>> askStatus(EscPosLink &link, QDeadlineTimer deadline);
    /// Keeps what ends the job `owed + job` that the printer took `taken` bytes of.
    void keepEnding(const QByteArray &owed, const QByteArray &job, qint64 taken);

    PrinterDevice m_device;
    int m_widthDots;
    Timing m_timing;
    std::shared_ptr<ReceiptRaster> m_raster;
    /// Sent before the next job: the end of a job cut short on a device file.
    QByteArray m_owed;
};

} // namespace tarvo
