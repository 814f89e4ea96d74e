#pragma once

#include <memory>

#include <QSet>
#include <QString>

#include <QCoroTask>

#include "data/api_client.h"
#include "intake/source_poll.h"
#include "models/order_model.h"
#include "models/result.h"

namespace tarvo {

/// Fetches one order server's orders and sends status changes back to an order's own server.
///
/// An element of a server's reply that cannot be read as an order is left out, and the server's
/// other orders are kept; it is logged once per server, order and reason, not at every poll. Copies
/// of a service share what they have logged.
class OrderService {
public:
    explicit OrderService(ApiClient client = {});

    /// Asks `source` for its orders with its token; never throws.
    [[nodiscard]] QCoro::Task<SourcePoll> fetchOrders(RemoteSource source) const;
    /// Sends "accepted" to the order's own server; success or "Update failed".
    [[nodiscard]] QCoro::Task<Result> acceptOrder(OrderModel order) const;
    /// Sends "completed" to the order's own server; success or "Update failed".
    [[nodiscard]] QCoro::Task<Result> completeOrder(OrderModel order) const;

    /// The update request body: "id", "status", "orderFor". Throws TypeError when the order lacks
    /// its order_id (an empty one counts as none) or order_for_time.
    [[nodiscard]] static Json updateBody(const OrderModel &order, const QString &status);

    /// The orders of a server's reply, each tagged with the server's `baseUrl`. An element that is
    /// no order is left out and told once per text in `reported`.
    [[nodiscard]] static QList<OrderModel> readOrders(const Json &reply, const QString &baseUrl,
                                                      QSet<QString> &reported);

private:
    [[nodiscard]] QCoro::Task<Result> updateOrder(OrderModel order, QString status) const;
    static void reportOnce(QSet<QString> &reported, const QString &entry);

    ApiClient m_client;
    std::shared_ptr<QSet<QString>> m_reported; ///< skipped elements already logged
};

} // namespace tarvo
