#include "printing/printed_orders.h"

namespace tarvo {
namespace {

QString heldKey(const OrderKey &order) {
    return PrintJournal::serverName(order.baseUrl) + QLatin1Char('\n') + order.orderId.value_or(QString());
}

} // namespace

PrintedOrders::PrintedOrders(PrintJournal journal)
    : m_journal(std::move(journal)) {}

bool PrintedOrders::contains(const OrderKey &order) const {
    if (!order.orderId)
        return false;
    if (m_heldThisRun->contains(heldKey(order)))
        return true;
    // Where the journal began is read before the journal itself, which may have to be kept aside.
    const JournalStart start = m_journal.start();
    if (m_journal.lookUp(order).allCopiesSent)
        return true;
    return files().isPrintedWithin(*order.orderId, start.printedIdsLength, start.printedIdsEnd);
}

void PrintedOrders::holdForThisRun(const OrderKey &order) const {
    m_heldThisRun->insert(heldKey(order));
}

} // namespace tarvo
