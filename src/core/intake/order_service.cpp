/*
 * Asks a server for its orders and sends status changes back, turning each reply into a result the
 * caller can act on. A fetch ends as listed, refused or failed, and unreadable elements are
 * dropped one by one on the way. An update builds its whole body from the order first and then
 * posts it to the URL the order carries.
 */
#include "intake/order_service.h"

#include <optional>

#include <QDebug>

#include "errors.h"
#include "models/order_key.h"
#include "models/server_url.h"
#include "reporting/log_service.h"

namespace tarvo {
namespace {

const QString fetchFailed = QStringLiteral("Data fetching failed");
// Compared with the result's message to tell a refusal from other failures; if the two texts drift
// apart, a refused token would count as a plain failure.
const QString authenticationFailed = QStringLiteral("Authentication Failed");

// The element's id when it can be read, for the log; the element's content is never logged.
QString readableId(const Json &element) {
    if (!element.is_object())
        return {};
    // An order_id that is not a string, such as the number 42, yields an empty text, and the log
    // line then names no id.
    const auto id = element.find("order_id");
    return id != element.end() && id->is_string() ? jsonString(*id) : QString();
}

} // namespace

OrderService::OrderService(ApiClient client)
    : m_client(client)
    , m_reported(std::make_shared<QSet<QString>>()) {}

QCoro::Task<SourcePoll> OrderService::fetchOrders(RemoteSource source) const {
    const ApiClient client = m_client; // the service may be gone when the reply comes
    const std::shared_ptr<QSet<QString>> reported = m_reported;
    const Result result = co_await client.post(source);
    // Starts as Failed with the client's message, so the branches below change only what differs.
    SourcePoll poll{source, SourcePoll::Outcome::Failed, {}, result.messageText()};
    if (!result.success) {
        if (result.message == authenticationFailed)
            poll.outcome = SourcePoll::Outcome::Refused;
        co_return poll;
    }
    const Json *reply = result.dataAs<Json>();
    if (!reply || !reply->is_array()) {
        reportOnce(*reported, QStringLiteral("Orders from %1 left out: the reply is not a JSON array")
                                  .arg(ServerUrl::shown(source.baseUrl)));
        // The request itself succeeded, so its own message would not explain this failure.
        poll.reason = fetchFailed;
        co_return poll;
    }
    poll.outcome = SourcePoll::Outcome::Listed;
    poll.reason.clear();
    poll.orders = readOrders(*reply, source.baseUrl, *reported);
    co_return poll;
}

QList<OrderModel> OrderService::readOrders(const Json &reply, const QString &baseUrl,
                                           QSet<QString> &reported) {
    QList<OrderModel> orders;
    orders.reserve(static_cast<qsizetype>(reply.size()));
    for (const Json &element : reply) {
        // Caught per element: of five elements with a broken third, four orders are returned in
        // their original sequence. Exceptions other than TarvoError still end the whole reading.
        try {
            orders.append(OrderModel::fromJson(element, baseUrl));
        } catch (const TarvoError &error) {
            const QString id = readableId(element);
            reportOnce(reported, QStringLiteral("An order from %1%2 was left out: %3")
                                     .arg(ServerUrl::shown(baseUrl),
                                          id.isEmpty() ? QString() : QStringLiteral(" (order_id %1)").arg(id),
                                          error.text()));
        }
    }
    return orders;
}

void OrderService::reportOnce(QSet<QString> &reported, const QString &entry) {
    // The full text is the key, so the same order left out for a different reason is logged again.
    if (reported.contains(entry))
        return;
    reported.insert(entry);
    LogService::save(entry);
    qWarning().noquote() << entry;
}

Json OrderService::updateBody(const OrderModel &order, const QString &status) {
    const std::optional<QString> id = OrderKey::idOf(order);
    // Thrown inside updateOrder(), this reaches whoever awaits the returned task, not the line
    // that called acceptOrder() or completeOrder().
    if (!id)
        throw TypeError(QStringLiteral("order without \"order_id\""));
    Json body = Json::object();
    body["id"] = id->toStdString();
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

// The order and status are taken by value because the coroutine keeps its own copies across the
// wait; references could outlive the caller's objects.
QCoro::Task<Result> OrderService::updateOrder(OrderModel order, QString status) const {
    const ApiClient client = m_client;
    // Built before anything is sent: an order that cannot be updated sends nothing.
    const Json body = updateBody(order, status);
    const QString baseUrl = order.required(&OrderModel::url, "url");
    co_return co_await client.update(baseUrl, body);
}

} // namespace tarvo
