#pragma once

#include "models/order_key.h"
#include "printing/print_journal.h"
#include "storage/local_data_service.h"

namespace tarvo {

/// Whether an order was printed automatically already, from the print journal and the printed-order
/// register together.
///
/// The register holds bare ids, so it cannot tell two servers' order 17 apart; the journal can. An
/// order counts as printed when the journal shows every copy of it sent for its own server, or when
/// the register holds its id and the journal knows that id for no server at all: such an entry was
/// written before the journal existed, and an upgrade must print nothing twice.
class PrintedOrders {
public:
    explicit PrintedOrders(LocalDataService files = LocalDataService(),
                           PrintJournal journal = PrintJournal());

    /// Reads both files afresh. An order without an id is never printed. Throws IoError, and
    /// FormatError for a register that is not UTF-8.
    [[nodiscard]] bool contains(const OrderKey &order) const;

    [[nodiscard]] const LocalDataService &files() const { return m_files; }
    [[nodiscard]] const PrintJournal &journal() const { return m_journal; }

private:
    LocalDataService m_files;
    PrintJournal m_journal;
};

} // namespace tarvo
