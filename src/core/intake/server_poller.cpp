#include "intake/server_poller.h"

#include <algorithm>

#include <QPointer>
#include <QSet>

#include "errors.h"
#include "models/server_url.h"
#include "reporting/failure_reporter.h"
#include "reporting/log_service.h"

namespace tarvo {
namespace {

const QString registerKey = QStringLiteral("register:poll");

// An order whose time cannot be read sorts last instead of failing the list for every server.
QDateTime placedAt(const OrderModel &order) {
    try {
        return order.orderDateTime();
    } catch (const TarvoError &) {
        return {};
    }
}

// Newest placement first; orders placed at the same moment keep the servers' order.
QList<OrderModel> newestFirst(const QList<OrderModel> &orders) {
    QList<std::pair<QDateTime, OrderModel>> keyed;
    keyed.reserve(orders.size());
    for (const OrderModel &order : orders)
        keyed.append({placedAt(order), order});
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) {
        if (a.first.isValid() != b.first.isValid())
            return a.first.isValid();
        return a.first > b.first;
    });
    QList<OrderModel> sorted;
    sorted.reserve(keyed.size());
    for (auto &[time, order] : keyed)
        sorted.append(std::move(order));
    return sorted;
}

// One entry per server: a later entry that names a server already registered (however spelled) is
// the same server and is not followed on its own.
QList<RemoteSource> oneEntryPerServer(const QList<RemoteSource> &entries) {
    QList<RemoteSource> followed;
    QSet<QString> seen;
    for (const RemoteSource &entry : entries) {
        const QString canonical = ServerUrl::canonical(entry.baseUrl);
        if (!canonical.isEmpty() && seen.contains(canonical))
            continue;
        seen.insert(canonical);
        followed.append(entry);
    }
    return followed;
}

} // namespace

ServerPoller::ServerPoller(UrlService urls, OrderService orders, AuthService auth,
                           std::chrono::milliseconds interval, QObject *parent)
    : QObject(parent)
    , m_urls(std::move(urls))
    , m_orders(std::move(orders))
    , m_auth(std::move(auth))
    , m_interval(interval) {
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
}

ServerPoller::~ServerPoller() = default;

void ServerPoller::start() {
    poll();
}

QCoro::Task<> ServerPoller::poll() {
    QPointer<ServerPoller> self(this);
    m_timer.stop();
    ++m_running;
    followRegister();
    // Every server is asked at once, and each answer is applied as it comes: a server that hangs
    // until its deadline keeps no other's orders waiting.
    std::vector<QCoro::Task<>> asked;
    for (const std::unique_ptr<OrderServer> &server : m_servers) {
        // A server still being asked (a slow answer, a login, an action's fetch) is left to that ask:
        // a second request beside it would race it, and its refusal would bring a second login.
        if (!server->standsBy() && !server->isBeingAsked() && !server->isLoggingIn())
            asked.push_back(ask(server->id(), true));
    }
    for (QCoro::Task<> &answer : asked)
        co_await std::move(answer);
    if (!self)
        co_return;
    --m_running;
    m_timer.start(m_interval);
    emit pollFinished();
}

void ServerPoller::followRegister() {
    QList<RemoteSource> entries;
    try {
        entries = m_urls.sources();
    } catch (const std::exception &error) {
        // The servers known before are asked on; the start gate keeps a damaged register aside.
        tellRegisterFailure(QString::fromUtf8(error.what()));
        return;
    }
    FailureReporter::instance().recover(registerKey, QStringLiteral("Reading the register of order servers"));

    bool membership = false;
    bool withdrawn = false;
    QList<int> renamed;
    std::vector<std::unique_ptr<OrderServer>> next;
    for (const RemoteSource &entry : oneEntryPerServer(entries)) {
        const auto known = std::find_if(m_servers.begin(), m_servers.end(),
                                        [&entry](const auto &server) { return server->id() == entry.id; });
        if (known == m_servers.end()) {
            next.push_back(std::make_unique<OrderServer>(entry));
            membership = true;
            continue;
        }
        std::unique_ptr<OrderServer> server = std::move(*known);
        m_servers.erase(known);
        const QString canonicalBefore = server->canonicalUrl();
        const QString spellingBefore = server->source().baseUrl;
        withdrawn = server->follow(entry) || withdrawn;
        if (server->canonicalUrl() != canonicalBefore)
            membership = true;
        else if (server->source().baseUrl != spellingBefore)
            renamed.append(server->id());
        next.push_back(std::move(server));
    }
    for (const std::unique_ptr<OrderServer> &gone : m_servers) {
        withdrawn = withdrawn || !gone->orders().isEmpty();
        membership = true;
    }
    m_servers = std::move(next);
    if (membership)
        emit serversChanged();
    for (const int id : renamed)
        emit serverChanged(id);
    if (withdrawn) {
        emit ordersChanged();
        emit ordersWithdrawn();
    }
}

void ServerPoller::tellRegisterFailure(const QString &reason) {
    const QString message =
        QStringLiteral("The register of order servers %1 cannot be read (%2); the servers known before "
                       "are asked for their orders meanwhile")
            .arg(m_urls.path(), reason);
    FailureReporter::instance().fail({registerKey, reason, message, message});
}

