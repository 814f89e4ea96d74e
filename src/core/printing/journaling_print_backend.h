#pragma once

#include <chrono>
#include <memory>

#include <QHash>

#include "models/order_key.h"
#include "printing/copy_renewal.h"
#include "printing/print_backend.h"
#include "printing/print_journal.h"

namespace tarvo {

/// Prints one order's receipt through another backend and records every copy in the print journal,
/// sent or refused, as it happens.
///
/// A journal line that cannot be written does not stop the copies: the receipt goes out, the
/// operator is told once (and once more when the journal takes lines again), and the ledger holds
/// the line in memory for the rest of the run.
class JournalingPrintBackend : public PrintBackend {
public:
    /// `copies`: how many copies the receipt is to have, as read with the receipt's settings.
    JournalingPrintBackend(std::shared_ptr<PrintBackend> printer, PrintJournal journal, OrderKey order,
                           bool automatic, int copies);

    [[nodiscard]] QCoro::Task<QList<PrinterInfo>> listPrinters() override;
    [[nodiscard]] QCoro::Task<> printPdf(QString printerId, QByteArray pdf, QString jobName,
                                         QSizeF pageSize) override;
    [[nodiscard]] std::optional<PageFormat> paintedPageFormat(const PrinterSetting &setting) const override;
    [[nodiscard]] std::shared_ptr<FallbackGlyphs> fallbackGlyphs() const override;
    [[nodiscard]] std::chrono::milliseconds longestCopy(const ReceiptDocument *painted) const override;
    [[nodiscard]] QCoro::Task<> printLayout(QString printerId, std::shared_ptr<const ReceiptDocument> receipt,
                                            QString jobName) override;

    /// Copies 1 to `copies` left whole in an earlier run: they are not sent again.
    void skipCopies(int copies) { m_skipped = copies; }
    /// Why a copy that went out is not confirmed (UncertainPrint); none when every copy is.
    [[nodiscard]] const std::optional<QString> &uncertainty() const { return m_uncertainty; }
    /// Names, on every copy's line, the shop station whose stale claim this print took over.
    void setTakenOverFrom(QString station) { m_takenOverFrom = std::move(station); }
    /// Names, on every copy's line, the installation's printer whose ticket this is (PrintedCopy).
    void setTicket(QString ticket) { m_ticket = std::move(ticket); }
    /// Awaited before each copy after the first with the copies out whole so far, and called every
    /// `every` while a copy prints, for as long as the printer may take over it (CopyRenewal): the
    /// shop register renews its claim there and notes the copies out.
    void setRenewal(CopyRenewal::Renew renew, std::chrono::milliseconds every) {
        m_renew = std::move(renew);
        m_renewEvery = every;
    }

private:
    /// Awaits one copy's `printing` and records how it went; a failure goes on to the caller.
    QCoro::Task<> recorded(QString printerId, QCoro::Task<> printing);
    QCoro::Task<bool> nextCopy();
    void record(const QString &printerId, std::optional<QString> failure);

    std::shared_ptr<PrintBackend> m_printer;
    PrintJournal m_journal;
    OrderKey m_order;
    bool m_automatic;
    QHash<QString, QString> m_printerNames; ///< id -> the name a person knows it by
    int m_copies;
    int m_copy = 0;
    int m_skipped = 0;
    std::optional<QString> m_uncertainty;
    QString m_takenOverFrom;
    QString m_ticket;
    CopyRenewal::Renew m_renew;
    std::chrono::milliseconds m_renewEvery{0};
};

} // namespace tarvo
