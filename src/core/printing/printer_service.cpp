#include "printing/printer_service.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include <QDateTime>
#include <QScopeGuard>

#include "config/station_config.h"
#include "errors.h"
#include "models/server_label.h"
#include "models/server_url.h"
#include "printing/default_printer.h"
#include "printing/journaling_print_backend.h"
#include "printing/pdf_generator.h"
#include "printing/print_backend_factory.h"
#include "printing/print_failure.h"
#include "printing/reprint_choice.h"
#include "printing/ticket_printing.h"
#include "printing/ticket_routing.h"
#include "receipt/day_summary_layout.h"
#include "receipt/receipt_layout.h"
#include "reporting/failure_reporter.h"
#include "reporting/log_service.h"
#include "storage/settings_service.h"
#include "storage/url_service.h"

namespace tarvo {
namespace {

// The receipt prints copies while the count is not reached, so 1.5 copies print twice.
int copiesOf(const PrinterSetting &setting) {
    return setting.copies > 0 ? static_cast<int>(std::ceil(setting.copies)) : 0;
}

// The tickets of one reprint share a number no other reprint of this file has, also after a restart.
qint64 nextReprintBatch() {
    static qint64 last = 0;
    last = std::max(last + 1, QDateTime::currentMSecsSinceEpoch());
    return last;
}

QString reprintMarkNow(bool marked) {
    return marked ? ReceiptLayout::reprintLine(QDateTime::currentDateTime()) : QString();
}

} // namespace

PrinterService::Context PrinterService::Context::of(const StationConfig &config) {
    return Context{ShopRegister::shared(), SettingService(), UrlService(), config.reprintMark};
}

PrinterService::PrinterService(QList<StationPrinter> printers, PrintLedger ledger, Context context)
    : m_shared(std::make_shared<Shared>()) {
    m_shared->ledger = std::move(ledger);
    m_shared->context = std::move(context);
    // The first customer receipt printer takes over what the one printer of an installation that
    // named none printed, and is the shop's customer receipt: of the shop's stations one prints
    // each order's receipt, as before the printers had names.
    bool receiptTaken = false;
    for (StationPrinter &printer : printers) {
        Printer own;
        const PrinterDefinition &definition = printer.definition;
        const bool firstReceipt = definition.kind == PrinterDefinition::Kind::Receipt && !receiptTaken;
        receiptTaken = receiptTaken || firstReceipt;
        if (!definition.fromPrintingSection) {
            own.ticket = definition.name;
            own.withUnnamed = firstReceipt;
            own.shopName = firstReceipt ? QString() : definition.name;
        }
        own.station = std::move(printer);
        m_shared->printers.append(std::move(own));
    }
}

QList<StationPrinter> PrinterService::printersOf(const StationConfig &config) {
    QList<StationPrinter> printers;
    for (const PrinterDefinition &definition : config.printers())
        printers.append({definition, PrintBackendFactory::create(definition, config)});
    return printers;
}

QList<StationPrinter> PrinterService::printers() const {
    QList<StationPrinter> printers;
    for (const Printer &printer : std::as_const(m_shared->printers))
        printers.append(printer.station);
    return printers;
}

const StationPrinter &PrinterService::receiptPrinter(const Shared &shared) {
    return shared.printers.at(receiptPrinterIndex(shared)).station;
}

qsizetype PrinterService::receiptPrinterIndex(const Shared &shared) {
    for (qsizetype index = 0; index < shared.printers.size(); ++index) {
        if (shared.printers.at(index).station.definition.kind == PrinterDefinition::Kind::Receipt)
            return index;
    }
    return 0;
}

QCoro::Task<bool> PrinterService::printOrders(QList<OrderModel> orders) {
    ListedOrders listed = ListedOrders::of(orders);
    return printOrders(std::move(orders), std::move(listed));
}

QCoro::Task<bool> PrinterService::printOrders(QList<OrderModel> orders, ListedOrders listed) {
    const std::shared_ptr<Shared> shared = m_shared;
    archiveOldLines(*shared, listed);
    // One order that cannot print (a missing total, a bad time) must not keep every later new order
    // from printing, poll after poll.
    std::exception_ptr firstFailure;
    for (const OrderModel &order : orders) {
        try {
            co_await autoPrintIn(shared, order, true);
        } catch (...) {
            if (!firstFailure)
                firstFailure = std::current_exception();
        }
    }
    if (firstFailure)
        std::rethrow_exception(firstFailure);
    co_return true;
}

QCoro::Task<bool> PrinterService::autoPrint(OrderModel order) {
    return autoPrintIn(m_shared, std::move(order), false);
}

QList<ReprintOption> PrinterService::reprintOptions(const OrderModel &order) const {
    QList<PrinterDefinition> definitions;
    for (const Printer &printer : std::as_const(m_shared->printers))
        definitions.append(printer.station.definition);
    return ReprintChoice::of(order, definitions);
}

QCoro::Task<ReprintOutcome> PrinterService::reprint(OrderModel order, QStringList printers) {
    const std::shared_ptr<Shared> shared = m_shared;
    const QList<ReprintOption> options = reprintOptions(order);
    const PrinterSetting panel = shared->context.settings.getForPrinting().printerSetting;
    // One mark and one batch for every ticket of this reprint.
    const QString mark = reprintMarkNow(shared->context.reprintMark);
    const qint64 batch = nextReprintBatch();
    ReprintOutcome outcome;
    for (const QString &name : std::as_const(printers)) {
        if (std::none_of(options.cbegin(), options.cend(),
                         [&name](const ReprintOption &option) { return option.printer == name; }))
            outcome.unknown.append(name);
    }
    for (const ReprintOption &option : options) {
        if (!printers.contains(option.printer))
            continue;
        qsizetype index = 0;
        while (shared->printers.at(index).station.definition.name != option.printer)
            ++index;
        try {
            const std::optional<int> copies = co_await reprintOn(shared, index, order, panel, mark, batch);
            if (copies && *copies > 0)
                outcome.printed.append(option.printer);
        } catch (...) {
            const QString reason = PrintFailure::reasonOf(std::current_exception());
            LogService::save(QStringLiteral("Printing order %1 of %2 again on %3 failed: %4")
                                 .arg(order.order_id.value_or(QString()),
                                      ServerUrl::shown(order.url.value_or(QString())), option.printer,
                                      reason));
            outcome.failed.append({option.printer, reason});
        }
    }
    if (outcome.anyPrinted())
        shared->ledger.receiptOut(order, false);
    co_return outcome;
}

QCoro::Task<std::optional<int>> PrinterService::reprintOn(std::shared_ptr<Shared> shared, qsizetype index,
                                                          OrderModel order, PrinterSetting panel,
                                                          QString mark, qint64 batch) {
    const StationPrinter printer = shared->printers.at(index).station;
    QList<PrinterDefinition> definitions;
    for (const Printer &each : std::as_const(shared->printers))
        definitions.append(each.station.definition);
    std::optional<PrinterTicket> ticket = TicketRouting::ticketFor(order, printer.definition, definitions);
    if (!ticket)
        co_return std::nullopt;
    const int copies = copiesOf(printer.definition.settingFrom(panel));
    auto journaling = std::make_shared<JournalingPrintBackend>(printer.backend, shared->ledger.journal(),
                                                               OrderKey::of(order), false, copies);
    if (!printer.definition.fromPrintingSection)
        journaling->setTicket(printer.definition.name);
    const QString label = shared->context.urls.serverLabel(order.url.value_or(QString()));
    const OrderModel printed = order;
    co_await printTicket(std::move(order), std::move(*ticket), journaling, panel, label, mark);
    if (copies > 0) {
        if (printer.definition.kind == PrinterDefinition::Kind::Receipt)
            PrintFailure::printed(printed);
        PrintFailure::printerWorked(printer.definition);
        PrintFailure::confirmed(printed, journaling->uncertainty());
        shared->ledger.ticketOut(printed, {printer.definition.name, copies, false, batch});
    }
    co_return copies;
}

QCoro::Task<bool> PrinterService::printDaySummary(DayTotals totals) {
    const std::shared_ptr<Shared> shared = m_shared;
    const StationPrinter printer = receiptPrinter(*shared);
    const PrinterSetting setting =
        printer.definition.settingFrom(shared->context.settings.getForPrinting().printerSetting);
    const std::optional<PageFormat> painted = printer.backend->paintedPageFormat(setting);
    DaySummaryLayout layout = painted ? DaySummaryLayout(setting, *painted) : DaySummaryLayout(setting);
    ReceiptDocument document = layout.layOut(totals, QDateTime::currentDateTime());
    co_await printDocument(std::move(document), printer.backend, setting.copies,
                           QStringLiteral("Day summary printed to "));
    co_return copiesOf(setting) > 0;
}

QCoro::Task<> PrinterService::finishForQuit() {
    const std::shared_ptr<Shared> shared = m_shared;
    shared->quitting = true;
    // The gate lets callers in in turn: ours comes once every print queued before has ended.
    co_await shared->gate.enter();
    shared->gate.leave();
}

QCoro::Task<PrinterInfo> PrinterService::defaultPrinter() const {
    return DefaultPrinter::of(receiptPrinter(*m_shared).backend);
}

QCoro::Task<bool> PrinterService::autoPrintIn(std::shared_ptr<Shared> shared, OrderModel order, bool tell) {
    const OrderKey key = OrderKey::of(order);
    if (!key.orderId) {
        const TypeError noId(QStringLiteral("an order from %1 has no order_id").arg(key.baseUrl));
        if (tell)
            PrintFailure::failed(order, std::make_exception_ptr(noId));
        throw noId;
    }
    // The ledger is asked only once the earlier automatic prints have finished and recorded their
    // orders: that is what keeps overlapping runs from printing an order twice.
    co_await shared->gate.enter();
    const auto leave = qScopeGuard([&shared] { shared->gate.leave(); });
    if (shared->quitting)
        co_return false;
    bool allBefore = true;
    for (qsizetype printer = 0; printer < shared->printers.size() && allBefore; ++printer)
        allBefore = !wantsTicket(*shared, printer, order);
    if (allBefore) {
        if (tell)
            PrintFailure::printedAnyway(order);
        co_return false;
    }
    // One reading of the settings lays every ticket out and counts its copies, so a save in between
    // cannot leave the journal expecting a copy that never comes.
    const PrinterSetting panel = shared->context.settings.getForPrinting().printerSetting;
    std::exception_ptr firstFailure;
    std::optional<QString> uncertainty;
    bool printedHere = false;
    bool allDone = true;
    QList<qsizetype> worked;
    for (qsizetype printer = 0; printer < shared->printers.size(); ++printer) {
        TicketOutcome outcome;
        try {
            outcome = co_await printTicketOf(shared, printer, order, panel);
        } catch (...) {
            // This printer holds its tickets back; the others print theirs.
            if (tell)
                PrintFailure::failed(order, std::current_exception(),
                                     shared->printers.at(printer).station.definition);
            if (!firstFailure)
                firstFailure = std::current_exception();
            allDone = false;
            continue;
        }
        if (outcome.state == TicketState::Printed) {
            printedHere = true;
            worked.append(printer);
            const PrinterDefinition &definition = shared->printers.at(printer).station.definition;
            shared->ledger.ticketOut(order, {definition.name, copiesOf(definition.settingFrom(panel))});
            if (!uncertainty)
                uncertainty = outcome.uncertainty;
        }
        allDone = allDone && outcome.state != TicketState::Waiting;
    }
    const bool printed = printedHere && allDone;
    if (printed) {
        PrintFailure::confirmed(order, uncertainty);
        shared->ledger.receiptOut(order, true);
    }
    if (tell) {
        for (const qsizetype printer : std::as_const(worked))
            PrintFailure::printerWorked(shared->printers.at(printer).station.definition);
        if (allDone)
            PrintFailure::printedAnyway(order);
    }
    if (firstFailure)
        std::rethrow_exception(firstFailure);
    co_return printed;
}

// From memory and the order alone: a poll of orders printed before reads no file.
bool PrinterService::wantsTicket(const Shared &shared, qsizetype index, const OrderModel &order) {
    const Printer &printer = shared.printers.at(index);
    if (shared.ledger.isPrinted(OrderKey::of(order), printer.ticket, printer.withUnnamed))
        return false;
    if (printer.station.definition.kind != PrinterDefinition::Kind::Kitchen)
        return true;
    try {
        return !TicketRouting::itemsFor(order, printer.station.definition).isEmpty();
    } catch (const std::exception &) {
        return true; // told when its ticket is made
    }
}

QCoro::Task<PrinterService::TicketOutcome> PrinterService::printTicketOf(std::shared_ptr<Shared> shared,
                                                                         qsizetype index, OrderModel order,
                                                                         PrinterSetting panel) {
    const OrderKey key = OrderKey::of(order);
    Printer &printer = shared->printers[index];
    const PrinterDefinition definition = printer.station.definition;
    if (shared->ledger.isPrinted(key, printer.ticket, printer.withUnnamed))
        co_return TicketOutcome{TicketState::Before, {}};
    QList<PrinterDefinition> definitions;
    for (const Printer &each : std::as_const(shared->printers))
        definitions.append(each.station.definition);
    const int copies = copiesOf(definition.settingFrom(panel));
    if (copies == 0)
        co_return TicketOutcome{}; // no ticket is wanted; the order prints once copies are set
    std::optional<PrinterTicket> ticket = TicketRouting::ticketFor(order, definition, definitions);
    if (!ticket)
        co_return TicketOutcome{TicketState::NoTicket, {}};
    std::optional<ShopRegister::Outcome> shop;
    auto journaling = std::make_shared<JournalingPrintBackend>(printer.station.backend,
                                                               shared->ledger.journal(), key, true, copies);
    journaling->setTicket(printer.ticket);
    // A run that failed part way resumes at the first copy that did not go out whole; the last copy
    // is always sent, so that the journal comes to show the ticket printed.
    const int copiesOutHere =
        shared->ledger.journal().lookUp(key, printer.ticket, printer.withUnnamed).copiesSent;
    journaling->skipCopies(std::min(copiesOutHere, copies - 1));
    const QString shopName = printer.shopName;
    if (shared->context.shop) {
        const ShopRegister::Claim claim = co_await claimInShop(shared, index, key);
        if (claim.outcome == ShopRegister::Outcome::Lost)
            co_return TicketOutcome{shared->context.shop->printedElsewhere(key, shopName)
                                        ? TicketState::Elsewhere
                                        : TicketState::Waiting,
                                    {}};
        shop = claim.outcome;
        journaling->setTakenOverFrom(claim.takenFrom);
        // Copies that went out at a station whose printer failed after them are not printed again.
        journaling->skipCopies(std::min(std::max(copiesOutHere, claim.copiesOut), copies - 1));
        if (shop == ShopRegister::Outcome::Won)
            journaling->setRenewal(
                [register_ = shared->context.shop, key, shopName](int copiesOut) {
                    return renewClaim(register_, key, copiesOut, shopName);
                },
                shared->context.shop->lease() / 2);
    }
    const QString label = shared->context.urls.serverLabel(order.url.value_or(QString()));
    std::exception_ptr failure;
    try {
        co_await printTicket(std::move(order), std::move(*ticket), journaling, panel, label);
    } catch (...) {
        failure = std::current_exception();
        if (!PrintFailure::isOrderFault(failure))
            shared->printers[index].sinceFailed.start();
    }
    if (shop == ShopRegister::Outcome::Won) {
        if (failure)
            co_await shared->context.shop->giveBack(
                key, shared->ledger.journal().lookUp(key, printer.ticket, printer.withUnnamed).copiesSent,
                shopName);
        else if (const std::optional<QString> taker =
                     co_await shared->context.shop->markSent(key, copies, shopName))
            recordTakenOver(*shared, key, *taker);
    } else if (shop == ShopRegister::Outcome::Unreachable && !failure) {
        shared->context.shop->printedAlone(key, copies, shopName);
    }
    if (failure)
        std::rethrow_exception(failure);
    co_return TicketOutcome{TicketState::Printed, journaling->uncertainty()};
}

// Holds the register for as long as the renewal runs: one made while a copy prints runs on its own.
QCoro::Task<> PrinterService::renewClaim(std::shared_ptr<ShopRegister> shop, OrderKey key, int copiesOut,
                                         QString printer) {
    co_await shop->renew(std::move(key), copiesOut, std::move(printer));
}

QCoro::Task<ShopRegister::Claim> PrinterService::claimInShop(std::shared_ptr<Shared> shared, qsizetype index,
                                                             OrderKey key) {
    ShopRegister &shop = *shared->context.shop;
    const Printer &printer = shared->printers.at(index);
    if (shop.printedElsewhere(key, printer.shopName))
        co_return ShopRegister::Claim{ShopRegister::Outcome::Lost, {}};
    // A station whose printer failed leaves that printer's tickets to the others while any is live,
    // for a lease; then it tries the next one again, so that a printer that came back prints even
    // when every station's printer had failed. A printer still broken gives that ticket back at
    // once. Alone, the station keeps trying, since its own ticket is the only one the order can get.
    const QElapsedTimer &sinceFailed = printer.sinceFailed;
    if (FailureReporter::instance().isFailing(PrintFailure::printerKey(printer.station.definition)) &&
        sinceFailed.isValid() && sinceFailed.elapsed() < shop.lease().count() && shop.hasLivePeer())
        co_return ShopRegister::Claim{ShopRegister::Outcome::Lost, {}};
    const ShopRegister::Claim claim = co_await shop.claim(key, printer.shopName);
    if (!claim.takenFrom.isEmpty())
        LogService::save(
            QStringLiteral("Order %1 from %2: %3 claimed it and did not print it within the lease; "
                           "printed here instead")
                .arg(key.orderId.value_or(QString()), ServerUrl::shown(key.baseUrl), claim.takenFrom));
    co_return claim;
}

void PrinterService::recordTakenOver(const Shared &shared, const OrderKey &order, const QString &station) {
    try {
        shared.ledger.journal().recordTakenOver(order, station);
    } catch (const TarvoError &error) {
        // The log has the takeover too; the journal's own trouble is told by its next copy line.
        LogService::save(QStringLiteral("The print journal could not record that %1 took order %2 over: %3")
                             .arg(station, order.orderId.value_or(QString()), error.text()));
    }
}

void PrinterService::archiveOldLines(Shared &shared, const ListedOrders &listed) {
    constexpr qint64 dayMs = 24 * 60 * 60 * 1000;
    if (shared.sinceArchived.isValid() && shared.sinceArchived.elapsed() < dayMs)
        return;
    shared.sinceArchived.start();
    const PrintJournal &journal = shared.ledger.journal();
    const QString failureKey = QStringLiteral("journal-archive:") + journal.path();
    try {
        std::ignore = journal.archive(listed, QDateTime::currentDateTimeUtc());
        FailureReporter::instance().recover(failureKey, QStringLiteral("Archiving the print journal"));
    } catch (const TarvoError &error) {
        // The journal keeps its lines and stays right; it only grows until the next pass.
        FailureReporter::instance().fail(
            {failureKey, error.text(),
             QStringLiteral("Old lines of the print journal %1 could not be archived: %2")
                 .arg(journal.path(), error.text()),
             QString()});
    }
}

} // namespace tarvo
