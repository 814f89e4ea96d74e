#pragma once

#include <memory>
#include <vector>

#include <QElapsedTimer>
#include <QList>

#include <QCoroTask>

#include "history/day_totals.h"
#include "models/order_model.h"
#include "printing/listed_orders.h"
#include "printing/print_backend.h"
#include "printing/print_ledger.h"
#include "printing/printer_info.h"
#include "shop/shop_register.h"
#include "system/serial_gate.h"

namespace tarvo {

/// The one entry point for printing receipts: new orders once each, any order again on request.
///
/// Every copy sent is recorded in the print ledger under its server and order id; an order counts as
/// printed there once every copy of its receipt was accepted by the printer. A reprint is recorded
/// as one and never makes an order printed. The print settings are read once a receipt.
/// Automatic prints run one order at a time, also across overlapping `printOrders` runs, so a poll
/// that arrives while earlier receipts are still printing cannot print an order twice.
///
/// With a shop register, an automatic print is claimed there first, so that of the shop's stations
/// only one prints each order; without one nothing else changes.
///
/// The service may be destroyed while its tasks are suspended: they keep what they use alive.
class PrinterService {
public:
    /// Prints on the backend the installation settings choose.
    PrinterService();
    explicit PrinterService(std::shared_ptr<PrintBackend> backend, PrintLedger ledger = PrintLedger(),
                            std::shared_ptr<ShopRegister> shop = ShopRegister::shared());

    /// Runs `autoPrint` for each order of a poll in turn. An order that fails does not keep the later
    /// ones from printing; once all were tried the first failure is rethrown. True otherwise. Each
    /// failure is told once (log and operator) through the failure reporter, and so is its end, which
    /// only a receipt that went out brings. At the first run, and a day after the last, the journal's
    /// lines of orders printed days ago and not `listed` move to its archive; the lines of a server
    /// not heard from yet stay.
    [[nodiscard]] QCoro::Task<bool> printOrders(QList<OrderModel> orders, ListedOrders listed);
    /// The same where `orders` are all that the servers list.
    [[nodiscard]] QCoro::Task<bool> printOrders(QList<OrderModel> orders);
    /// Prints the order unless it was printed, then registers it. False when it was printed already.
    /// Throws TypeError for an order without `order_id` (an empty one counts as none), and whatever
    /// printing throws.
    [[nodiscard]] QCoro::Task<bool> autoPrint(OrderModel order);
    /// Prints the order whatever the register says, and leaves the register alone. The receipt
    /// opens with a "REPRINT" line and the time unless the installation settings turn it off.
    [[nodiscard]] QCoro::Task<bool> printOrder(OrderModel order);
    /// Prints a day's totals as a receipt with the print settings, once per copy.
    [[nodiscard]] QCoro::Task<bool> printDaySummary(DayTotals totals);

    /// The record of what this station printed, whose listeners hear of every receipt that went out.
    [[nodiscard]] const PrintLedger &ledger() const { return m_shared->ledger; }
    /// Lets no further automatic print start, and completes once the one under way (if any) went out
    /// and was recorded: a station that quits mid-receipt would print that order again at its next
    /// start. An order not started yet prints at that start.
    [[nodiscard]] QCoro::Task<> finishForQuit();
    /// The printer that receipts go to now, looked up as each receipt looks it up. Throws IoError.
    [[nodiscard]] QCoro::Task<PrinterInfo> defaultPrinter() const;

private:
    struct Shared {
        std::shared_ptr<PrintBackend> backend;
        PrintLedger ledger;
        SerialGate gate;
        std::shared_ptr<ShopRegister> shop; ///< null without a shop database
        QElapsedTimer sinceArchived;        ///< steady, so a clock set back does not stop the passes
        QElapsedTimer sincePrinterFailed;   ///< since an automatic print last failed at the printer
        bool quitting = false;
    };

    [[nodiscard]] static QCoro::Task<bool> autoPrintIn(std::shared_ptr<Shared> shared, OrderModel order);
    static void archiveOldLines(Shared &shared, const ListedOrders &listed);
    /// Whether this station prints the order now, asking the shop register.
    static void recordTakenOver(const Shared &shared, const OrderKey &order, const QString &station);
    [[nodiscard]] static QCoro::Task<ShopRegister::Claim> claimInShop(std::shared_ptr<Shared> shared,
                                                                      OrderKey key);

    std::shared_ptr<Shared> m_shared;
};

} // namespace tarvo
