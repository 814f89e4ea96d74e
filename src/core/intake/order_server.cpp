/*
 * Holds what is known of one order server and moves it between states as answers and logins come
 * in. A caller takes a ticket per request, checks that it is still fresh, and then reports the
 * result, which marks that ticket as applied. The failure reports share one routine that decides
 * what is logged and when the run began.
 */
#include "intake/order_server.h"

#include <QDebug>

#include "models/server_url.h"
#include "reporting/log_service.h"

namespace tarvo {
namespace {

void tell(const QString &line) {
    LogService::save(line);
    qWarning().noquote() << line;
}

} // namespace

OrderServer::OrderServer(RemoteSource entry)
    : m_source(std::move(entry))
    , m_canonical(ServerUrl::canonical(m_source.baseUrl)) {}

QString OrderServer::shownUrl() const {
    return ServerUrl::shown(m_source.baseUrl);
}

bool OrderServer::isAt(const QString &baseUrl) const {
    // Without a canonical form only the exact spelling counts; comparing two empty forms would
    // make unrelated unreadable URLs equal.
    if (m_canonical.isEmpty())
        return baseUrl == m_source.baseUrl;
    return ServerUrl::canonical(baseUrl) == m_canonical;
}

bool OrderServer::follow(const RemoteSource &entry) {
    const QString canonical = ServerUrl::canonical(entry.baseUrl);
    const bool sameServer =
        canonical.isEmpty() ? entry.baseUrl == m_source.baseUrl : canonical == m_canonical;
    // Replaced only after the comparison, which needs the old URL, but also for the same server,
    // so a new token or spelling is taken over.
    m_source = entry;
    if (sameServer)
        return false;
    m_canonical = canonical;
    const bool hadOrders = !m_orders.isEmpty();
    m_orders.clear();
    m_state = State::Checking;
    m_reason.clear();
    m_since = {};
    m_lastGood = {};
    m_failedTries = 0;
    // Outdates the requests under way: with 7 issued, tickets up to 7 are no longer fresh and the
    // next one, 8, is.
    m_applied = m_issued;
    m_asks = 0;
    m_loggingIn = false;
    // A late askEnds() or loginEnds() carries the old number and so cannot touch the counters just
    // reset.
    ++m_generation;
    return hadOrders;
}

void OrderServer::releaseAnswers() {
    // With two actions under way the first release leaves one, and answers stay held until the
    // second.
    if (m_actions > 0)
        --m_actions;
    m_applied = m_issued;
}

void OrderServer::listed(quint64 ticket, QList<OrderModel> orders, const QDateTime &now) {
    m_applied = ticket;
    m_orders = std::move(orders);
    if (m_failedTries > 0)
        tell(QStringLiteral("Order server %1 fine again after %2 %3")
                 .arg(shownUrl())
                 .arg(m_failedTries)
                 .arg(m_failedTries == 1 ? QStringLiteral("try") : QStringLiteral("tries")));
    m_failedTries = 0;
    m_state = State::Listing;
    m_reason.clear();
    m_since = {};
    m_lastGood = now;
}

void OrderServer::failed(quint64 ticket, const QString &reason, const QDateTime &now) {
    m_applied = ticket;
    fail(State::Failing, reason,
         QStringLiteral("Order server %1 gives no orders: %2").arg(shownUrl(), reason), now);
}

void OrderServer::tokenRefused(quint64 ticket, const QDateTime &now) {
    m_applied = ticket;
    fail(State::TokenRefused, QString(),
         QStringLiteral("Order server %1 refused the station's token; logging in again").arg(shownUrl()),
         now);
}

void OrderServer::loggingInAgain() {
    m_state = State::TokenRefused;
}

void OrderServer::loggedIn(const RemoteSource &fresh) {
    m_source.jwt = fresh.jwt;
    m_source.expireAt = fresh.expireAt;
}

void OrderServer::loginRefused(const QString &reason, const QDateTime &now) {
    fail(State::LoginRefused, reason, QStringLiteral("Order server %1 refused the login").arg(shownUrl()),
         now);
}

void OrderServer::fail(State kind, const QString &reason, const QString &logLine, const QDateTime &now) {
    if (m_state != kind)
        tell(logLine);
    // Must run before the state changes: passing from Failing to TokenRefused continues the same
    // run and keeps its start.
    if (m_state == State::Checking || m_state == State::Listing)
        m_since = now;
    ++m_failedTries;
    m_state = kind;
    m_reason = reason;
}

} // namespace tarvo
