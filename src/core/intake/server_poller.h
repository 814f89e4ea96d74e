#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QTimer>

#include <QCoroTask>

#include "intake/auth_service.h"
#include "intake/order_server.h"
#include "intake/order_service.h"
#include "models/order_model.h"
#include "storage/url_service.h"

namespace tarvo {

/// Follows the register of order servers and polls each of them: one OrderServer per registered
/// server, in register order.
///
/// The register is read again at each poll and whenever followRegister() is called: a removed
/// server's orders leave the list, an edited one keeps its id (and its orders while it stays the
/// same server), and entries that name one server however spelled are one server, asked and listed
/// once. Every server is asked at once and each answer is applied as it arrives, when it is newer
/// than the last applied for that server. A server that refuses its token is logged in again by
/// itself, once per refusal, and asked again at once; only when that login is refused does it stand
/// by for the operator (loginRefused()). The next poll starts one interval after the previous ended,
/// and leaves out a server whose previous ask has not ended.
class ServerPoller : public QObject {
    Q_OBJECT

public:
    ServerPoller(UrlService urls, OrderService orders, AuthService auth, std::chrono::milliseconds interval,
                 QObject *parent = nullptr);
    ~ServerPoller() override;

    /// Starts the first poll; the others follow.
    void start();
    /// One poll of every server that does not stand by; what every tick runs.
    QCoro::Task<> poll();
    /// Reads the register again and follows it at once.
    void followRegister();

    /// Runs an operator's `action` on an order of the server at `baseUrl`, then fetches that
    /// server's orders. Answers to requests started before that fetch are dropped.
    QCoro::Task<> afterAction(QString baseUrl, std::function<QCoro::Task<>()> action);
    /// Logs every server that refused its login in again; each that succeeds is asked at once.
    QCoro::Task<> logInAgain();

    /// The followed servers, in register order.
    [[nodiscard]] QList<const OrderServer *> servers() const;
    [[nodiscard]] const OrderServer *server(int id) const;
    /// Every listed order, newest placement first; orders placed at the same moment keep the
    /// servers' order. An order whose time cannot be read comes last.
    [[nodiscard]] QList<OrderModel> listedOrders() const;
    /// A poll runs, or the next one is due.
    [[nodiscard]] bool isPolling() const { return m_running > 0 || m_timer.isActive(); }

    /// Where "since" and "last good poll" times come from (tests fix it).
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

signals:
    /// A server joined or left the followed list, or now names another server.
    void serversChanged();
    /// One server's state, reason or last good poll changed.
    void serverChanged(int id);
    /// The listed orders changed: an answer was applied, or a server's orders left the list.
    void ordersChanged();
    /// A fresh answer of the server `id` listed `orders` (after ordersChanged()).
    void answerApplied(int id, const QList<tarvo::OrderModel> &orders);
    /// Orders of a server that left the register, or now names another server, left the list.
    void ordersWithdrawn();
    /// The server `id` refused the login that followed a refused token: the operator must log in.
    void loginRefused(int id);
    /// A poll ended: every server answered or reached its deadline.
    void pollFinished();

private:
    OrderServer *find(int id) const;
    OrderServer *findAt(const QString &baseUrl) const;
    /// Asks one server and applies its answer; a refused token leads to one login and, when
    /// `mayLogIn`, to a second request with the new token. The server counts as being asked until
    /// all of that has ended.
    QCoro::Task<> ask(int id, bool mayLogIn);
    QCoro::Task<> askAndApply(int id, bool mayLogIn);
    /// Logs the server in again; true when it got a new token.
    QCoro::Task<bool> logIn(int id);
    void apply(OrderServer &server, quint64 ticket, SourcePoll answer);
    void tellRegisterFailure(const QString &reason);

    UrlService m_urls;
    OrderService m_orders;
    AuthService m_auth;
    std::chrono::milliseconds m_interval;
    std::vector<std::unique_ptr<OrderServer>> m_servers;
    QTimer m_timer;
    int m_running = 0; ///< polls under way
    std::function<QDateTime()> m_clock = [] {
        return QDateTime::currentDateTime();
    };
};

} // namespace tarvo
