/*
 * Turns an order into the pages of a customer receipt. layOut() has pieces() build the blocks from
 * top to bottom, then gives them to ReceiptPaginator with a heading for follow-on pages. Item
 * lines take two passes: the prices are measured first, so that each line can be tested against
 * one common price column. Blocks are positioned from their own corner; place() only adds content
 * while stack() also grows the block, so code that uses place() sets the size itself. Required
 * fields that are absent or not numeric end the layout with an exception.
 */
#include "receipt/receipt_layout.h"

#include <algorithm>

#include <QStringList>

#include "errors.h"
#include "models/decimal_text.h"
#include "receipt/embedded_fonts.h"
#include "receipt/helvetica_metrics.h"
#include "system/date_time.h"

namespace tarvo {
namespace {

// Widths and heights are sums of doubles, so a text that fits exactly may come out a hair too
// large; comparisons allow this much.
constexpr double tolerance = 1e-9;

// required() deals with an absent field; text that does not parse throws FormatError, quoting at
// most its first 40 characters so that the message stays short.
double readNumber(const OrderModel &order, OrderModel::Field field, const char *key) {
    const QString &text = order.required(field, key);
    const std::optional<double> value = DecimalText::parse(text);
    if (!value)
        throw FormatError(
            QStringLiteral("%1 is not a number: \"%2\"").arg(QLatin1String(key), text.left(40)));
    return *value;
}

// Case and surrounding blanks do not matter: " Cash " counts as cash, while "cash on delivery"
// does not.
bool isCash(const QString &paymentMethod) {
    return paymentMethod.trimmed().toLower() == QLatin1String("cash");
}

} // namespace

ReceiptLayout::ReceiptLayout(const PrinterSetting &setting)
    : m_setting(setting)
    , m_format(PageFormat::fromSetting(setting.pageFormat))
    , m_style(TextStyle::receipt(setting))
    , m_shaper(EmbeddedFonts::shared()) {}

// For a caller that knows its own page, such as a printer that paints receipts: the setting still
// chooses the text style, but its pageFormat is not used.
ReceiptLayout::ReceiptLayout(const PrinterSetting &setting, const PageFormat &format,
                             std::shared_ptr<FallbackGlyphs> fallback)
    : m_setting(setting)
    , m_format(format)
    , m_style(TextStyle::receipt(setting))
    , m_shaper(std::move(fallback)) {}

ReceiptDocument ReceiptLayout::layOut(const OrderModel &order, const QString &serverLabel) {
    const QList<Piece> all = pieces(order, serverLabel);
    // A page that goes on from another says which order it belongs to, in case the two part.
    const QString line = orderLine(order, serverLabel);
    ReceiptBlock continuation =
        text(line.isEmpty() ? QStringLiteral("Continued") : line + QStringLiteral(", continued"), m_style);
    continuation.stack(ReceiptBlock::gap(gap));
    ReceiptPaginator paginator(m_format, m_setting.fitPageToReceipt, cornerRadius, continuation);
    return paginator.paginate(all);
}

// The order of the list is the order on paper. A part that may be missing carries its own gap or
// is added together with one, so leaving it out does not double the space around its neighbours.
QList<ReceiptLayout::Piece> ReceiptLayout::pieces(const OrderModel &order, const QString &serverLabel) {
    const Piece gapPiece{ReceiptBlock::gap(gap)};
    const Piece rulePiece{rule()};
    QList<Piece> result;
    if (!m_reprintMark.isEmpty()) {
        // Above the order, so a kitchen sees at once that this one may already be cooking.
        const TextStyle bold{TextStyle::Face::Bold, m_style.size};
        result << Piece{text(m_reprintMark, bold), true} << gapPiece;
    }
    result << Piece{heading(order, serverLabel), true} << gapPiece << rulePiece << gapPiece;
    result << Piece{customerDetails(order, m_style)} << gapPiece << rulePiece << gapPiece;
    if (ReceiptBlock note = orderNote(order, m_style); note.height > 0)
        result << Piece{note};
    const QList<OrderItem> items = order.getOrderItems();
    // Each price is formatted once, and the same text is used both to measure the column and to
    // draw the line. All items must be measured before the first is laid out.
    QStringList prices;
    prices.reserve(items.size());
    for (const OrderItem &item : items)
        prices << item.priceStr();
    const double priceColumn = priceColumnWidth(items, prices);
    for (qsizetype i = 0; i < items.size(); ++i)
        result << Piece{itemLine(items[i], prices[i], priceColumn), true};
    result << gapPiece << rulePiece << gapPiece << Piece{orderSummary(order, m_style), true};
    return result;
}

// The two converters take text rather than a QDateTime, so the moment is first written out in one
// fixed form, with a 24-hour clock.
QString ReceiptLayout::reprintLine(const QDateTime &at) {
    const QString text = at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return QStringLiteral("REPRINT ") + convertToFormattedDate(text) + QLatin1Char(' ') +
           convertToFormattedTime(text);
}

// Gives "Order 12 · Bar" with both parts, either part alone without the dot, and an empty string
// with neither. Callers test for empty to drop the line or to fall back to a plain "Continued".
QString ReceiptLayout::orderLine(const OrderModel &order, const QString &serverLabel) {
    QStringList parts;
    if (order.order_id && !order.order_id->isEmpty())
        parts << QStringLiteral("Order ") + *order.order_id;
    if (!serverLabel.isEmpty())
        parts << serverLabel;
    return parts.join(QStringLiteral(" \u00B7 "));
}

ReceiptBlock ReceiptLayout::heading(const OrderModel &order, const QString &serverLabel) {
    ReceiptBlock block;
    if (const QString line = orderLine(order, serverLabel); !line.isEmpty())
        block.stack(text(line, m_style));
    const QString &fulfilment = order.required(&OrderModel::delivery_collection, "delivery_collection");
    block.stack(text(order.orderDate() + QStringLiteral(", ") + fulfilment, m_style));
    block.stack(text(QStringLiteral("Placed : ") + order.orderPlacedAt(), m_style));
    block.stack(text(QStringLiteral("Due : ") + order.orderDueTime(), m_style));
    return block;
}

ReceiptBlock ReceiptLayout::customerDetails(const OrderModel &order, const TextStyle &style) {
    // Neither value is checked for presence: an absent one prints as nothing.
    const QString name = order.customer_name.value_or(QString());
    const QString phone = order.customer_tel.value_or(QString());
    ReceiptBlock block;
    block.stack(text(name + QStringLiteral(" - ") + phone, style));
    for (const QString &part : order.addressParts())
        block.stack(text(part, style));
    return block;
}

// The closing gap is part of the block, so an order without a note yields height 0 and pieces()
// adds nothing.
ReceiptBlock ReceiptLayout::orderNote(const OrderModel &order, const TextStyle &style) {
    ReceiptBlock block;
    if (!order.order_note || order.order_note->isEmpty())
        return block;
    // All of it: an allergy written on the last line must reach the kitchen.
    const double width = std::min(rowWidth, m_format.contentWidth());
    block.stack(m_shaper.shape(*order.order_note, style, width));
    block.stack(ReceiptBlock::gap(gap));
    return block;
}

// Measured in the plain style because itemLine() draws prices in it; the two must stay the same.
// Items with no price above 0 are left out, and if none has one the column is 0. Widths of 20 and
// 25 give 25 plus priceSeparation, capped at the content width.
double ReceiptLayout::priceColumnWidth(const QList<OrderItem> &items, const QStringList &prices) {
    double widest = 0;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (items[i].price > 0)
            widest = std::max(widest, m_shaper.shape(prices[i], TextStyle::plain()).width);
    }
    return widest > 0 ? std::min(widest + priceSeparation, m_format.contentWidth()) : 0;
}

