/*
 * Answers from the journal whether an order was printed, and passes each finished receipt or
 * ticket on to the listeners in the order they were added. The const methods can still add
 * listeners, because the lists sit behind shared pointers that every copy of a ledger holds.
 */
#include "printing/print_ledger.h"

#include <exception>

#include "reporting/log_service.h"

namespace tarvo {

PrintLedger::PrintLedger(PrintJournal journal)
    : m_journal(std::move(journal)) {}

bool PrintLedger::isPrinted(const OrderKey &order, const QString &ticket, bool withUnnamed) const {
    if (!order.orderId)
        return false;
    // The register is asked only when the journal does not show every copy sent: with copy 1 of 2
    // out, allCopiesSent is still false and the register's answer decides.
    return m_journal.lookUp(order, ticket, withUnnamed).allCopiesSent ||
           m_journal.registeredBeforeJournal(order);
}

void PrintLedger::addReceiptListener(ReceiptListener listener) const {
    m_listeners->push_back(std::move(listener));
}

void PrintLedger::receiptOut(const OrderModel &order, bool automatic) const {
    // A copy: a listener may add another while it is told.
    const std::vector<ReceiptListener> listeners = *m_listeners;
    for (const ReceiptListener &listener : listeners) {
        // Inside the loop, so that a throw ends only this listener's turn. Only std::exception
        // types are caught; anything else reaches the caller.
        try {
            listener(order, automatic);
        } catch (const std::exception &error) {
            LogService::save(QStringLiteral("A printed receipt could not be recorded: ") +
                             QString::fromUtf8(error.what()));
        }
    }
}

void PrintLedger::addTicketListener(TicketListener listener) const {
    m_ticketListeners->push_back(std::move(listener));
}

void PrintLedger::ticketOut(const OrderModel &order, const PrintedTicket &ticket) const {
    // Copied as in receiptOut(): a push_back during the loop could reallocate the vector under its
    // iterators. A listener added meanwhile first hears of the next ticket.
    const std::vector<TicketListener> listeners = *m_ticketListeners;
    for (const TicketListener &listener : listeners) {
        try {
            listener(order, ticket);
        } catch (const std::exception &error) {
            LogService::save(QStringLiteral("A printed ticket could not be recorded: ") +
                             QString::fromUtf8(error.what()));
        }
    }
}

} // namespace tarvo
