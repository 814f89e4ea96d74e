#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include "models/order_model.h"
#include "models/printer_setting.h"
#include "receipt/page_format.h"
#include "receipt/receipt_document.h"
#include "receipt/receipt_paginator.h"
#include "receipt/text_shaper.h"
#include "receipt/text_style.h"

namespace tarvo {

/// Lays out one order's receipt: pure geometry, no PDF involved.
///
/// Blocks stand in one column inside the content box: the order and its server, heading, customer,
/// the whole note, item lines with their options, summary, with a gap, a rule and a gap between
/// them. Nothing is left off: what does not fit one page goes on to the next page of the same
/// format, under a line that names the order again.
class ReceiptLayout {
public:
    static constexpr double gap = 10.0;
    static constexpr double ruleHeight = 1.0;
    static constexpr double cornerRadius = 10.0;
    static constexpr double rowWidth = 300.0;      ///< note and summary rows, narrowed to the content width
    static constexpr double priceSeparation = 4.0; ///< at least this between a name and its price
    static constexpr double underlineSpace = 1.5;  ///< above and below an item's underline

    /// On the page the setting names, for a PDF: what Helvetica lacks is measured in the fonts the
    /// PDF embeds (EmbeddedFonts::shared).
    explicit ReceiptLayout(const PrinterSetting &setting);
    /// Lays out on `format` rather than the page the setting names: a printer's own width and roll.
    /// `fallback`: fonts that draw what the PDF fonts cannot, for receipts that are painted.
    ReceiptLayout(const PrinterSetting &setting, const PageFormat &format,
                  std::shared_ptr<FallbackGlyphs> fallback = nullptr);

    /// A line in bold above everything else ("REPRINT Fri 1st Mar 2:05 PM"); none when empty.
    void setReprintMark(const QString &line) { m_reprintMark = line; }
    /// "REPRINT" and the moment it is printed, in the receipt's day and clock forms.
    [[nodiscard]] static QString reprintLine(const QDateTime &at);

    /// `serverLabel` names the order's server at the top (ServerLabel); none when empty.
    /// Throws TypeError for a value the receipt needs that is absent, FormatError for a time that is
    /// no date-time or an amount that is no number.
    [[nodiscard]] ReceiptDocument layOut(const OrderModel &order, const QString &serverLabel = {});

    /// Name and telephone on one line, then each part of the address.
    [[nodiscard]] ReceiptBlock customerDetails(const OrderModel &order, const TextStyle &style);
    /// The whole note and a gap; an empty block when there is no note.
    [[nodiscard]] ReceiptBlock orderNote(const OrderModel &order, const TextStyle &style);
    /// Fulfilment, the delivery charge and the discount when there are any, and the total.
    [[nodiscard]] ReceiptBlock orderSummary(const OrderModel &order, const TextStyle &style);
    /// A label at the left and an amount at the right of one row; the amount on a line of its own,
    /// still at the right, when the two would not fit side by side.
    [[nodiscard]] ReceiptBlock summaryItem(const QString &label, double amount, const TextStyle &style);

    /// The amount as money: "£12.50", "£20.00".
    [[nodiscard]] static QString amountText(double amount);
    /// "Order 1010 · orders.example": the order's id and its server, as far as either is known.
    [[nodiscard]] static QString orderLine(const OrderModel &order, const QString &serverLabel);

    [[nodiscard]] const PageFormat &pageFormat() const { return m_format; }
    [[nodiscard]] const TextStyle &textStyle() const { return m_style; }

    /// A label with its amount at the right edge of `width`, on one line when both fit on it, else
    /// the amount on the line under its label, still at the right edge.
    [[nodiscard]] static ReceiptBlock labelAndAmount(const ReceiptBlock &left, const ReceiptBlock &right,
                                                     double width, const TextStyle &style);

private:
    using Piece = ReceiptPaginator::Piece;

    [[nodiscard]] ReceiptBlock heading(const OrderModel &order, const QString &serverLabel);
    /// The widest of the items' prices (`prices`, as shown) plus the separation; 0 when no item has a price.
    [[nodiscard]] double priceColumnWidth(const QList<OrderItem> &items, const QStringList &prices);
    /// Quantity, name, price (`priceText`, as shown), options and underline of one item.
    [[nodiscard]] ReceiptBlock itemLine(const OrderItem &item, const QString &priceText, double priceColumn);
    /// `lead` and the lines of `text` wrapped after it: a hanging indent.
    [[nodiscard]] QList<ReceiptBlock> hanging(const QString &lead, const QString &text, double width);
    /// The last line of a name with the price at the right edge, both centred on each other.
    [[nodiscard]] ReceiptBlock withPrice(const ReceiptBlock &line, const ReceiptBlock &price) const;
    [[nodiscard]] ReceiptBlock summaryRow(const QString &label, const QString &amount,
                                          const TextStyle &style);
    [[nodiscard]] ReceiptBlock rule() const;
    [[nodiscard]] static ReceiptBlock row(const ReceiptBlock &left, const ReceiptBlock &right, double width);
    [[nodiscard]] ReceiptBlock text(const QString &text, const TextStyle &style);
    [[nodiscard]] QList<Piece> pieces(const OrderModel &order, const QString &serverLabel);

    PrinterSetting m_setting;
    PageFormat m_format;
    TextStyle m_style;
    TextShaper m_shaper;
    QString m_reprintMark;
};

} // namespace tarvo