ReceiptBlock ReceiptLayout::itemLine(const OrderItem &item, const QString &priceText, double priceColumn) {
    // The name wraps by words right of the quantity, across the whole width; the price stands beside
    // its last line, or under it when that line leaves no room for the price column.
    const double width = m_format.contentWidth();
    // The name's own leading blanks belong to the lead, so the name column starts at its first letter.
    qsizetype letter = 0;
    // For a name with two leading blanks `letter` ends at 2: both blanks move into the lead and
    // wrapped lines align with the first visible letter. A name of only blanks stops at its size
    // and leaves an empty text.
    while (letter < item.name.size() && item.name.at(letter) == QLatin1Char(' '))
        ++letter;
    const QString lead = item.qtyStr() + QLatin1Char(' ') + item.name.left(letter);
    QList<ReceiptBlock> lines = hanging(lead, item.name.mid(letter), width);
    ReceiptBlock block;
    if (item.price > 0) {
        const ReceiptBlock price = m_shaper.shape(priceText, TextStyle::plain(), width);
        // Needs at least one line, which hanging() must return even for an empty name.
        const ReceiptBlock last = lines.takeLast();
        for (const ReceiptBlock &line : lines)
            block.stack(line);
        // The test uses the common column, not this price's own width. At a width of 194 with a
        // column of 40, a last line of 150 keeps the price beside it (190), while one of 160 (200)
        // sends it below.
        if (last.width + priceColumn <= width + tolerance) {
            block.stack(row(last, price, width));
        } else {
            block.stack(last);
            // An empty left block has no height, so this row is just as tall as the price.
            block.stack(row(ReceiptBlock(), price, width));
        }
    } else {
        for (const ReceiptBlock &line : lines)
            block.stack(line);
    }

    // Options under the name, from its first letter on, each after a bullet.
    const HelveticaMetrics &metrics = HelveticaMetrics::instance();
    // The lead is measured with its trailing blanks, which hanging() also counts, so options start
    // in the same column as the name.
    const double indent = metrics.width(lead.toLatin1(), m_style);
    for (const QString &option : item.options) {
        for (const ReceiptBlock &line : hanging(QStringLiteral("\u2022 "), option, width - indent)) {
            // stack() would put the line at the left edge, so it is placed at the indent and the
            // height is advanced by hand.
            block.place(line, indent, block.height);
            block.height += line.height;
        }
    }
    block.width = width;

    if (m_setting.showUnderLine && item.price > 0) {
        block.stack(ReceiptBlock::gap(underlineSpace));
        block.stack(rule());
        block.stack(ReceiptBlock::gap(underlineSpace));
    }
    return block;
}

