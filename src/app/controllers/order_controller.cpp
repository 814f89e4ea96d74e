#include "controllers/order_controller.h"

#include <QDebug>
#include <QPointer>

#include "intake/incoming_orders.h"
#include "intake/server_poller.h"
#include "models/order_presenter.h"
#include "models/order_status.h"
#include "receipt/date_time.h"
#include "reporting/log_service.h"
#include "services/dialog_service.h"

namespace tarvo {
namespace {

void logError(const QString &what, const std::exception &error) {
    const QString text = what + QString::fromUtf8(error.what());
    LogService::save(text);
    qWarning().noquote() << text;
}

std::optional<OrderController::Action> actionNamed(const QString &word) {
    if (word == QLatin1String("accept"))
        return OrderController::Action::Accept;
    if (word == QLatin1String("complete"))
        return OrderController::Action::Complete;
    if (word == QLatin1String("update"))
        return OrderController::Action::Update;
    return std::nullopt;
}

// Sends one action; its Result is not looked at: the fetch that follows shows the server's state.
QCoro::Task<> send(OrderService orders, OrderModel order, OrderController::Action action) {
    try {
        if (action == OrderController::Action::Complete)
            co_await orders.completeOrder(std::move(order));
        else
            co_await orders.acceptOrder(std::move(order));
    } catch (const std::exception &error) {
        logError(QStringLiteral("Updating an order failed: "), error);
    }
}

QCoro::Task<> nothingToDo() {
    co_return;
}

} // namespace

OrderController::OrderController(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_orders(new OrderListModel(this)) {
    ServerPoller *poller = m_services.poller;
    connect(poller, &ServerPoller::answerApplied, this, [this](int, const QList<OrderModel> &answer) {
        showListed();
        for (const OrderModel &order : answer) {
            if (OrderStatus::isProcessing(order.order_status)) {
                selectNewestProcessing();
                break;
            }
        }
    });
    connect(poller, &ServerPoller::ordersWithdrawn, this,
            [this] { m_orders->replaceAll(m_services.poller->listedOrders()); });
    connect(poller, &ServerPoller::loginRefused, this, &OrderController::askForLogin);
    // The cards' short server labels tell apart the servers followed now.
    connect(poller, &ServerPoller::serversChanged, this, [this] {
        QStringList servers;
        for (const OrderServer *server : m_services.poller->servers())
            servers.append(server->canonicalUrl());
        m_orders->setServers(servers);
    });
    connect(m_orders, &QAbstractItemModel::rowsInserted, this, &OrderController::selectedOrderChanged);
    connect(m_orders, &QAbstractItemModel::rowsRemoved, this, &OrderController::selectedOrderChanged);
    connect(m_orders, &QAbstractItemModel::dataChanged, this, &OrderController::selectedOrderChanged);
}

void OrderController::showListed() {
    const QList<OrderModel> listed = m_services.poller->listedOrders();
    // Answers that list nothing at all leave the orders on screen as they were.
    if (listed.isEmpty())
        return;
    if (!m_selected)
        setSelected(OrderKey::of(listed.first()));
    // The list model's own change signals tell the details view when the selected order changed.
    m_orders->replaceAll(listed);
}

// The newest order still being processed takes the selection, whatever the operator had selected.
void OrderController::selectNewestProcessing() {
    for (const OrderModel &order : m_orders->orders()) {
        if (OrderStatus::isProcessing(order.order_status)) {
            const OrderKey newest = OrderKey::of(order);
            if (newest.orderId)
                setSelected(newest);
            return;
        }
    }
}

void OrderController::askForLogin() {
    QStringList refused;
    for (const OrderServer *server : m_services.poller->servers()) {
        if (server->standsBy())
            refused.append(server->shownUrl());
    }
    if (refused.isEmpty())
        return;
    m_services.dialogs->showRefreshDialog(
        QStringLiteral("%1 refused the station's login, so its orders are not fetched. The other servers' "
                       "orders come in as usual. Press Refresh to log in again.")
            .arg(refused.join(QStringLiteral(", "))));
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
    const std::optional<Action> named = actionNamed(action);
    if (!named) {
        qWarning().noquote() << "No order action is called" << action;
        return nothingToDo();
    }
    const std::optional<OrderModel> order = listed(orderKey);
    if (!order)
        return nothingToDo();
    return act(*order, *named);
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
    return act(*order, Action::Update);
}

QCoro::Task<> OrderController::act(OrderModel order, Action action) {
    if (action == Action::Accept)
        m_services.incoming->silence();
    const OrderService orders = m_services.orders;
    const QString baseUrl = order.url.value_or(QString());
    std::function<QCoro::Task<>()> sending = [orders, order, action] {
        return send(orders, order, action);
    };
    co_await m_services.poller->afterAction(baseUrl, std::move(sending));
}

void OrderController::printOrder(const QString &orderKey) {
    if (const std::optional<OrderModel> order = listed(orderKey))
        reprint(*order);
}

QCoro::Task<> OrderController::reprint(OrderModel order) {
    QPointer<OrderController> self(this);
    PrinterService printer = m_services.printer;
    try {
        co_await printer.printOrder(std::move(order));
    } catch (const std::exception &error) {
        logError(QStringLiteral("Printing an order again failed: "), error);
        if (self)
            m_services.dialogs->showErrorDialog(QStringLiteral("The receipt could not be printed: ") +
                                                QString::fromUtf8(error.what()));
    }
}

void OrderController::refreshToken() {
    m_services.poller->logInAgain();
}

} // namespace tarvo
