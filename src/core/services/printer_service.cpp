#include "services/printer_service.h"

#include <exception>

#include <QScopeGuard>

#include "config/station_config.h"
#include "errors.h"
#include "printing/print_backend_factory.h"
#include "receipt/pdf_generator.h"
#include "services/log_service.h"
#include "services/print_failure.h"

namespace tarvo {

PrinterService::PrinterService()
    : PrinterService(PrintBackendFactory::create(StationConfig::current())) {}

PrinterService::PrinterService(std::shared_ptr<PrintBackend> backend, LocalDataService files)
    : m_shared(std::make_shared<Shared>(std::move(backend), std::move(files))) {}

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
    co_await generatePDF(std::move(order), shared->backend);
    co_return true;
}

QCoro::Task<bool> PrinterService::autoPrintIn(std::shared_ptr<Shared> shared, OrderModel order) {
    const QString orderId = order.required(&OrderModel::order_id, "order_id");
    // The register is read only once the earlier automatic prints have finished and registered
    // their orders: that is what keeps overlapping runs from printing an order twice.
    co_await shared->gate.enter();
    const auto leave = qScopeGuard([&shared] { shared->gate.leave(); });
    if (LocalDataService::isRegistered(shared->files.getPrintedIds(), orderId))
        co_return false;
    co_await generatePDF(std::move(order), shared->backend);
    registerPrinted(*shared, orderId);
    co_return true;
}

void PrinterService::registerPrinted(const Shared &shared, const QString &orderId) {
    try {
        shared.files.addToPrintedId(orderId);
    } catch (const TarvoError &error) {
        // The receipt is out; the order will print again when it is offered again.
        LogService::save(
            QStringLiteral("Order %1 printed but not registered: %2").arg(orderId, error.text()));
    }
}

} // namespace tarvo