// Sets `text` to the right of `lead`, with later lines aligned under the text's first. A lead 24
// wide in a width of 194 leaves 170 for wrapping, and each returned line's width includes the 24.
QList<ReceiptBlock> ReceiptLayout::hanging(const QString &lead, const QString &text, double width) {
    const HelveticaMetrics &metrics = HelveticaMetrics::instance();
    ReceiptBlock leadBlock = m_shaper.shape(lead, m_style);
    // A line drops its trailing blanks; the lead keeps them, they part it from the text.
    const auto blanks = static_cast<int>(lead.size() - QStringView(lead).trimmed().size());
    if (blanks > 0) {
        // A lead of only blanks may be shaped to no run at all; an empty one, its baseline one
        // ascent below the top, is added to hold them.
        if (leadBlock.runs.isEmpty())
            leadBlock.runs.append(TextRun{{}, m_style, 0, 0, metrics.ascent(m_style), 0, {}});
        TextRun &last = leadBlock.runs.back();
        // Bytes and width grow together: the width decides where the text starts, and the blanks
        // must fill exactly that distance when both become one run.
        last.bytes += QByteArray(blanks, ' ');
        last.width += blanks * metrics.charWidth(' ', m_style);
        leadBlock.width = last.x + last.width;
    }
    const double indent = leadBlock.width;
    QList<ReceiptBlock> lines = m_shaper.lines(text, m_style, std::max(width - indent, 0.0));
    for (ReceiptBlock &line : lines) {
        ReceiptBlock moved;
        moved.width = indent + line.width;
        moved.height = line.height;
        // The line's own width and height are read before this, because its runs are moved out
        // here.
        moved.place(std::move(line), indent, 0);
        line = std::move(moved);
    }
    ReceiptBlock &first = lines.front();
    // The lead and the first line stay one run, as they read ("2 x  Burger").
    // A word in a fallback font stays a run of its own.
    const bool joins = !first.runs.isEmpty() && !leadBlock.runs.isEmpty() && first.runs.front().x == indent &&
                       first.runs.front().fallback.isEmpty() && leadBlock.runs.front().fallback.isEmpty();
    if (joins) {
        TextRun joined = leadBlock.runs.front();
        // The joined run keeps the lead's x and takes on the first text run's bytes and width;
        // further runs of the line keep their places.
        joined.bytes += first.runs.front().bytes;
        joined.width += first.runs.front().width;
        first.runs.front() = joined;
    } else {
        // The lead is drawn first, as it reads.
        ReceiptBlock led = leadBlock;
        led.place(first, 0, 0);
        // place() leaves the size alone, and the first line's width already includes the indent,
        // so its size is taken over unchanged.
        led.width = first.width;
        led.height = first.height;
        first = led;
    }
    return lines;
}

