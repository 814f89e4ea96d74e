/*
 * Turns an order and one printer's share of its items into pages for the kitchen. layOut() builds
 * a flat list of blocks from top to bottom and ReceiptPaginator spreads them over pages; the
 * helpers each return a block measured from its own top-left corner. Sizes and text styles are
 * fixed at construction from the paper's content width, and one shaper sets all the text. The
 * reprint mark is read during layOut(), so it has to be set before that call.
 */
#include "receipt/kitchen_ticket_layout.h"

#include <algorithm>

#include "receipt/helvetica_metrics.h"
#include "receipt/receipt_layout.h"
#include "receipt/receipt_paginator.h"

namespace tarvo {

// On the 210-point roll the content is 194 wide, so the headline is 21.34 and an item 15.52. The
// narrow roll's 133.055 would give about 14.6 and 10.6, so both floors apply there: 16 and 12.
KitchenTicketLayout::Sizes KitchenTicketLayout::Sizes::forWidth(double contentWidth) {
    // About ten capitals across for the headline, sixteen for an item, on any paper.
    return {std::max(16.0, contentWidth * 0.11), std::max(12.0, contentWidth * 0.08)};
}

// Members are initialised in the order the class declares them: the format, then the sizes, then
// the styles that read the sizes. Moving m_sizes below the styles in the class would make them
// read values not yet set.
KitchenTicketLayout::KitchenTicketLayout(const PageFormat &format, std::shared_ptr<FallbackGlyphs> fallback)
    : m_format(format)
    , m_sizes(Sizes::forWidth(format.contentWidth()))
    , m_headline{TextStyle::Face::Bold, m_sizes.headline}
    , m_itemBold{TextStyle::Face::Bold, m_sizes.item}
    , m_itemRegular{TextStyle::Face::Regular, m_sizes.item}
    , m_shaper(std::move(fallback)) {}

ReceiptDocument KitchenTicketLayout::layOut(const OrderModel &order, const PrinterTicket &ticket,
                                            const QString &serverLabel) {
    using Piece = ReceiptPaginator::Piece;
    QList<Piece> pieces;
    if (!m_reprintMark.isEmpty())
        pieces << Piece{text(m_reprintMark, m_itemBold), true} << Piece{ReceiptBlock::gap(gap)};
    pieces << Piece{heading(order, serverLabel), true};
    if (!ticket.alsoAt.isEmpty())
        pieces << Piece{ReceiptBlock::gap(gap)}
               << Piece{text(QStringLiteral("also at: ") + ticket.alsoAt.join(QStringLiteral(", ")),
                             m_itemBold),
                        true};
    pieces << Piece{ReceiptBlock::gap(gap)} << Piece{rule()} << Piece{ReceiptBlock::gap(gap)};
    for (qsizetype i = 0; i < ticket.items.size(); ++i) {
        if (i > 0)
            pieces << Piece{ReceiptBlock::gap(itemGap)};
        pieces << Piece{itemLine(ticket.items.at(i)), true};
    }
    // A height of 0 means there is no note. Otherwise the block brings its own gaps and both
    // rules, so no gap piece is added for it here.
    if (ReceiptBlock noted = note(order); noted.height > 0)
        pieces << Piece{noted};
    if (const QString name = order.customer_name.value_or(QString()).trimmed(); !name.isEmpty())
        pieces << Piece{ReceiptBlock::gap(gap)} << Piece{text(name, m_itemRegular)};

    const QString line = ReceiptLayout::orderLine(order, serverLabel);
    ReceiptBlock continuation =
        text(line.isEmpty() ? QStringLiteral("Continued") : line + QStringLiteral(", continued"), m_itemBold);
    continuation.stack(ReceiptBlock::gap(gap));
    // The `true` stands where ReceiptLayout passes fitPageToReceipt: a ticket is fitted to its
    // content whatever the printer settings say.
    ReceiptPaginator paginator(m_format, true, ReceiptLayout::cornerRadius, continuation);
    return paginator.paginate(pieces);
}

ReceiptBlock KitchenTicketLayout::heading(const OrderModel &order, const QString &serverLabel) {
    ReceiptBlock block;
    if (const QString line = ReceiptLayout::orderLine(order, serverLabel); !line.isEmpty())
        block.stack(text(line, m_headline));
    const QString &fulfilment = order.required(&OrderModel::delivery_collection, "delivery_collection");
    block.stack(text(fulfilment.trimmed().toUpper(), m_headline));
    block.stack(text(QStringLiteral("Due ") + order.orderDueTime(), m_headline));
    return block;
}

ReceiptBlock KitchenTicketLayout::itemLine(const OrderItem &item) {
    // The quantity stands alone at the left; the name and its options wrap right of it.
    const QString quantity = item.qty > 0 ? QStringLiteral("%1 x").arg(item.qty) : QString();
    // With a qty of 0 or less the lead is empty and the indent 0, so the name starts at the left
    // edge.
    const ReceiptBlock lead = m_shaper.shape(quantity, m_itemBold);
    // A line drops its trailing blank: the blank after "2 x" is measured apart.
    const double indent =
        quantity.isEmpty() ? 0.0 : lead.width + HelveticaMetrics::instance().charWidth(' ', m_itemBold);
    ReceiptBlock block;
    if (!quantity.isEmpty())
        block.place(lead, 0, 0);
    ReceiptBlock name = indented(item.name.trimmed(), m_itemBold, indent);
    for (const QString &option : item.options)
        name.stack(indented(QStringLiteral("\u2022 ") + option, m_itemRegular, indent));
    // Quantity and name share one origin: the name's runs already stand `indent` to the right, so
    // its first line falls beside the quantity. place() does not grow the block, so width and
    // height are set by hand.
    block.place(name, 0, 0);
    block.width = m_format.contentWidth();
    block.height = std::max(name.height, lead.height);
    return block;
}

// A note of nothing but blanks counts as none; the untouched block's height of 0 is what layOut()
// tests for.
ReceiptBlock KitchenTicketLayout::note(const OrderModel &order) {
    ReceiptBlock block;
    if (!order.order_note || order.order_note->trimmed().isEmpty())
        return block;
    // All of it: an allergy on the last line must reach the cook.
    block.stack(ReceiptBlock::gap(gap));
    block.stack(rule());
    block.stack(ReceiptBlock::gap(gap));
    block.stack(text(QStringLiteral("Note:"), m_itemBold));
    block.stack(text(*order.order_note, m_itemRegular));
    block.stack(ReceiptBlock::gap(gap));
    block.stack(rule());
    return block;
}

ReceiptBlock KitchenTicketLayout::indented(const QString &text, const TextStyle &style, double indent) {
    // The floor of 1 keeps the wrapping width positive when the indent takes up the whole line.
    const ReceiptBlock lines = m_shaper.shape(text, style, std::max(m_format.contentWidth() - indent, 1.0));
    ReceiptBlock block;
    block.place(lines, indent, 0);
    block.width = indent + lines.width;
    block.height = lines.height;
    return block;
}

ReceiptBlock KitchenTicketLayout::text(const QString &text, const TextStyle &style) {
    return m_shaper.shape(text, style, m_format.contentWidth());
}

ReceiptBlock KitchenTicketLayout::rule() const {
    return ReceiptBlock::ruleAcross(m_format.contentWidth(), ruleHeight);
}

} // namespace tarvo
