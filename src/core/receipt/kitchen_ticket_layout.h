#pragma once

#include <memory>

#include <QString>

#include "models/order_model.h"
#include "models/printer_ticket.h"
#include "receipt/page_format.h"
#include "receipt/receipt_block.h"
#include "receipt/receipt_document.h"
#include "receipt/text_shaper.h"
#include "receipt/text_style.h"

namespace tarvo {

/// Lays out a kitchen ticket: what to cook and for when, read from a metre away. No prices, no
/// payment, no totals.
///
/// First and biggest the order and its server, collection or delivery and the due time; then the
/// other printers that have part of the order ("also at: Bar"), the items with the quantity first
/// and each option under its item, the customer's whole note set apart between rules, and the
/// customer's name. Text sizes grow with the paper's width. The page always ends with the ticket;
/// a ticket longer than the longest page goes on to the next.
class KitchenTicketLayout {
public:
    static constexpr double gap = 8.0;
    static constexpr double itemGap = 4.0;
    static constexpr double ruleHeight = 2.0;

    /// The sizes for a content width: larger paper, larger text, never below a readable floor.
    struct Sizes {
        double headline = 0; ///< order, fulfilment, due time: bold
        double item = 0;     ///< quantities and names bold; options, note and name regular
        [[nodiscard]] static Sizes forWidth(double contentWidth);
    };

    /// On `format` (a PDF page size, or a painting printer's roll); `fallback` draws what the PDF
    /// fonts cannot: the embedded fonts for a PDF, the painter's for a painted ticket.
    KitchenTicketLayout(const PageFormat &format, std::shared_ptr<FallbackGlyphs> fallback);

    /// A line in bold above everything else ("REPRINT Fri 1st Mar 2:05 PM"); none when empty.
    void setReprintMark(const QString &line) { m_reprintMark = line; }

    /// The ticket of `ticket.items` of `order`. `serverLabel` names the order's server (ServerLabel).
    /// Throws TypeError when delivery_collection or order_for_time is absent, FormatError when the
    /// due time is no date-time.
    [[nodiscard]] ReceiptDocument layOut(const OrderModel &order, const PrinterTicket &ticket,
                                         const QString &serverLabel = {});

    [[nodiscard]] const Sizes &sizes() const { return m_sizes; }

private:
    [[nodiscard]] ReceiptBlock heading(const OrderModel &order, const QString &serverLabel);
    [[nodiscard]] ReceiptBlock itemLine(const OrderItem &item);
    /// The whole note under "Note:", between rules; an empty block when there is no note.
    [[nodiscard]] ReceiptBlock note(const OrderModel &order);
    /// `text` wrapped at `width - indent`, standing `indent` from the left edge.
    [[nodiscard]] ReceiptBlock indented(const QString &text, const TextStyle &style, double indent);
    [[nodiscard]] ReceiptBlock text(const QString &text, const TextStyle &style);
    [[nodiscard]] ReceiptBlock rule() const;

    PageFormat m_format;
    Sizes m_sizes;
    TextStyle m_headline;
    TextStyle m_itemBold;
    TextStyle m_itemRegular;
    TextShaper m_shaper;
    QString m_reprintMark;
};

} // namespace tarvo
