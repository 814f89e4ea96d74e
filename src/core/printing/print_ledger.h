#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "models/order_key.h"
#include "models/order_model.h"
#include "printing/print_journal.h"
#include "printing/printed_ticket.h"

namespace tarvo {

/// The station's one local record of what it printed: the print journal, known in memory from its
/// first look on, and the receipts' listeners (the history) told as each receipt goes out. The shop
/// register stays the record the shop's stations share.
///
/// An order was printed automatically when the journal shows every copy of it sent for its own server
/// (or a name its server had before it moved), even when that line could not be written to the file
/// (the order then prints once in this run), or when the printed-order register of an earlier version
/// held its id before the journal began (JournalStart: an upgrade must print nothing twice). That
/// register is read once, at the first look, and never written: the journal is the record now.
///
/// Copies of a ledger share its memory and its listeners.
class PrintLedger {
public:
    explicit PrintLedger(PrintJournal journal = PrintJournal());

    /// From memory: no file is touched once the journal was read. An order without an id is never
    /// printed. A damaged journal or register is kept aside at the first look and the operator told
    /// once; throws IoError only for a register that can neither be read nor kept aside.
    /// `ticket` and `withUnnamed` choose the printer whose lines count (PrintJournal::lookUp); the
    /// register of earlier versions counts for every printer.
    [[nodiscard]] bool isPrinted(const OrderKey &order, const QString &ticket = {},
                                 bool withUnnamed = false) const;

    /// Told of every receipt that went out (`automatic` false for one the operator asked for), after
    /// its last copy.
    using ReceiptListener = std::function<void(const OrderModel &order, bool automatic)>;
    /// Told after the listeners before, which stay.
    void addReceiptListener(ReceiptListener listener) const;
    /// Tells the listeners that `order`'s receipt went out. A listener that throws is logged, never
    /// undoes the receipt, and keeps no later listener from being told.
    void receiptOut(const OrderModel &order, bool automatic) const;

    /// Told of every printer's ticket that went out, after its last copy, before the order's
    /// receipt listeners hear of it.
    using TicketListener = std::function<void(const OrderModel &order, const PrintedTicket &ticket)>;
    void addTicketListener(TicketListener listener) const;
    /// Tells the ticket listeners that `ticket` of `order` went out; a listener that throws is logged.
    void ticketOut(const OrderModel &order, const PrintedTicket &ticket) const;

    [[nodiscard]] const PrintJournal &journal() const { return m_journal; }

private:
    PrintJournal m_journal;
    std::shared_ptr<std::vector<ReceiptListener>> m_listeners =
        std::make_shared<std::vector<ReceiptListener>>();
    std::shared_ptr<std::vector<TicketListener>> m_ticketListeners =
        std::make_shared<std::vector<TicketListener>>();
};

} // namespace tarvo
