/*
 * Turns a day's totals into a paginated receipt document. The constructors settle the page format
 * and text style; layOut then builds blocks as wide as the format's content area, collects them as
 * pieces with gaps and rules between, and hands the list to ReceiptPaginator. The order in which
 * pieces are appended is their order in the summary.
 */
#include "receipt/day_summary_layout.h"

#include "models/penny_amount.h"
#include "receipt/receipt_layout.h"
#include "receipt/receipt_paginator.h"
#include "system/date_time.h"

namespace tarvo {
namespace {

QString counted(const QString &name, int orders) {
    return QStringLiteral("%1 (%2)").arg(name).arg(orders);
}

} // namespace

DaySummaryLayout::DaySummaryLayout(const PrinterSetting &setting)
    : m_setting(setting)
    , m_format(PageFormat::fromSetting(setting.pageFormat))
    , m_style(TextStyle::receipt(setting)) {}

DaySummaryLayout::DaySummaryLayout(const PrinterSetting &setting, const PageFormat &format)
    : m_setting(setting)
    , m_format(format)
    , m_style(TextStyle::receipt(setting)) {
    // Changes only this object's copy of the setting; layOut passes the flag on to the paginator.
    m_setting.fitPageToReceipt = true;
}

ReceiptDocument DaySummaryLayout::layOut(const DayTotals &totals, const QDateTime &printedAt) {
    using Piece = ReceiptPaginator::Piece;
    const Piece gap{ReceiptBlock::gap(ReceiptLayout::gap)};
    const Piece ruled{rule()};
    // The date converters take text, so both dates are written out first, the day as 2024-03-05
    // for example; the continuation heading uses this text again.
    const QString dayText = totals.day.toString(Qt::ISODate);
    const QString printedText = printedAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));

    ReceiptBlock heading = text(QStringLiteral("Day summary ") + convertToFormattedDate(dayText) +
                                QLatin1Char(' ') + totals.day.toString(QStringLiteral("yyyy")));
    heading.stack(text(QStringLiteral("Printed : ") + convertToFormattedDate(printedText) + QLatin1Char(' ') +
                       convertToFormattedTime(printedText)));
    // The flag beside a block is set for the heading, the sums and the extras, whose rows are
    // fixed in number, and left out for the groups and the unreadable list, which grow with the
    // data.
    QList<Piece> pieces{{heading, true}, gap, ruled, gap};

    ReceiptBlock sums =
        row(counted(QStringLiteral("Orders"), totals.orders), PennyAmount::shown(totals.total));
    sums.stack(row(QStringLiteral("Paid online"), PennyAmount::shown(totals.paid)));
    sums.stack(row(QStringLiteral("To pay (cash)"), PennyAmount::shown(totals.toPay)));
    pieces << Piece{sums, true} << gap << ruled << gap;

    // Appends one titled block and its trailing gap, so the rule after the last group needs no gap
    // before it. An empty list still prints its title.
    const auto groups = [&](const QString &title, const QList<DayTotals::Group> &list) {
        ReceiptBlock block = text(title);
        for (const DayTotals::Group &group : list)
            block.stack(row(counted(group.name, group.orders), PennyAmount::shown(group.pennies)));
        pieces << Piece{block} << gap;
    };
    groups(QStringLiteral("Payment method"), totals.byPayment);
    groups(QStringLiteral("Delivery or collection"), totals.byFulfilment);
    groups(QStringLiteral("Server"), totals.byServer);
    pieces << ruled << gap;

    ReceiptBlock extras = row(QStringLiteral("Discounts:"), PennyAmount::shown(totals.discounts));
    extras.stack(row(QStringLiteral("Delivery charges:"), PennyAmount::shown(totals.deliveryCharges)));
    // From here on the values are counts, not money, so they bypass PennyAmount.
    extras.stack(row(QStringLiteral("Receipts printed:"), QString::number(totals.receipts)));
    extras.stack(row(QStringLiteral("Reprints:"), QString::number(totals.reprints)));
    extras.stack(row(QStringLiteral("Ended orders, not in the sums:"), QString::number(totals.ended)));
    pieces << Piece{extras, true};

    // This section brings its own leading gap and rule, so a day without unreadable entries ends
    // at the extras with no stray line.
    if (!totals.unreadable.isEmpty()) {
        ReceiptBlock unreadable = text(QStringLiteral("Unreadable, not in the sums:"));
        // All three values are filled in by one arg call, so a "%1" inside the unreadable text is
        // printed as it stands.
        for (const DayTotals::Unreadable &entry : totals.unreadable)
            unreadable.stack(text(QStringLiteral("%1 %2 \"%3\"").arg(entry.order, entry.field, entry.text)));
        pieces << gap << ruled << gap << Piece{unreadable};
    }

    ReceiptBlock continuation =
        text(QStringLiteral("Day summary ") + dayText + QStringLiteral(", continued"));
    // The gap is stacked into the block itself because the paginator takes the continuation as a
    // single block, apart from the pieces.
    continuation.stack(ReceiptBlock::gap(ReceiptLayout::gap));
    ReceiptPaginator paginator(m_format, m_setting.fitPageToReceipt, ReceiptLayout::cornerRadius,
                               continuation);
    return paginator.paginate(pieces);
}

ReceiptBlock DaySummaryLayout::text(const QString &text) {
    return m_shaper.shape(text, m_style, m_format.contentWidth());
}

ReceiptBlock DaySummaryLayout::row(const QString &label, const QString &amount) {
    const double width = m_format.contentWidth();
    // Label and amount are each shaped against the full width, since either may end up with a line
    // to itself.
    return ReceiptLayout::labelAndAmount(m_shaper.shape(label, m_style, width),
                                         m_shaper.shape(amount, m_style, width), width, m_style);
}

ReceiptBlock DaySummaryLayout::rule() const {
    return ReceiptBlock::ruleAcross(m_format.contentWidth(), ReceiptLayout::ruleHeight);
}

} // namespace tarvo
