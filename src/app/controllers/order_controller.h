#pragma once

#include <chrono>
#include <optional>

#include <QObject>
#include <QTimer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <QCoroQmlTask>
#include <QCoroTask>

#include "data/result.h"
#include "models/order_list_model.h"
#include "services/auth_service.h"
#include "services/order_service.h"
#include "services/printer_service.h"
#include "services/url_service.h"

class QQmlEngine;
class QJSEngine;

namespace tarvo {

class AudioService;
class DialogService;
class HealthModel;

/// Polls every order server, keeps the orders newest first and the selected order, alerts and
/// prints for orders still being processed, and sends the operator's actions.
///
/// The next poll starts one interval after the previous one ended. A refused token stops polling
/// until the operator logs in again; any other failure is retried one interval later.
class OrderController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(tarvo::OrderListModel *orders READ orders CONSTANT)
    Q_PROPERTY(QString selectedOrderId READ selectedOrderId NOTIFY selectedOrderIdChanged)
    Q_PROPERTY(bool hasSelectedOrder READ hasSelectedOrder NOTIFY selectedOrderChanged)
    Q_PROPERTY(QVariantMap selectedOrder READ selectedOrderView NOTIFY selectedOrderChanged)

public:
    struct Services {
        OrderService orders;
        AuthService auth;
        UrlService urls;
        PrinterService printer;
        AudioService *audio = nullptr; ///< owned by the controller from then on
        DialogService *dialogs = nullptr;
        std::chrono::milliseconds pollInterval{30000};
        HealthModel *health = nullptr; ///< told how each poll went; may be null
    };

    explicit OrderController(Services services, QObject *parent = nullptr);
    ~OrderController() override;
    static OrderController *create(QQmlEngine *, QJSEngine *);

    /// Starts the first fetch; polling follows from it.
    void onInit();

    [[nodiscard]] OrderListModel *orders() const { return m_orders; }
    [[nodiscard]] const QList<OrderModel> &newOrders() const { return m_newOrders; }
    [[nodiscard]] QString selectedOrderId() const { return m_selectedOrderId; }
    /// The first listed order with the selected id; none when no listed order has it.
    [[nodiscard]] std::optional<OrderModel> selectedOrder() const;
    [[nodiscard]] bool hasSelectedOrder() const { return selectedOrder().has_value(); }
    [[nodiscard]] QVariantMap selectedOrderView() const;
    [[nodiscard]] bool isPolling() const { return m_pollTimer.isActive(); }
    /// The new-order alert is on.
    [[nodiscard]] bool isAlerting() const;

    Q_INVOKABLE void selectOrder(const QString &orderId);
    /// "accept" (stops the alert) or "complete"; resolves once the server answered.
    Q_INVOKABLE QCoro::QmlTask updateOrder(const QString &orderId, const QString &action);
    /// Moves the due time to now + `seconds` and sends it with the status "accepted".
    Q_INVOKABLE QCoro::QmlTask postponeOrder(const QString &orderId, int seconds);
    /// Prints the order again, whether or not it was printed before.
    Q_INVOKABLE void printOrder(const QString &orderId);
    /// The re-login dialog's action: logs every source in again, then fetches.
    Q_INVOKABLE void refreshToken();

    /// One fetch with its handling; what every poll runs.
    QCoro::Task<> fetchOrderData();
    QCoro::Task<> updateOrderTask(OrderModel order, QString action);
    QCoro::Task<> refreshTokenTask();

signals:
    void selectedOrderIdChanged();
    void selectedOrderChanged();
    void newOrdersChanged();
    /// A fetch and its handling ended (tests wait for it).
    void fetchFinished();

private:
    void startTimer();
    void stopTimer();
    void applyOrders(const QList<OrderModel> &fetched);
    bool hasNewOrder(const QList<OrderModel> &orders);
    void handleNewOrder();
    void handleFailure(const Result &result);
    void setSelectedOrderId(const QString &orderId);
    QCoro::Task<> printNewOrders(QList<OrderModel> orders);
    QCoro::Task<> reprint(OrderModel order);

    Services m_services;
    OrderListModel *m_orders;
    QList<OrderModel> m_newOrders;
    QString m_selectedOrderId;
    QTimer m_pollTimer;
};

} // namespace tarvo
