/*
 * Builds the whole file as one string of four-column rows, section, name, orders and amount, and
 * encodes it at the end. Each row goes through row(), which guards the two text columns with
 * textCell() and takes the two number columns as they are.
 */
#include "history/day_totals_csv.h"

#include <QStringList>

#include "models/penny_amount.h"

namespace tarvo {
namespace {

// The last two cells are not quoted, so callers pass plain numbers or nothing. An empty cell keeps
// its comma, as in "Discounts,,,2.50", and the columns stay aligned.
QString row(const QString &section, const QString &name, const QString &orders, const QString &amount) {
    return QStringList{DayTotalsCsv::textCell(section), DayTotalsCsv::textCell(name), orders, amount}.join(
               QLatin1Char(',')) +
           QStringLiteral("\r\n");
}

QString groupRows(const QString &section, const QList<DayTotals::Group> &groups) {
    QString rows;
    for (const DayTotals::Group &group : groups)
        rows += row(section, group.name, QString::number(group.orders), PennyAmount::decimal(group.pennies));
    return rows;
}

} // namespace

// The guard comes before the quoting, so the apostrophe ends up inside the quotes: =A1,"x" becomes
// "'=A1,""x""".
QString DayTotalsCsv::textCell(const QString &text) {
    QString cell = text;
    static const QString formulaStarts = QStringLiteral("=+-@\t\r");
    if (!cell.isEmpty() && formulaStarts.contains(cell.at(0)))
        cell.prepend(QLatin1Char('\''));
    const bool quote = cell.contains(QLatin1Char(',')) || cell.contains(QLatin1Char('"')) ||
                       cell.contains(QLatin1Char('\n')) || cell.contains(QLatin1Char('\r')) ||
                       cell.startsWith(QLatin1Char(' ')) || cell.endsWith(QLatin1Char(' '));
    if (!quote)
        return cell;
    // Inner quotes are doubled before the outer ones are added, which must stay single.
    cell.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + cell + QLatin1Char('"');
}

// An invalid date has an empty text and gives "day-totals-.csv".
QString DayTotalsCsv::fileName(QDate day) {
    return QStringLiteral("day-totals-%1.csv").arg(day.toString(Qt::ISODate));
}

QByteArray DayTotalsCsv::write(const DayTotals &totals) {
    QString text = row(QStringLiteral("Day"), totals.day.toString(Qt::ISODate), QString(), QString());
    text += row(QStringLiteral("Section"), QStringLiteral("Name"), QStringLiteral("Orders"),
                QStringLiteral("Amount"));
    text += row(QStringLiteral("Orders"), QStringLiteral("All"), QString::number(totals.orders),
                PennyAmount::decimal(totals.total));
    // The split between paid and to pay is kept as money alone, so the orders column stays empty.
    text += row(QStringLiteral("Paid"), QStringLiteral("Paid online"), QString(),
                PennyAmount::decimal(totals.paid));
    text += row(QStringLiteral("Paid"), QStringLiteral("To pay (cash)"), QString(),
                PennyAmount::decimal(totals.toPay));
    text += groupRows(QStringLiteral("Payment method"), totals.byPayment);
    text += groupRows(QStringLiteral("Delivery or collection"), totals.byFulfilment);
    text += groupRows(QStringLiteral("Server"), totals.byServer);
    text += row(QStringLiteral("Discounts"), QString(), QString(), PennyAmount::decimal(totals.discounts));
    text += row(QStringLiteral("Delivery charges"), QString(), QString(),
                PennyAmount::decimal(totals.deliveryCharges));
    text += row(QStringLiteral("Receipts"), QStringLiteral("Printed"), QString::number(totals.receipts),
                QString());
    text += row(QStringLiteral("Receipts"), QStringLiteral("Reprinted"), QString::number(totals.reprints),
                QString());
    text += row(QStringLiteral("Ended"), QStringLiteral("Not in the sums"), QString::number(totals.ended),
                QString());
    // Order, field and text share one cell: "1010 · orders.example: order_total 1,200.00", quoted
    // because of its comma.
    for (const DayTotals::Unreadable &entry : totals.unreadable)
        text += row(QStringLiteral("Unreadable"),
                    entry.order + QStringLiteral(": ") + entry.field + QStringLiteral(" ") + entry.text,
                    QString(), QString());
    // The mark lets a spreadsheet recognise UTF-8; otherwise it may read the "·" of an order's
    // name in a local code page.
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

} // namespace tarvo
