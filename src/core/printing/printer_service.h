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
#include "printing/reprint_option.h"
#include "printing/reprint_outcome.h"
#include "printing/station_printer.h"
#include "shop/shop_register.h"
#include "storage/settings_service.h"
#include "storage/url_service.h"
#include "system/serial_gate.h"

namespace tarvo {

/// The one entry point for printing receipts: new orders once each, any order again on request.
///
/// Each new order is shared out among the installation's printers (TicketRouting), and each printer
/// prints its ticket of it once: every copy sent is recorded in the print ledger under its server,
/// order id and printer. A printer that fails holds its own tickets back until it works again; the
/// others go on, and print nothing again. An order counts as printed once every printer with a
/// ticket for it printed it. A reprint is recorded as one and never makes an order printed. The
/// print settings are read once an order.
/// Automatic prints run one order at a time, also across overlapping `printOrders` runs, so a poll
/// that arrives while earlier receipts are still printing cannot print an order twice.
///
/// With a shop register, each printer's ticket is claimed there first, so that of the shop's
/// stations only one prints each order's customer receipt, and each order's ticket of a printer
/// several stations name alike; without one nothing else changes.
///
/// The service may be destroyed while its tasks are suspended: they keep what they use alive.
class PrinterService {
public:
    /// What printing reads besides its printers and its ledger.
    struct Context {
        std::shared_ptr<ShopRegister> shop;         ///< null without a shop database
        SettingService settings = SettingService(); ///< the print panel's settings, read once an order
        UrlService urls = UrlService();             ///< the servers' labels that tickets print
        bool reprintMark = true;                    ///< reprints open with "REPRINT" and the time

        /// As the installation `config` says, with this process's shop register and data folder.
        [[nodiscard]] static Context of(const StationConfig &config);
    };

    /// Prints on `printers` (never empty), in their order.
    PrinterService(QList<StationPrinter> printers, PrintLedger ledger, Context context);

    /// The printers of `config`, each with its backend made once (PrintBackendFactory).
    [[nodiscard]] static QList<StationPrinter> printersOf(const StationConfig &config);
    /// The printers this service prints on.
    [[nodiscard]] QList<StationPrinter> printers() const;

    /// Runs `autoPrint` for each order of a poll in turn. An order that fails does not keep the later
    /// ones from printing; once all were tried the first failure is rethrown. True otherwise. Each
    /// failure is told once (log and operator) through the failure reporter, and so is its end, which
    /// only a receipt that went out brings. At the first run, and a day after the last, the journal's
    /// lines of orders printed days ago and not `listed` move to its archive; the lines of a server
    /// not heard from yet stay.
    [[nodiscard]] QCoro::Task<bool> printOrders(QList<OrderModel> orders, ListedOrders listed);
    /// The same where `orders` are all that the servers list.
    [[nodiscard]] QCoro::Task<bool> printOrders(QList<OrderModel> orders);
    /// Prints each printer's ticket of the order unless that printer printed it, then registers it.
    /// False when nothing was printed now, or the order still waits for a printer. Throws TypeError
    /// for an order without `order_id` (an empty one counts as none), and the first failure of a
    /// printer, once every printer was tried.
    [[nodiscard]] QCoro::Task<bool> autoPrint(OrderModel order);
    /// The printers a reprint of `order` offers, customer receipt printers first (ReprintChoice).
    [[nodiscard]] QList<ReprintOption> reprintOptions(const OrderModel &order) const;
    /// Prints `order` again on each of the named `printers`, each its own kind of ticket with the
    /// items it takes, in reprintOptions' order, and leaves the register alone. The tickets open
    /// with a "REPRINT" line and the time unless the installation turns it off. A printer that fails keeps
    /// none of the others from printing; each failure is in the outcome and the log. Tells the ledger's
    /// listeners of each ticket, and of one reprint of the order when any went out.
    [[nodiscard]] QCoro::Task<ReprintOutcome> reprint(OrderModel order, QStringList printers);
    /// Prints a day's totals as a receipt with the print settings, once per copy.
    [[nodiscard]] QCoro::Task<bool> printDaySummary(DayTotals totals);

