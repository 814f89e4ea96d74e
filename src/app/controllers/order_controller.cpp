#include "controllers/order_controller.h"

#include <algorithm>

#include <QDebug>
#include <QPointer>
#include <QQmlEngine>

#include "errors.h"
#include "models/order_presenter.h"
#include "receipt/date_time.h"
#include "reporting/log_service.h"
#include "services/audio_service.h"
#include "services/dialog_service.h"
#include "services/poll_health.h"
#include "station.h"

namespace tarvo {
namespace {

const QString noSource = QStringLiteral("No URL found to fetch orders");

void logError(const QString &what, const std::exception &error) {
    const QString text = what + QString::fromUtf8(error.what());
    LogService::save(text);
    qWarning().noquote() << text;
}

// An order whose time cannot be read sorts last instead of failing the poll for every server.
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

QCoro::Task<> nothingToDo() {
    co_return;
}

} // namespace

OrderController::OrderController(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_orders(new OrderListModel(this)) {
    m_services.audio->setParent(this);
    m_pollTimer.setSingleShot(true);
    connect(&m_pollTimer, &QTimer::timeout, this, [this] { fetchOrderData(); });
    connect(m_orders, &QAbstractItemModel::rowsInserted, this, &OrderController::selectedOrderChanged);
    connect(m_orders, &QAbstractItemModel::rowsRemoved, this, &OrderController::selectedOrderChanged);
    connect(m_orders, &QAbstractItemModel::dataChanged, this, &OrderController::selectedOrderChanged);
}

OrderController::~OrderController() {
    m_services.audio->dispose();
}

OrderController *OrderController::create(QQmlEngine *, QJSEngine *) {
    OrderController *controller = Station::instance().orderController();
    QQmlEngine::setObjectOwnership(controller, QQmlEngine::CppOwnership);
    return controller;
}

void OrderController::onInit() {
    fetchOrderData();
}

void OrderController::startTimer() {
    m_pollTimer.start(m_services.pollInterval);
}

void OrderController::stopTimer() {
    m_pollTimer.stop();
}

QCoro::Task<> OrderController::fetchOrderData() {
    return fetch(false);
}

QCoro::Task<> OrderController::fetch(bool retryStandingBy) {
    QPointer<OrderController> self(this);
    stopTimer();
    QList<SourcePoll> polls;
    // Named first: GCC 12 destroys a temporary built in a co_await call's arguments twice.
    QSet<QString> skipped = retryStandingBy ? QSet<QString>() : m_standingBy;
    try {
        polls = co_await m_services.orders.pollSources(std::move(skipped));
    } catch (const std::exception &error) {
        // A register that cannot be read must not end polling for good.
        if (!self)
            co_return;
        PollHealth::pollBroke(m_services.health, m_services.urls, QString::fromUtf8(error.what()));
        startTimer();
        emit fetchFinished();
        co_return;
    }
    if (!self)
        co_return;
    QStringList servers; // the short server labels tell these apart
    for (const SourcePoll &poll : polls)
        servers.append(poll.source.baseUrl);
    m_orders->setServers(servers);
    if (polls.isEmpty()) {
        const Result none = Result::failure(noSource);
        qWarning().noquote() << none.messageText();
        handleFailure(none);
        emit fetchFinished();
        co_return;
    }
    const PollSummary summary = takeOutcomes(polls, retryStandingBy);
    applyOrders(merged(polls));
    if (summary.anyAsked)
        startTimer();
    else
        stopTimer(); // every server stands by: nothing to poll until the operator logs in again
    if (summary.newlyRefused)
        m_services.dialogs->showRefreshDialog(QStringLiteral("On stand by mode press to login again"));
    emit fetchFinished();
}

OrderController::PollSummary OrderController::takeOutcomes(const QList<SourcePoll> &polls,
                                                           bool retriedStandingBy) {
    PollSummary summary;
    for (const SourcePoll &poll : polls) {
        const QString &baseUrl = poll.source.baseUrl;
        switch (poll.outcome) {
        case SourcePoll::Outcome::Listed:
            m_standingBy.remove(baseUrl);
            summary.anyAsked = true;
            PollHealth::serverPolled(m_services.health, baseUrl, HealthModel::Poll::Ok, {});
            emit sourcePolled(baseUrl, PollOutcome::Listed, {});
            break;
        case SourcePoll::Outcome::Failed:
            m_standingBy.remove(baseUrl);
            summary.anyAsked = true;
            qWarning().noquote() << QStringLiteral("%1 (%2)").arg(poll.reason, baseUrl);
            PollHealth::serverPolled(m_services.health, baseUrl, HealthModel::Poll::Failed, poll.reason);
            emit sourcePolled(baseUrl, PollOutcome::Failed, poll.reason);
            break;
        case SourcePoll::Outcome::Refused:
            qWarning().noquote() << QStringLiteral("%1 (%2)").arg(poll.reason, baseUrl);
            // Told once per refusal: again only after a login or an order action asked it anew.
            if (!m_standingBy.contains(baseUrl) || retriedStandingBy)
                summary.newlyRefused = true;
            m_standingBy.insert(baseUrl);
            PollHealth::serverPolled(m_services.health, baseUrl, HealthModel::Poll::Refused, poll.reason);
            emit sourcePolled(baseUrl, PollOutcome::Refused, poll.reason);
            break;
        case SourcePoll::Outcome::StandingBy:
            emit sourcePolled(baseUrl, PollOutcome::StandingBy, {});
            break;
        }
    }
    return summary;
}

// The servers that answered give their orders; the others keep what they had listed, as it was.
QList<OrderModel> OrderController::merged(const QList<SourcePoll> &polls) const {
    QList<OrderModel> orders;
    for (const SourcePoll &poll : polls) {
        if (poll.outcome == SourcePoll::Outcome::Listed) {
            orders.append(poll.orders);
            continue;
        }
        for (const OrderModel &order : m_orders->orders()) {
            if (order.url == poll.source.baseUrl)
                orders.append(order);
        }
    }
    return orders;
}

void OrderController::applyOrders(const QList<OrderModel> &fetched) {
    if (fetched.isEmpty())
        return;
    const QList<OrderModel> sorted = newestFirst(fetched);
    if (!m_selected)
        setSelected(OrderKey::of(sorted.first()));
    // The list model's own change signals tell the details view when the selected order changed.
    m_orders->replaceAll(sorted);
    if (hasNewOrder(sorted))
        handleNewOrder();
}

bool OrderController::hasNewOrder(const QList<OrderModel> &orders) {
    QList<OrderModel> pending;
    for (const OrderModel &order : orders) {
        if (order.order_status.value_or(QString()).contains(QLatin1String("proc")))
            pending.append(order);
    }
    if (pending.isEmpty())
        return false;
    m_newOrders = pending;
    emit newOrdersChanged();
    return true;
}

void OrderController::handleNewOrder() {
    m_services.audio->play();
    printNewOrders(m_newOrders);
    const OrderKey newest = OrderKey::of(m_newOrders.first());
    if (newest.orderId)
        setSelected(newest);
}

QCoro::Task<> OrderController::printNewOrders(QList<OrderModel> orders) {
    try {
        co_await m_services.printer.printOrders(std::move(orders));
    } catch (const std::exception &) {
        // The printer service has told the log and the operator, once per failure.
    }
}

void OrderController::handleFailure(const Result &result) {
    stopTimer();
    if (result.message == QLatin1String("Authentication Failed"))
        m_services.dialogs->showRefreshDialog(QStringLiteral("On stand by mode press to login again"));
    else
        startTimer();
}

QString OrderController::selectedOrderId() const {
    return m_selected ? m_selected->orderId.value_or(QString()) : QString();
}

QString OrderController::selectedOrderKey() const {
    return m_selected ? m_selected->text() : QString();
}

std::optional<OrderModel> OrderController::selectedOrder() const {
    if (!m_selected)
        return std::nullopt;
    return m_orders->find(*m_selected);
}

QVariantMap OrderController::selectedOrderView() const {
    const std::optional<OrderModel> order = selectedOrder();
    if (!order)
        return {};
    QVariantMap view = OrderPresenter::details(*order, m_orders->servers());
    view.insert(QStringLiteral("orderKey"), OrderKey::of(*order).text());
    return view;
}

bool OrderController::isAlerting() const {
    return m_services.audio->isAlerting();
}

std::optional<OrderModel> OrderController::listed(const QString &orderKey) const {
    const std::optional<OrderKey> key = OrderKey::fromText(orderKey);
    std::optional<OrderModel> order = key ? m_orders->find(*key) : std::nullopt;
    if (!order)
        qWarning().noquote() << "No listed order has the key" << orderKey;
    return order;
}

void OrderController::selectOrder(const QString &orderKey) {
    const std::optional<OrderKey> key = OrderKey::fromText(orderKey);
    if (!key) {
        qWarning().noquote() << "Cannot select an order by" << orderKey;
        return;
    }
    setSelected(key);
}

void OrderController::setSelected(const std::optional<OrderKey> &key) {
    if (m_selected == key)
        return;
    m_selected = key;
    emit selectedOrderIdChanged();
    emit selectedOrderChanged();
}

QCoro::QmlTask OrderController::updateOrder(const QString &orderKey, const QString &action) {
    const std::optional<OrderModel> order = listed(orderKey);
    if (!order)
        return nothingToDo();
    return updateOrder(*order, action);
}

QCoro::QmlTask OrderController::postponeOrder(const QString &orderKey, int seconds) {
    std::optional<OrderModel> order = listed(orderKey);
    if (!order)
        return nothingToDo();
    const OrderKey key = OrderKey::of(*order);
    order->order_for_time = formatLocalDueTime(QDateTime::currentDateTime().addSecs(seconds));
    // Shown at once; the fetch after the update brings the server's own version.
    QList<OrderModel> shown = m_orders->orders();
    for (OrderModel &entry : shown) {
        if (key.names(entry))
            entry.order_for_time = order->order_for_time;
    }
    m_orders->replaceAll(shown);
    return updateOrder(*order, QStringLiteral("update"));
}

QCoro::Task<> OrderController::updateOrder(OrderModel order, QString action, std::function<void()> onDone) {
    QPointer<OrderController> self(this);
    try {
        if (action == QLatin1String("accept")) {
            m_services.audio->stop();
            co_await m_services.orders.acceptOrder(order);
        } else if (action == QLatin1String("complete")) {
            co_await m_services.orders.completeOrder(order);
        } else {
            co_await m_services.orders.acceptOrder(order);
        }
    } catch (const std::exception &error) {
        logError(QStringLiteral("Updating an order failed: "), error);
    }
    // An order action asks the standing-by servers too: a token still refused asks for a login again.
    if (self)
        fetch(true);
    if (onDone)
        onDone();
}

void OrderController::printOrder(const QString &orderKey) {
    if (const std::optional<OrderModel> order = listed(orderKey))
        reprint(*order);
}

QCoro::Task<> OrderController::reprint(OrderModel order) {
    QPointer<OrderController> self(this);
    try {
        co_await m_services.printer.printOrder(std::move(order));
    } catch (const std::exception &error) {
        logError(QStringLiteral("Printing an order again failed: "), error);
        if (self)
            m_services.dialogs->showErrorDialog(QStringLiteral("The receipt could not be printed: ") +
                                                QString::fromUtf8(error.what()));
    }
}

void OrderController::refreshToken() {
    refreshTokenTask();
}

QCoro::Task<> OrderController::refreshTokenTask() {
    QPointer<OrderController> self(this);
    QList<RemoteSource> sources;
    try {
        const Result read = m_services.urls.get();
        if (read.success)
            sources = *read.dataAs<QList<RemoteSource>>();
    } catch (const std::exception &error) {
        logError(QStringLiteral("Logging in again failed: "), error);
    }
    // The servers that refused their token log in again; with none standing by, every one does.
    QList<RemoteSource> refused;
    for (const RemoteSource &source : sources) {
        if (m_standingBy.contains(source.baseUrl))
            refused.append(source);
    }
    bool allLoggedIn = false;
    if (!sources.isEmpty()) {
        QList<RemoteSource> toLogIn = refused.isEmpty() ? sources : refused;
        allLoggedIn = co_await logInAgain(std::move(toLogIn));
    }
    if (!self)
        co_return;
    co_await fetchOrderData();
    if (!self)
        co_return;
    if (!allLoggedIn)
        m_services.dialogs->showErrorDialog(QStringLiteral("Problem with refreshing. please try again"));
}

// Each server on its own, so that one that cannot log in keeps no other waiting.
QCoro::Task<bool> OrderController::logInAgain(QList<RemoteSource> sources) {
    QPointer<OrderController> self(this);
    const AuthService auth = m_services.auth;
    bool all = true;
    for (const RemoteSource &source : sources) {
        bool loggedIn = false;
        try {
            QList<RemoteSource> one{source};
            const Result login = co_await auth.refreshToken(std::move(one));
            loggedIn = login.success;
        } catch (const std::exception &error) {
            logError(QStringLiteral("Logging in again failed: "), error);
        }
        if (!self)
            co_return false;
        if (loggedIn)
            m_standingBy.remove(source.baseUrl);
        all = all && loggedIn;
    }
    co_return all;
}

} // namespace tarvo