ReceiptBlock ReceiptLayout::orderSummary(const OrderModel &order, const TextStyle &style) {
    // All required values are read before a block is built. The charge row appears only when there
    // is text for it, and the discount row only above 0; the total is shown even when it is 0.
    const QString &fulfilment = order.required(&OrderModel::delivery_collection, "delivery_collection");
    const QString &payment = order.required(&OrderModel::payment_method, "payment_method");
    const double discount = readNumber(order, &OrderModel::discount_value, "discount_value");
    const double total = readNumber(order, &OrderModel::order_total, "order_total");

    ReceiptBlock block;
    block.stack(text(fulfilment, style));
    if (const QString charge = order.deliveryCharge(); !charge.isEmpty())
        block.stack(summaryRow(QStringLiteral("Delivery charge:"), charge, style));
    if (discount > 0)
        block.stack(summaryItem(QStringLiteral("Discount:"), discount, style));
    // Cash is still owed, so its label asks for the amount; any other method is worded as already
    // paid.
    const QString label = isCash(payment) ? QStringLiteral("Total to pay :") : QStringLiteral("Total Paid :");
    block.stack(summaryItem(label, total, style));
    return block;
}

ReceiptBlock ReceiptLayout::summaryItem(const QString &label, double amount, const TextStyle &style) {
    return summaryRow(label, amountText(amount), style);
}

ReceiptBlock ReceiptLayout::summaryRow(const QString &label, const QString &amount, const TextStyle &style) {
    // The row is as wide as the note, and narrower paper limits both. Label and amount may each
    // wrap within the full row.
    const double width = std::min(rowWidth, m_format.contentWidth());
    return labelAndAmount(m_shaper.shape(label, style, width), m_shaper.shape(amount, style, width), width,
                          style);
}

ReceiptBlock ReceiptLayout::labelAndAmount(const ReceiptBlock &left, const ReceiptBlock &right, double width,
                                           const TextStyle &style) {
    const HelveticaMetrics &metrics = HelveticaMetrics::instance();
    const double separation = metrics.charWidth(' ', style);
    const double lineHeight = metrics.lineHeight(style);
    // The heights are tested as well as the widths: a wrapped text can be narrow enough to pass
    // the width test and still take several lines.
    const bool oneLineEach = left.height <= lineHeight + tolerance && right.height <= lineHeight + tolerance;
    // In a width of 120 with a blank of 4, a label of 70 and an amount of 40 need 114 and share a
    // line; a label of 80 needs 124, so the amount goes below.
    if (oneLineEach && left.width + separation + right.width <= width + tolerance)
        return row(left, right, width);
    // Too narrow for both: the amount goes under its label, still at the right edge.
    ReceiptBlock block;
    block.stack(left);
    ReceiptBlock amountLine;
    amountLine.place(right, width - right.width, 0);
    amountLine.width = width;
    amountLine.height = right.height;
    block.stack(amountLine);
    return block;
}

QString ReceiptLayout::amountText(double amount) {
    return DecimalText::amount(amount);
}

ReceiptBlock ReceiptLayout::rule() const {
    return ReceiptBlock::ruleAcross(m_format.contentWidth(), ruleHeight);
}

// Does not check that the two fit side by side; callers do that first. With heights of 20 and 12
// the row is 20 high and the shorter text starts 4 down.
ReceiptBlock ReceiptLayout::row(const ReceiptBlock &left, const ReceiptBlock &right, double width) {
    // Both texts are centred on each other; the right one ends at the row's right edge.
    ReceiptBlock block;
    block.height = std::max(left.height, right.height);
    block.width = width;
    block.place(left, 0, (block.height - left.height) / 2);
    block.place(right, width - right.width, (block.height - right.height) / 2);
    return block;
}

ReceiptBlock ReceiptLayout::text(const QString &text, const TextStyle &style) {
    return m_shaper.shape(text, style, m_format.contentWidth());
}

} // namespace tarvo
