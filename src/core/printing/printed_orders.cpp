#include "printing/printed_orders.h"

namespace tarvo {

PrintedOrders::PrintedOrders(LocalDataService files, PrintJournal journal)
    : m_files(std::move(files))
    , m_journal(std::move(journal)) {}

bool PrintedOrders::contains(const OrderKey &order) const {
    if (!order.orderId)
        return false;
    const PrintJournal::Entry entry = m_journal.lookUp(order);
    if (entry.allCopiesSent)
        return true;
    return !entry.idKnown && LocalDataService::isRegistered(m_files.getPrintedIds(), *order.orderId);
}

} // namespace tarvo
