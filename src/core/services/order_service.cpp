/*
 * Collects orders from the configured sources one after another and sends status changes to the
 * URL each order carries. Both status calls go through updateOrder(), which differs only in the
 * status text. The coroutines work on local copies, so they do not touch the service after a
 * suspension.
 */
#include "services/order_service.h"

#include "errors.h"

namespace tarvo {

OrderService::OrderService(ApiClient client, UrlService urls)
    : m_client(client)
    , m_urls(std::move(urls)) {}

QCoro::Task<Result> OrderService::getOrders() const {
    const ApiClient client = m_client; // the service may be gone while a fetch runs
    const QList<RemoteSource> sources = m_urls.sources();
    if (sources.isEmpty())
        co_return Result::failure(QStringLiteral("No URL found to fetch orders"));
    QList<OrderModel> orders;
    for (const RemoteSource &source : sources) {
        Result fetched = co_await client.post(source);
        // The first failed source ends the poll: orders gathered so far are dropped and later
        // sources are not asked.
        if (!fetched.success)
            co_return fetched;
        appendOrders(orders, *fetched.dataAs<Json>(), source.baseUrl);
    }
    co_return Result::ok(std::move(orders));
}

void OrderService::appendOrders(QList<OrderModel> &orders, const Json &reply, const QString &baseUrl) {
    // Looping over a JSON object would visit its member values, and over null nothing at all, so a
    // wrong reply could pass for orders or for an empty list.
    if (!reply.is_array())
        throw TypeError(QStringLiteral("order reply from %1 is not a JSON array").arg(baseUrl));
    for (const Json &element : reply)
        orders.append(OrderModel::fromJson(element, baseUrl));
}

Json OrderService::updateBody(const OrderModel &order, const QString &status) {
    Json body = Json::object();
    body["id"] = order.required(&OrderModel::order_id, "order_id").toStdString();
    body["status"] = status.toStdString();
    body["orderFor"] = order.required(&OrderModel::order_for_time, "order_for_time").toStdString();
    return body;
}

QCoro::Task<Result> OrderService::acceptOrder(OrderModel order) const {
    return updateOrder(std::move(order), QStringLiteral("accepted"));
}

QCoro::Task<Result> OrderService::completeOrder(OrderModel order) const {
    return updateOrder(std::move(order), QStringLiteral("completed"));
}

// The parameters are taken by value because they must live in the coroutine while it is suspended;
// references could outlive the caller's objects.
QCoro::Task<Result> OrderService::updateOrder(OrderModel order, QString status) const {
    const ApiClient client = m_client;
    // Built before anything is sent: an order that cannot be updated sends nothing.
    const Json body = updateBody(order, status);
    const QString baseUrl = order.required(&OrderModel::url, "url");
    co_return co_await client.update(baseUrl, body);
}

} // namespace tarvo
