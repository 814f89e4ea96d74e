#pragma once

#include <QString>

#include "models/order_model.h"
#include "models/printer_setting.h"
#include "receipt/page_format.h"
#include "receipt/receipt_page.h"
#include "receipt/text_shaper.h"
#include "receipt/text_style.h"

namespace tarvo {

/// Lays out one order's receipt on one page: pure geometry, no PDF involved.
///
/// Blocks stand in one column inside the content box: heading, customer, note, item lines, summary,
/// with a gap, a rule and a gap between them. The first block that would reach past the bottom of
/// the content box is left off, and so is everything after it.
class ReceiptLayout {
public:
    static constexpr double gap = 10.0;
    static constexpr double ruleHeight = 1.0;
    static constexpr double cornerRadius = 10.0;
    static constexpr double rowWidth = 300.0; ///< note and summary rows, narrowed to the content width
    static constexpr int noteLines = 2;

    explicit ReceiptLayout(const PrinterSetting &setting);
    /// Lays out on `format` rather than the page the setting names: a printer's own width and roll.
    ReceiptLayout(const PrinterSetting &setting, const PageFormat &format);

    /// Throws TypeError for a value the receipt needs that is absent, FormatError for a time that is
    /// no date-time or an amount that is no number. Every value is read, also those cut off the page.
    [[nodiscard]] ReceiptPage layOut(const OrderModel &order);

    /// Name and telephone on one line, then each part of the address.
    [[nodiscard]] ReceiptBlock customerDetails(const OrderModel &order, const TextStyle &style);
    /// The note's first two lines and a gap; an empty block when there is no note.
    [[nodiscard]] ReceiptBlock orderNote(const OrderModel &order, const TextStyle &style);
    /// Fulfilment, the discount when there is one, and the total.
    [[nodiscard]] ReceiptBlock orderSummary(const OrderModel &order, const TextStyle &style);
    /// A label at the left and an amount at the right of one row; the amount on a line of its own,
    /// still at the right, when the two would not fit side by side.
    [[nodiscard]] ReceiptBlock summaryItem(const QString &label, double amount, const TextStyle &style);

    /// "£" and the shortest decimal that reads back as `amount`, always with a decimal: £12.5, £20.0.
    [[nodiscard]] static QString amountText(double amount);

    [[nodiscard]] const PageFormat &pageFormat() const { return m_format; }
    [[nodiscard]] const TextStyle &textStyle() const { return m_style; }

private:
    [[nodiscard]] ReceiptBlock heading(const OrderModel &order);
    /// The widest price of the items plus a gap; 0 when no item has a price.
    [[nodiscard]] double priceColumnWidth(const QList<OrderItem> &items);
    [[nodiscard]] ReceiptBlock itemLine(const OrderItem &item, double priceColumn);
    /// Quantity and name within `width`.
    [[nodiscard]] ReceiptBlock itemText(const OrderItem &item, double width);
    /// Whether `text` wraps within `width` without breaking a word.
    [[nodiscard]] bool fitsWordByWord(const QString &text, double width);
    [[nodiscard]] ReceiptBlock rule() const;
    [[nodiscard]] static ReceiptBlock space(double height);
    [[nodiscard]] static ReceiptBlock row(const ReceiptBlock &left, const ReceiptBlock &right, double width);
    [[nodiscard]] ReceiptBlock text(const QString &text, const TextStyle &style);
    [[nodiscard]] QList<ReceiptBlock> blocks(const OrderModel &order);
    [[nodiscard]] ReceiptPage page(const QList<ReceiptBlock> &blocks) const;

    PrinterSetting m_setting;
    PageFormat m_format;
    TextStyle m_style;
    TextShaper m_shaper;
};

} // namespace tarvo