QCoro::Task<> ServerPoller::ask(int id, bool mayLogIn) {
    QPointer<ServerPoller> self(this);
    OrderServer *server = find(id);
    if (!server)
        co_return;
    const int generation = server->askBegins();
    co_await askAndApply(id, mayLogIn);
    if (!self)
        co_return;
    if (OrderServer *asked = find(id))
        asked->askEnds(generation);
}

QCoro::Task<> ServerPoller::askAndApply(int id, bool mayLogIn) {
    QPointer<ServerPoller> self(this);
    OrderServer *server = find(id);
    if (!server)
        co_return;
    const quint64 ticket = server->startRequest();
    const OrderService orders = m_orders; // named first: kept alive however the poller fares
    const RemoteSource source = server->source();
    SourcePoll answer = co_await orders.fetchOrders(source);
    if (!self)
        co_return;
    server = find(id);
    if (!server || !server->isFresh(ticket))
        co_return; // removed meanwhile, or an answer newer than this one was applied
    if (answer.outcome != SourcePoll::Outcome::Refused) {
        apply(*server, ticket, std::move(answer));
        co_return;
    }
    if (server->isLoggingIn() || server->standsBy())
        co_return; // the refused token is the one that login replaces, or was refused already
    server->tokenRefused(ticket, m_clock());
    emit serverChanged(id);
    // One login per refusal; a token refused right after its login waits for the next poll.
    if (!mayLogIn)
        co_return;
    const bool renewed = co_await logIn(id);
    if (self && renewed)
        co_await ask(id, false);
}

QCoro::Task<bool> ServerPoller::logIn(int id) {
    QPointer<ServerPoller> self(this);
    OrderServer *server = find(id);
    if (!server)
        co_return false;
    const AuthService auth = m_auth;
    const RemoteSource source = server->source();
    const int generation = server->loginBegins();
    Result login;
    try {
        login = co_await auth.renew(source);
    } catch (const TarvoError &error) {
        login = Result::failure(error.text()); // a login reply that cannot be read
    }
    if (!self)
        co_return false;
    server = find(id);
    if (server)
        server->loginEnds(generation);
    if (!server || !server->isAt(source.baseUrl))
        co_return false; // removed or pointed at another server meanwhile
    if (login.success) {
        server->loggedIn(*login.dataAs<RemoteSource>());
        co_return true;
    }
    const QString *why = login.dataAs<QString>();
    server->loginRefused(why ? *why : login.messageText(), m_clock());
    emit serverChanged(id);
    emit loginRefused(id);
    co_return false;
}

QCoro::Task<> ServerPoller::logInAgain() {
    QPointer<ServerPoller> self(this);
    QList<int> refused;
    for (const std::unique_ptr<OrderServer> &server : m_servers) {
        if (server->standsBy()) {
            server->loggingInAgain();
            refused.append(server->id());
            emit serverChanged(server->id());
        }
    }
    for (const int id : refused) {
        if (!self)
            co_return;
        if (co_await logIn(id) && self)
            co_await ask(id, false);
    }
}

QCoro::Task<> ServerPoller::afterAction(QString baseUrl, std::function<QCoro::Task<>()> action) {
    QPointer<ServerPoller> self(this);
    OrderServer *server = findAt(baseUrl);
    const int id = server ? server->id() : -1;
    if (server)
        server->holdAnswers();
    try {
        co_await action();
    } catch (const std::exception &error) {
        LogService::save(QStringLiteral("An order action failed: ") + QString::fromUtf8(error.what()));
    }
    if (!self)
        co_return;
    server = find(id);
    if (!server)
        co_return;
    server->releaseAnswers();
    if (!server->standsBy())
        co_await ask(id, true);
}

void ServerPoller::apply(OrderServer &server, quint64 ticket, SourcePoll answer) {
    const int id = server.id();
    if (answer.outcome == SourcePoll::Outcome::Failed) {
        server.failed(ticket, answer.reason, m_clock());
        emit serverChanged(id);
        return;
    }
    server.listed(ticket, answer.orders, m_clock());
    emit serverChanged(id);
    emit ordersChanged();
    emit answerApplied(id, answer.orders);
}

QList<const OrderServer *> ServerPoller::servers() const {
    QList<const OrderServer *> list;
    for (const std::unique_ptr<OrderServer> &server : m_servers)
        list.append(server.get());
    return list;
}

const OrderServer *ServerPoller::server(int id) const {
    return find(id);
}

OrderServer *ServerPoller::find(int id) const {
    for (const std::unique_ptr<OrderServer> &server : m_servers) {
        if (server->id() == id)
            return server.get();
    }
    return nullptr;
}

OrderServer *ServerPoller::findAt(const QString &baseUrl) const {
    for (const std::unique_ptr<OrderServer> &server : m_servers) {
        if (server->isAt(baseUrl))
            return server.get();
    }
    return nullptr;
}

QList<OrderModel> ServerPoller::listedOrders() const {
    QList<OrderModel> orders;
    for (const std::unique_ptr<OrderServer> &server : m_servers)
        orders.append(server->orders());
    return newestFirst(orders);
}

} // namespace tarvo
