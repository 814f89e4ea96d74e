#pragma once

#include <memory>

#include <QSet>
#include <QString>

#include "models/order_key.h"
#include "printing/print_journal.h"
#include "storage/local_data_service.h"

namespace tarvo {

/// Whether an order was printed automatically already, from the print journal and the printed-order
/// register together.
///
/// The register holds bare ids, so it cannot tell two servers' order 17 apart; the journal can. An
/// order counts as printed when the journal shows every copy of it sent for its own server (or a
/// name its server had before it moved), when the register holds its id among the entries written
/// before the journal began (JournalStart: an upgrade must print nothing twice), or when it was
/// printed in this run while the journal could not be written.
class PrintedOrders {
public:
    explicit PrintedOrders(PrintJournal journal = PrintJournal());

    /// Reads both files afresh. An order without an id is never printed. A damaged journal or
    /// register is kept aside and the operator told once; throws IoError only for a register that
    /// can neither be read nor kept aside.
    [[nodiscard]] bool contains(const OrderKey &order) const;

    /// Counts `order` as printed until the process ends: its receipt went out, and the journal could
    /// not record it. Shared by every copy of this object.
    void holdForThisRun(const OrderKey &order) const;

    /// The printed-order register beside the journal.
    [[nodiscard]] LocalDataService files() const { return LocalDataService(m_journal.printedIdsPath()); }
    [[nodiscard]] const PrintJournal &journal() const { return m_journal; }

private:
    PrintJournal m_journal;
    std::shared_ptr<QSet<QString>> m_heldThisRun = std::make_shared<QSet<QString>>();
};

} // namespace tarvo
