#pragma once

#include <optional>

#include <QObject>
#include <QVariantMap>

#include <QCoroQmlTask>
#include <QCoroTask>

#include "intake/order_service.h"
#include "models/order_key.h"
#include "models/order_list_model.h"
#include "printing/printer_service.h"

namespace tarvo {

class DialogService;
class IncomingOrders;
class ServerPoller;

/// The orders page's state: the listed orders newest first, the selected order, and the operator's
/// actions on them, each sent to the order's own server.
///
/// The servers' orders come from the poller; the alert and the automatic receipts from
/// IncomingOrders. An order is named by its server and id everywhere (OrderKey); the views hand
/// back the key text of the list's `orderKey` role.
class OrderController : public QObject {
    Q_OBJECT
    Q_PROPERTY(tarvo::OrderListModel *orders READ orders CONSTANT)
    Q_PROPERTY(QString selectedOrderId READ selectedOrderId NOTIFY selectedOrderIdChanged)
    /// The selected order's key text, as the list's `orderKey` role gives it; empty for none.
    Q_PROPERTY(QString selectedOrderKey READ selectedOrderKey NOTIFY selectedOrderIdChanged)
    Q_PROPERTY(bool hasSelectedOrder READ hasSelectedOrder NOTIFY selectedOrderChanged)
    Q_PROPERTY(QVariantMap selectedOrder READ selectedOrderView NOTIFY selectedOrderChanged)

public:
    /// What the operator does to an order.
    enum class Action {
        Accept,   ///< takes it in ("accepted"); stops the alert
        Complete, ///< ready for delivery or collection ("completed")
        Update,   ///< sends its new due time with the status "accepted"
    };
    Q_ENUM(Action)

    struct Services {
        ServerPoller *poller = nullptr;
        IncomingOrders *incoming = nullptr;
        OrderService orders;
        PrinterService printer;
        DialogService *dialogs = nullptr;
    };

    explicit OrderController(Services services, QObject *parent = nullptr);

    [[nodiscard]] OrderListModel *orders() const { return m_orders; }
    [[nodiscard]] QString selectedOrderId() const;
    [[nodiscard]] QString selectedOrderKey() const;
    [[nodiscard]] const std::optional<OrderKey> &selectedKey() const { return m_selected; }
    /// The listed order with the selected key; none when no listed order has it.
    [[nodiscard]] std::optional<OrderModel> selectedOrder() const;
    [[nodiscard]] bool hasSelectedOrder() const { return selectedOrder().has_value(); }
    [[nodiscard]] QVariantMap selectedOrderView() const;

    Q_INVOKABLE void selectOrder(const QString &orderKey);
    /// "accept", "complete" or "update" for the listed order with that key; resolves once the
    /// server answered and its orders were fetched again. Another word sends nothing.
    Q_INVOKABLE QCoro::QmlTask updateOrder(const QString &orderKey, const QString &action);
    /// Moves the due time to now + `seconds` and sends it with the status "accepted".
    Q_INVOKABLE QCoro::QmlTask postponeOrder(const QString &orderKey, int seconds);
    /// Prints the order again, whether or not it was printed before.
    Q_INVOKABLE void printOrder(const QString &orderKey);
    /// The re-login dialog's action: logs the servers that refused their login in again.
    Q_INVOKABLE void refreshToken();

    /// Sends `action` for `order` to the order's own server, then fetches that server's orders.
    QCoro::Task<> act(OrderModel order, Action action);

signals:
    void selectedOrderIdChanged();
    void selectedOrderChanged();

private:
    void showListed();
    void selectNewestProcessing();
    void askForLogin();
    void setSelected(const std::optional<OrderKey> &key);
    [[nodiscard]] std::optional<OrderModel> listed(const QString &orderKey) const;
    QCoro::Task<> reprint(OrderModel order);

    Services m_services;
    OrderListModel *m_orders;
    std::optional<OrderKey> m_selected;
};

} // namespace tarvo
