#pragma once

#include <QDateTime>
#include <QString>

#include "history/day_totals.h"
#include "models/printer_setting.h"
#include "receipt/page_format.h"
#include "receipt/receipt_block.h"
#include "receipt/receipt_document.h"
#include "receipt/text_shaper.h"
#include "receipt/text_style.h"

namespace tarvo {

/// Lays out a day's totals as a receipt for the counter's printer, in the receipt's own page
/// format, text size and weight: the day, the orders and their sum, paid and to pay, each payment
/// method, delivery or collection and server, discounts and delivery charges, receipts, ended
/// orders and every total that could not be read.
class DaySummaryLayout {
public:
    explicit DaySummaryLayout(const PrinterSetting &setting);
    /// Laid out on `format` rather than the setting's page: a printer that paints receipts at its
    /// own width, as one page as long as the summary.
    DaySummaryLayout(const PrinterSetting &setting, const PageFormat &format);

    [[nodiscard]] ReceiptDocument layOut(const DayTotals &totals, const QDateTime &printedAt);

private:
    [[nodiscard]] ReceiptBlock text(const QString &text);
    /// A label at the left and an amount at the right; the amount under the label when both do
    /// not fit side by side.
    [[nodiscard]] ReceiptBlock row(const QString &label, const QString &amount);
    [[nodiscard]] ReceiptBlock rule() const;

    PrinterSetting m_setting;
    PageFormat m_format;
    TextStyle m_style;
    TextShaper m_shaper;
};

} // namespace tarvo
