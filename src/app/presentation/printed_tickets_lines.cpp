/*
 * Groups a flat list of tickets into prints and writes one line for each. Grouping comes first
 * because tickets of one print need not stand next to each other; each group then supplies its
 * shared wording from its first ticket and its details from every ticket in it.
 */
#include "presentation/printed_tickets_lines.h"

#include "presentation/history_list_model.h"

namespace tarvo {
namespace {

QString ticketText(const HistoryTicket &ticket) {
    QString text = ticket.printer;
    if (ticket.copies && *ticket.copies > 1)
        text += QStringLiteral(" %1 copies").arg(*ticket.copies);
    return text + QLatin1Char(' ') + ticket.printedAt.toString(QStringLiteral("h:mm AP"));
}

} // namespace

QStringList PrintedTicketsLines::of(const QList<HistoryTicket> &tickets) {
    // The tickets come in the order they printed; a print's line stands where its first ticket does.
    QList<QList<HistoryTicket>> prints;
    for (const HistoryTicket &ticket : tickets) {
        auto same = std::find_if(prints.begin(), prints.end(), [&ticket](const QList<HistoryTicket> &print) {
            // Both the automatic flag and the batch must match, so an automatic print and a
            // reprint with equal batch values stay apart. Each group is created with a ticket in
            // it, so front() always has one.
            return print.front().automatic == ticket.automatic && print.front().batch == ticket.batch;
        });
        if (same == prints.end())
            prints.append({ticket});
        else
            same->append(ticket);
    }
    QStringList lines;
    for (const QList<HistoryTicket> &print : std::as_const(prints)) {
        QStringList texts;
        for (const HistoryTicket &ticket : print)
            texts.append(ticketText(ticket));
        // Kind, day and station are taken from the first ticket alone; each ticket still tells its
        // own time.
        const HistoryTicket &first = print.front();
        lines.append(QStringLiteral("%1 %2 on %3: %4")
                         .arg(first.automatic ? QStringLiteral("Printed") : QStringLiteral("Reprinted"),
                              HistoryListModel::dayLabel(first.printedAt.date()), first.station,
                              texts.join(QStringLiteral(", "))));
    }
    return lines;
}

} // namespace tarvo
