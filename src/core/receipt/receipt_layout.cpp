#include "receipt/receipt_layout.h"

#include <algorithm>

#include <QLocale>
#include <QRegularExpression>

#include "errors.h"
#include "models/decimal_text.h"
#include "receipt/helvetica_metrics.h"

namespace tarvo {
namespace {

constexpr double tolerance = 1e-9;

double readNumber(const OrderModel &order, OrderModel::Field field, const char *key) {
    const QString &text = order.required(field, key);
    const std::optional<double> value = DecimalText::parse(text);
    if (!value)
        throw FormatError(
            QStringLiteral("%1 is not a number: \"%2\"").arg(QLatin1String(key), text.left(40)));
    return *value;
}

bool isCash(const QString &paymentMethod) {
    return paymentMethod.trimmed().toLower() == QLatin1String("cash");
}

} // namespace

ReceiptLayout::ReceiptLayout(const PrinterSetting &setting)
    : m_setting(setting)
    , m_format(PageFormat::fromSetting(setting.pageFormat))
    , m_style(TextStyle::receipt(setting)) {}

ReceiptLayout::ReceiptLayout(const PrinterSetting &setting, const PageFormat &format)
    : m_setting(setting)
    , m_format(format)
    , m_style(TextStyle::receipt(setting)) {}

ReceiptPage ReceiptLayout::layOut(const OrderModel &order) {
    return page(blocks(order));
}

QList<ReceiptBlock> ReceiptLayout::blocks(const OrderModel &order) {
    const ReceiptBlock gapBlock = space(gap);
    const ReceiptBlock ruleBlock = rule();
    QList<ReceiptBlock> result{heading(order), gapBlock, ruleBlock, gapBlock};
    result << customerDetails(order, m_style) << gapBlock << ruleBlock << gapBlock;
    if (ReceiptBlock note = orderNote(order, m_style); note.height > 0)
        result << note;
    const QList<OrderItem> items = order.getOrderItems();
    const double priceColumn = priceColumnWidth(items);
    for (const OrderItem &item : items)
        result << itemLine(item, priceColumn);
    result << gapBlock << ruleBlock << gapBlock << orderSummary(order, m_style);
    return result;
}

ReceiptPage ReceiptLayout::page(const QList<ReceiptBlock> &blocks) const {
    const double inset = PageFormat::contentInset;
    ReceiptPage page{
        m_format, {inset, inset, m_format.contentWidth(), m_format.height - 2 * inset, cornerRadius}, {}};
    double y = inset;
    for (const ReceiptBlock &block : blocks) {
        // One page only: whatever does not fit whole is left off, with everything after it.
        if (y + block.height > m_format.contentBottom() + tolerance)
            break;
        page.content.place(block, inset, y);
        y += block.height;
    }
    page.content.width = m_format.contentWidth();
    page.content.height = y - inset;
    if (m_setting.fitPageToReceipt) {
        page.format.height = y + inset;
        page.contentBox.height = page.content.height;
    }
    return page;
}

ReceiptBlock ReceiptLayout::heading(const OrderModel &order) {
    ReceiptBlock block;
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

ReceiptBlock ReceiptLayout::orderNote(const OrderModel &order, const TextStyle &style) {
    ReceiptBlock block;
    if (!order.order_note || order.order_note->isEmpty())
        return block;
    const double width = std::min(rowWidth, m_format.contentWidth());
    block.stack(m_shaper.shape(*order.order_note, style, width, noteLines));
    block.stack(space(gap));
    return block;
}

double ReceiptLayout::priceColumnWidth(const QList<OrderItem> &items) {
    double widest = 0;
    for (const OrderItem &item : items)
        widest = std::max(widest, m_shaper.shape(item.priceStr(), TextStyle::plain()).width);
    return widest > 0 ? widest + gap : 0;
}

ReceiptBlock ReceiptLayout::itemLine(const OrderItem &item, double priceColumn) {
    const ReceiptBlock right = m_shaper.shape(item.priceStr(), TextStyle::plain());
    ReceiptBlock block =
        row(itemText(item, m_format.contentWidth() - priceColumn), right, m_format.contentWidth());
    if (m_setting.showUnderLine && item.price > 0)
        block.stack(rule());
    return block;
}

ReceiptBlock ReceiptLayout::itemText(const OrderItem &item, double width) {
    // The quantity keeps its own column and the name wraps beside it, unless a word of the name is
    // too wide for that column: then the lines start at the left edge rather than break the word.
    const HelveticaMetrics &metrics = HelveticaMetrics::instance();
    const QByteArray quantity = (item.qtyStr() + QLatin1Char(' ')).toLatin1();
    const double quantityWidth = metrics.width(quantity, m_style);
    const double nameWidth = std::max(width - quantityWidth, 0.0);
    if (!fitsWordByWord(item.name, nameWidth))
        return m_shaper.shape(QString::fromLatin1(quantity) + item.name, m_style, std::max(width, 0.0));

    const ReceiptBlock name = m_shaper.shape(item.name, m_style, nameWidth);
    ReceiptBlock left;
    left.place(name, quantityWidth, 0);
    left.width = quantityWidth + name.width;
    left.height = name.height;
    TextRun lead{quantity, m_style, 0, 0, metrics.ascent(m_style), quantityWidth};
    // The quantity and the name's first line stay one run, as they read.
    if (!left.runs.isEmpty() && left.runs.front().x == quantityWidth && left.runs.front().top == 0) {
        lead.bytes += left.runs.front().bytes;
        lead.width += left.runs.front().width;
        left.runs.front() = lead;
    } else {
        left.runs.prepend(lead);
    }
    return left;
}

bool ReceiptLayout::fitsWordByWord(const QString &text, double width) {
    if (m_shaper.shape(text, m_style).width <= width + tolerance)
        return true;
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return std::all_of(words.begin(), words.end(), [&](const QString &word) {
        return m_shaper.shape(word, m_style).width <= width + tolerance;
    });
}

ReceiptBlock ReceiptLayout::orderSummary(const OrderModel &order, const TextStyle &style) {
    const QString &fulfilment = order.required(&OrderModel::delivery_collection, "delivery_collection");
    const QString &payment = order.required(&OrderModel::payment_method, "payment_method");
    const double discount = readNumber(order, &OrderModel::discount_value, "discount_value");
    const double total = readNumber(order, &OrderModel::order_total, "order_total");

    ReceiptBlock block;
    block.stack(text(fulfilment, style));
    if (discount > 0)
        block.stack(summaryItem(QStringLiteral("Discount:"), discount, style));
    const QString label = isCash(payment) ? QStringLiteral("Total to pay :") : QStringLiteral("Total Paid :");
    block.stack(summaryItem(label, total, style));
    return block;
}

ReceiptBlock ReceiptLayout::summaryItem(const QString &label, double amount, const TextStyle &style) {
    const ReceiptBlock left = m_shaper.shape(label, style);
    const ReceiptBlock right = m_shaper.shape(amountText(amount), style);
    const double width = std::min(rowWidth, m_format.contentWidth());
    const double separation = HelveticaMetrics::instance().charWidth(' ', style);
    if (left.width + separation + right.width <= width + tolerance)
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
    ReceiptBlock block;
    block.rules.append({0, 0, m_format.contentWidth(), ruleHeight});
    block.width = m_format.contentWidth();
    block.height = ruleHeight;
    return block;
}

ReceiptBlock ReceiptLayout::space(double height) {
    ReceiptBlock block;
    block.height = height;
    return block;
}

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
