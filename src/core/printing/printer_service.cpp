#include "printing/printer_service.h"

#include <exception>

#include <QScopeGuard>

#include "config/station_config.h"
#include "errors.h"
#include "intake/url_service.h"
#include "models/server_label.h"
#include "printing/journaling_print_backend.h"
#include "printing/print_backend_factory.h"
#include "printing/print_failure.h"
#include "receipt/pdf_generator.h"
#include "reporting/log_service.h"

namespace tarvo {
namespace {

// The order's server as the screens name it among the registered servers. A register that cannot be
// read (its reader tells of that at every poll) only costs the label its port, never the receipt.
QString serverLabelOf(const OrderModel &order) {
    if (!order.url || order.url->isEmpty())
        return {};
    QStringList registered;
    try {
        for (const RemoteSource &source : UrlService().sources())
            registered << source.baseUrl;
    } catch (const TarvoError &) {
        registered.clear();
    }
    return ServerLabel::of(*order.url, registered);
}

} // namespace

PrinterService::PrinterService()
    : PrinterService(PrintBackendFactory::create(StationConfig::current())) {}

PrinterService::PrinterService(std::shared_ptr<PrintBackend> backend, PrintedOrders printed)
    : m_shared(std::make_shared<Shared>(std::move(backend), std::move(printed))) {}

QCoro::Task<bool> PrinterService::printOrders(QList<OrderModel> orders) {
    const std::shared_ptr<Shared> shared = m_shared;
    // One order that cannot print (a missing total, a bad time) must not keep every later new order
    // from printing, poll after poll.
    std::exception_ptr firstFailure;
    for (const OrderModel &order : orders) {
        try {
            co_await autoPrintIn(shared, order);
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
    auto journaling = std::make_shared<JournalingPrintBackend>(shared->backend, shared->printed.journal(),
                                                               OrderKey::of(order), false);
    const QString label = serverLabelOf(order);
    co_await generatePDF(std::move(order), journaling, label);
    co_return true;
}

QCoro::Task<bool> PrinterService::autoPrintIn(std::shared_ptr<Shared> shared, OrderModel order) {
    const OrderKey key = OrderKey::of(order);
    if (!key.orderId)
        throw TypeError(QStringLiteral("an order from %1 has no order_id").arg(key.baseUrl));
    // The files are read only once the earlier automatic prints have finished and recorded their
    // orders: that is what keeps overlapping runs from printing an order twice.
    co_await shared->gate.enter();
    const auto leave = qScopeGuard([&shared] { shared->gate.leave(); });
    if (shared->printed.contains(key))
        co_return false;
    auto journaling =
        std::make_shared<JournalingPrintBackend>(shared->backend, shared->printed.journal(), key, true);
    const QString label = serverLabelOf(order);
    co_await generatePDF(std::move(order), journaling, label);
    if (journaling->journalFailed()) {
        // Registered without a journal line, the id would count as printed for every server.
        LogService::save(QStringLiteral("Order %1 from %2 printed but not registered: the print journal "
                                        "could not be written")
                             .arg(*key.orderId, key.baseUrl));
        co_return true;
    }
    registerPrinted(*shared, key);
    co_return true;
}

void PrinterService::registerPrinted(const Shared &shared, const OrderKey &order) {
    try {
        shared.printed.files().addToPrintedId(*order.orderId);
    } catch (const TarvoError &error) {
        // The receipt is out and journaled, which is what the check relies on; the register entry
        // keeps the file that older versions read complete.
        LogService::save(QStringLiteral("Order %1 from %2 printed but not registered: %3")
                             .arg(*order.orderId, order.baseUrl, error.text()));
    }
}

} // namespace tarvo
