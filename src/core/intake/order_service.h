#pragma once

#include <memory>

#include <QSet>
#include <QString>

#include <QCoroTask>

#include "data/api_client.h"
#include "data/result.h"
#include "intake/source_poll.h"
#include "intake/url_service.h"
#include "models/order_model.h"

namespace tarvo {

/// Fetches the orders of every registered order server and sends status changes back.
///
/// An element of a server's reply that cannot be read as an order is left out, and the server's
/// other orders are kept; it is logged once per server, order and reason, not at every poll. Copies
/// of a service share what they have logged.
class OrderService {
public:
    explicit OrderService(ApiClient client = {}, UrlService urls = UrlService());

    /// Asks every registered server at once, except those whose base URL is in `standingBy`, and
    /// gives their answers in register order; one server's failure keeps no other from being asked.
    /// An empty list when no server is registered. Throws FormatError or TypeError for a damaged
    /// register.
    [[nodiscard]] QCoro::Task<QList<SourcePoll>> pollSources(QSet<QString> standingBy = {}) const;
    /// The orders of all sources in register order, each source's in reply order; the first source
    /// that fails gives its own Result ("Authentication Failed" with the reply's data, "Data
    /// fetching failed"), and later sources are not asked. No source gives "No URL found to fetch
    /// orders". Throws like pollSources().
    [[nodiscard]] QCoro::Task<Result> getOrders() const;
    /// Sends "accepted" to the order's own server; success or "Update failed".
    [[nodiscard]] QCoro::Task<Result> acceptOrder(OrderModel order) const;
    /// Sends "completed" to the order's own server; success or "Update failed".
    [[nodiscard]] QCoro::Task<Result> completeOrder(OrderModel order) const;

    /// The update request body: "id", "status", "orderFor". Throws TypeError when the order lacks
    /// its order_id (an empty one counts as none) or order_for_time.
    [[nodiscard]] static Json updateBody(const OrderModel &order, const QString &status);

private:
    struct Fetched {
        SourcePoll poll;
        Result result; ///< success with the orders, or the failure as the fetch gave it
    };

    [[nodiscard]] static QCoro::Task<Fetched> fetch(ApiClient client, RemoteSource source,
                                                    std::shared_ptr<QSet<QString>> reported);
    [[nodiscard]] QCoro::Task<Result> updateOrder(OrderModel order, QString status) const;
    static QList<OrderModel> readOrders(const Json &reply, const QString &baseUrl, QSet<QString> &reported);
    static void reportOnce(QSet<QString> &reported, const QString &entry);

    ApiClient m_client;
    UrlService m_urls;
    std::shared_ptr<QSet<QString>> m_reported; ///< skipped elements already logged
};

} // namespace tarvo
