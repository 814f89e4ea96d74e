#pragma once

#include <QString>

#include <QCoroTask>

#include "data/api_client.h"
#include "data/result.h"
#include "models/order_model.h"
#include "services/url_service.h"

namespace tarvo {

/// Fetches the orders of every registered order server and sends status changes back.
class OrderService {
public:
    explicit OrderService(ApiClient client = {}, UrlService urls = UrlService());

    /// The orders of all sources in register order, each source's in reply order. A failed fetch
    /// fails the whole poll with its own Result; no source gives "No URL found to fetch orders".
    /// Throws TypeError for a reply that is not an array of readable orders, and FormatError or
    /// TypeError for a damaged register.
    [[nodiscard]] QCoro::Task<Result> getOrders() const;
    /// Sends "accepted" to the order's own server; success or "Update failed".
    [[nodiscard]] QCoro::Task<Result> acceptOrder(OrderModel order) const;
    /// Sends "completed" to the order's own server; success or "Update failed".
    [[nodiscard]] QCoro::Task<Result> completeOrder(OrderModel order) const;

    /// The update request body: "id", "status", "orderFor". Throws TypeError when the order lacks
    /// its order_id or order_for_time.
    [[nodiscard]] static Json updateBody(const OrderModel &order, const QString &status);

private:
    [[nodiscard]] QCoro::Task<Result> updateOrder(OrderModel order, QString status) const;
    static void appendOrders(QList<OrderModel> &orders, const Json &reply, const QString &baseUrl);

    ApiClient m_client;
    UrlService m_urls;
};

} // namespace tarvo
