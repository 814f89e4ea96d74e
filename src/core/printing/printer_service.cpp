#include "printing/printer_service.h"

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

} // namespace

PrinterService::PrinterService()
    : PrinterService(PrintBackendFactory::create(StationConfig::current())) {}

PrinterService::PrinterService(std::shared_ptr<PrintBackend> backend, PrintLedger ledger,
                               std::shared_ptr<ShopRegister> shop)
    : m_shared(std::make_shared<Shared>(std::move(backend), std::move(ledger))) {
    m_shared->shop = std::move(shop);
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
            if (co_await autoPrintIn(shared, order))
                PrintFailure::printed(order);
        } catch (...) {
            PrintFailure::failed(order, std::current_exception());
            if (!firstFailure)
                firstFailure = std::current_exception();
        }
    }
    if (firstFailure)
        std::rethrow_exception(firstFailure);
    co_return true;
}

QCoro::Task<bool> PrinterService::autoPrint(OrderModel order) {
    return autoPrintIn(m_shared, std::move(order));
}

QCoro::Task<bool> PrinterService::printOrder(OrderModel order) {
    const std::shared_ptr<Shared> shared = m_shared;
    const PrinterSetting setting = SettingService().getForPrinting().printerSetting;
    auto journaling = std::make_shared<JournalingPrintBackend>(shared->backend, shared->ledger.journal(),
                                                               OrderKey::of(order), false, copiesOf(setting));
    const QString label = UrlService().serverLabel(order.url.value_or(QString()));
    const QString mark = StationConfig::current().reprintMark
                             ? ReceiptLayout::reprintLine(QDateTime::currentDateTime())
                             : QString();
    const OrderModel printed = order;
    co_await generatePDF(std::move(order), journaling, setting, label, mark);
    if (copiesOf(setting) > 0) {
        PrintFailure::printed(printed);
        PrintFailure::confirmed(printed, journaling->uncertainty());
        shared->ledger.receiptOut(printed, false);
    }
    co_return true;
}

QCoro::Task<bool> PrinterService::printDaySummary(DayTotals totals) {
    const std::shared_ptr<Shared> shared = m_shared;
    const PrinterSetting setting = SettingService().getForPrinting().printerSetting;
    const std::optional<PageFormat> painted = shared->backend->paintedPageFormat(setting);
    DaySummaryLayout layout = painted ? DaySummaryLayout(setting, *painted) : DaySummaryLayout(setting);
    ReceiptDocument document = layout.layOut(totals, QDateTime::currentDateTime());
    co_await printDocument(std::move(document), shared->backend, setting.copies,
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
    return DefaultPrinter::of(m_shared->backend);
}

QCoro::Task<bool> PrinterService::autoPrintIn(std::shared_ptr<Shared> shared, OrderModel order) {
    const OrderKey key = OrderKey::of(order);
    if (!key.orderId)
        throw TypeError(QStringLiteral("an order from %1 has no order_id").arg(key.baseUrl));
    // The ledger is asked only once the earlier automatic prints have finished and recorded their
    // orders: that is what keeps overlapping runs from printing an order twice.
    co_await shared->gate.enter();
    const auto leave = qScopeGuard([&shared] { shared->gate.leave(); });
    if (shared->quitting)
        co_return false;
    if (shared->ledger.isPrinted(key)) {
        PrintFailure::printedAnyway(order);
        co_return false;
    }
    // One reading of the settings lays the receipt out and counts its copies, so a save in between
    // cannot leave the journal expecting a copy that never comes.
    const PrinterSetting setting = SettingService().getForPrinting().printerSetting;
    const int copies = copiesOf(setting);
    if (copies == 0)
        co_return false; // no receipt is wanted; the order prints once copies are set
    std::optional<ShopRegister::Outcome> shop;
    auto journaling = std::make_shared<JournalingPrintBackend>(shared->backend, shared->ledger.journal(), key,
                                                               true, copies);
    // A run that failed part way resumes at the first copy that did not go out whole; the last copy
    // is always sent, so that the journal comes to show the order printed.
    const int copiesOutHere = shared->ledger.journal().lookUp(key).copiesSent;
    journaling->skipCopies(std::min(copiesOutHere, copies - 1));
    if (shared->shop) {
        const ShopRegister::Claim claim = co_await claimInShop(shared, key);
        if (claim.outcome == ShopRegister::Outcome::Lost) {
            if (shared->shop->printedElsewhere(key))
                PrintFailure::printedAnyway(order);
            co_return false;
        }
        shop = claim.outcome;
        journaling->setTakenOverFrom(claim.takenFrom);
        // Copies that went out at a station whose printer failed after them are not printed again.
        journaling->skipCopies(std::min(std::max(copiesOutHere, claim.copiesOut), copies - 1));
        if (shop == ShopRegister::Outcome::Won)
            journaling->setBeforeNextCopy(
                [register_ = shared->shop, key](int copiesOut) { return register_->renew(key, copiesOut); });
    }
    const QString label = UrlService().serverLabel(order.url.value_or(QString()));
    const OrderModel printed = order;
    std::exception_ptr failure;
    try {
        co_await generatePDF(std::move(order), journaling, setting, label);
    } catch (...) {
        failure = std::current_exception();
        if (!PrintFailure::isOrderFault(failure))
            shared->sincePrinterFailed.start();
    }
    if (shop == ShopRegister::Outcome::Won) {
        if (failure)
            co_await shared->shop->giveBack(key, shared->ledger.journal().lookUp(key).copiesSent);
        else if (const std::optional<QString> taker = co_await shared->shop->markSent(key, copies))
            recordTakenOver(*shared, key, *taker);
    } else if (shop == ShopRegister::Outcome::Unreachable && !failure) {
        shared->shop->printedAlone(key, copies);
    }
    if (failure)
        std::rethrow_exception(failure);
    PrintFailure::confirmed(printed, journaling->uncertainty());
    shared->ledger.receiptOut(printed, true);
    co_return true;
}

QCoro::Task<ShopRegister::Claim> PrinterService::claimInShop(std::shared_ptr<Shared> shared, OrderKey key) {
    ShopRegister &shop = *shared->shop;
    if (shop.printedElsewhere(key))
        co_return ShopRegister::Claim{ShopRegister::Outcome::Lost, {}};
    // A station whose printer failed leaves the orders to the others while any is live, for a lease;
    // then it tries the next one again, so that a printer that came back prints even when every
    // station's printer had failed. A printer still broken gives that order back at once. Alone, the
    // station keeps trying, since its own receipt is the only one the order can get.
    const QElapsedTimer &sinceFailed = shared->sincePrinterFailed;
    if (FailureReporter::instance().isFailing(PrintFailure::printerKey()) && sinceFailed.isValid() &&
        sinceFailed.elapsed() < shop.lease().count() && shop.hasLivePeer())
        co_return ShopRegister::Claim{ShopRegister::Outcome::Lost, {}};
    const ShopRegister::Claim claim = co_await shop.claim(key);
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