    /// The record of what this station printed, whose listeners hear of every receipt that went out.
    [[nodiscard]] const PrintLedger &ledger() const { return m_shared->ledger; }
    /// Lets no further automatic print start, and completes once the one under way (if any) went out
    /// and was recorded: a station that quits mid-receipt would print that order again at its next
    /// start. An order not started yet prints at that start.
    [[nodiscard]] QCoro::Task<> finishForQuit();
    /// The printer that receipts go to now, looked up as each receipt looks it up (that of the
    /// customer receipt printer, which day summaries print on). Throws IoError.
    [[nodiscard]] QCoro::Task<PrinterInfo> defaultPrinter() const;

private:
    /// One printer as automatic printing knows it.
    struct Printer {
        StationPrinter station;
        QString ticket;            ///< its name on its journal lines (PrintedCopy::ticket)
        bool withUnnamed = false;  ///< the journal's lines that name no printer are its own
        QString shopName;          ///< what it claims under in the shop (ShopRegister::claim)
        QElapsedTimer sinceFailed; ///< since an automatic print last failed at this printer
    };
    struct Shared {
        QList<Printer> printers;
        PrintLedger ledger;
        SerialGate gate;
        Context context;
        QElapsedTimer sinceArchived; ///< steady, so a clock set back does not stop the passes
        bool quitting = false;
    };
    /// How one printer's ticket of an order stands after an automatic print.
    enum class TicketState {
        NoTicket,  ///< it takes no item of the order
        Before,    ///< it printed it before
        Printed,   ///< it printed it now
        Elsewhere, ///< another station of the shop printed it
        Waiting,   ///< not printed yet: no copies are wanted, or another station is printing it
    };
    struct TicketOutcome {
        TicketState state = TicketState::Waiting;
        std::optional<QString> uncertainty; ///< why a ticket printed now is not confirmed
    };

    [[nodiscard]] static QCoro::Task<bool> autoPrintIn(std::shared_ptr<Shared> shared, OrderModel order,
                                                       bool tell);
    [[nodiscard]] static QCoro::Task<TicketOutcome>
    printTicketOf(std::shared_ptr<Shared> shared, qsizetype printer, OrderModel order, PrinterSetting panel);
    /// Whether `printer` has yet to print a ticket of `order`.
    [[nodiscard]] static bool wantsTicket(const Shared &shared, qsizetype printer, const OrderModel &order);
    /// The printer that reprints and day summaries go to.
    [[nodiscard]] static const StationPrinter &receiptPrinter(const Shared &shared);
    [[nodiscard]] static qsizetype receiptPrinterIndex(const Shared &shared);
    /// Prints `printer`'s ticket of `order` again, with `mark`; the copies that went out, none when
    /// the printer takes nothing of the order. Throws the printer's failure.
    [[nodiscard]] static QCoro::Task<std::optional<int>> reprintOn(std::shared_ptr<Shared> shared,
                                                                   qsizetype printer, OrderModel order,
                                                                   PrinterSetting panel, QString mark,
                                                                   qint64 batch);
    static void archiveOldLines(Shared &shared, const ListedOrders &listed);
    static void recordTakenOver(const Shared &shared, const OrderKey &order, const QString &station);
    /// Whether this station prints `printer`'s ticket of the order now, asking the shop register.
    [[nodiscard]] static QCoro::Task<ShopRegister::Claim> claimInShop(std::shared_ptr<Shared> shared,
                                                                      qsizetype printer, OrderKey key);
    [[nodiscard]] static QCoro::Task<> renewClaim(std::shared_ptr<ShopRegister> shop, OrderKey key,
                                                  int copiesOut, QString printer);

    std::shared_ptr<Shared> m_shared;
};

} // namespace tarvo
