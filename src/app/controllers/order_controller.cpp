#include "controllers/order_controller.h"

#include <algorithm>

#include <QDebug>
#include <QPointer>
#include <QQmlEngine>

#include "errors.h"
#include "models/order_presenter.h"
#include "receipt/date_time.h"
#include "services/audio_service.h"
#include "services/dialog_service.h"
#include "services/log_service.h"
#include "services/poll_health.h"
#include "station.h"

namespace tarvo {
namespace {

const QString authenticationFailed = QStringLiteral("Authentication Failed");

void logError(const QString &what, const std::exception &error) {
    const QString text = what + QString::fromUtf8(error.what());
    LogService::save(text);
    qWarning().noquote() << text;
}

// Newest placement first; orders placed at the same moment keep the servers' order.
QList<OrderModel> newestFirst(const QList<OrderModel> &orders) {
    QList<std::pair<QDateTime, OrderModel>> keyed;
    keyed.reserve(orders.size());
    for (const OrderModel &order : orders)
        keyed.append({order.orderDateTime(), order});
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto &a, const auto &b) { return a.first > b.first; });
    QList<OrderModel> sorted;
    sorted.reserve(keyed.size());
    for (auto &[time, order] : keyed)
        sorted.append(std::move(order));
    return sorted;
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
    QPointer<OrderController> self(this);
    stopTimer();
    Result result;
    try {
        result = co_await m_services.orders.getOrders();
        if (!self)
            co_return;
        PollHealth::pollFinished(m_services.health, m_services.urls, result);
        if (result.success) {
            applyOrders(*result.dataAs<QList<OrderModel>>());
            startTimer();
        }
    } catch (const std::exception &error) {
        // An order that cannot be read must not end polling for good.
        if (!self)
            co_return;
        PollHealth::pollBroke(m_services.health, m_services.urls, QString::fromUtf8(error.what()));
        startTimer();
        emit fetchFinished();
        co_return;
    }
    if (!result.success)
        handleFailure(result);
    emit fetchFinished();
}

void OrderController::applyOrders(const QList<OrderModel> &fetched) {
    if (fetched.isEmpty())
        return;
    const QList<OrderModel> sorted = newestFirst(fetched);
    if (m_selectedOrderId.isEmpty())
        setSelectedOrderId(sorted.first().order_id.value_or(QString()));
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
    if (const std::optional<QString> &id = m_newOrders.first().order_id)
        setSelectedOrderId(*id);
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
    if (result.message == authenticationFailed)
        m_services.dialogs->showRefreshDialog(QStringLiteral("On stand by mode press to login again"));
    else
        startTimer();
}

std::optional<OrderModel> OrderController::selectedOrder() const {
    if (m_selectedOrderId.isEmpty())
        return std::nullopt;
    return m_orders->find(m_selectedOrderId);
}

QVariantMap OrderController::selectedOrderView() const {
    const std::optional<OrderModel> order = selectedOrder();
    return order ? OrderPresenter::details(*order) : QVariantMap();
}

bool OrderController::isAlerting() const {
    return m_services.audio->isAlerting();
}

void OrderController::selectOrder(const QString &orderId) {
    setSelectedOrderId(orderId);
}

void OrderController::setSelectedOrderId(const QString &orderId) {
    if (m_selectedOrderId == orderId)
        return;
    m_selectedOrderId = orderId;
    emit selectedOrderIdChanged();
    emit selectedOrderChanged();
}

QCoro::QmlTask OrderController::updateOrder(const QString &orderId, const QString &action) {
    const std::optional<OrderModel> order = m_orders->find(orderId);
    if (!order)
        return QCoro::Task<>([]() -> QCoro::Task<> {
            co_return;
        }());
    return updateOrderTask(*order, action);
}

QCoro::QmlTask OrderController::postponeOrder(const QString &orderId, int seconds) {
    std::optional<OrderModel> order = m_orders->find(orderId);
    if (!order)
        return QCoro::Task<>([]() -> QCoro::Task<> {
            co_return;
        }());
    const QDateTime now = QDateTime::currentDateTime();
    order->order_for_time = formatLocalDueTime(now.addSecs(seconds));
    // Shown at once; the fetch after the update brings the server's own version.
    QList<OrderModel> listed = m_orders->orders();
    for (OrderModel &entry : listed) {
        if (entry.order_id == order->order_id && entry.url == order->url)
            entry.order_for_time = order->order_for_time;
    }
    m_orders->replaceAll(listed);
    return updateOrderTask(*order, QStringLiteral("update"));
}

QCoro::Task<> OrderController::updateOrderTask(OrderModel order, QString action) {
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
    if (self)
        fetchOrderData();
}

void OrderController::printOrder(const QString &orderId) {
    if (const std::optional<OrderModel> order = m_orders->find(orderId))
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
    try {
        const Result read = m_services.urls.get();
        if (read.success) {
            const Result login = co_await m_services.auth.refreshToken(*read.dataAs<QList<RemoteSource>>());
            if (!self)
                co_return;
            if (login.success) {
                co_await fetchOrderData();
                co_return;
            }
        }
    } catch (const std::exception &error) {
        logError(QStringLiteral("Logging in again failed: "), error);
        if (!self)
            co_return;
    }
    m_services.dialogs->showErrorDialog(QStringLiteral("Problem with refreshing. please try again"));
}

} // namespace tarvo
