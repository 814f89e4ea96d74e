#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include <QObject>
#include <QSet>
#include <QTimer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <QCoroQmlTask>
#include <QCoroTask>

#include "data/result.h"
#include "intake/auth_service.h"
#include "intake/order_service.h"
#include "intake/url_service.h"
#include "models/order_key.h"
#include "models/order_list_model.h"
#include "printing/printer_service.h"

class QQmlEngine;
class QJSEngine;

namespace tarvo {

class AudioService;
class DialogService;
class HealthModel;

/// Polls every order server, keeps the orders newest first and the selected order, alerts and
/// prints for orders still being processed, and sends the operator's actions.
///
/// An order is named by its server and id everywhere (OrderKey); the views hand back the key text
/// of the list's `orderKey` role. The next poll starts one interval after the previous one ended.
/// Each server stands on its own: one that fails keeps its orders listed as they were while the
/// others' are listed, alerted and printed; one that refuses its token stands by (is not asked)
/// until the operator logs in again, and polling stops only when every server stands by.
class OrderController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(tarvo::OrderListModel *orders READ orders CONSTANT)
    Q_PROPERTY(QString selectedOrderId READ selectedOrderId NOTIFY selectedOrderIdChanged)
    /// The selected order's key text, as the list's `orderKey` role gives it; empty for none.
    Q_PROPERTY(QString selectedOrderKey READ selectedOrderKey NOTIFY selectedOrderIdChanged)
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

    /// How one server did in one poll (see SourcePoll).
    enum class PollOutcome { Listed, Failed, Refused, StandingBy };
    Q_ENUM(PollOutcome)

    explicit OrderController(Services services, QObject *parent = nullptr);
    ~OrderController() override;
    static OrderController *create(QQmlEngine *, QJSEngine *);

    /// Starts the first fetch; polling follows from it.
    void onInit();

    [[nodiscard]] OrderListModel *orders() const { return m_orders; }
    [[nodiscard]] const QList<OrderModel> &newOrders() const { return m_newOrders; }
    [[nodiscard]] QString selectedOrderId() const;
    [[nodiscard]] QString selectedOrderKey() const;
    [[nodiscard]] const std::optional<OrderKey> &selectedKey() const { return m_selected; }
    /// The listed order with the selected key; none when no listed order has it.
    [[nodiscard]] std::optional<OrderModel> selectedOrder() const;
    [[nodiscard]] bool hasSelectedOrder() const { return selectedOrder().has_value(); }
    [[nodiscard]] QVariantMap selectedOrderView() const;
    [[nodiscard]] bool isPolling() const { return m_pollTimer.isActive(); }
    /// The new-order alert is on.
    [[nodiscard]] bool isAlerting() const;
    /// Base URLs of the servers that refused their token and wait for a new login.
    [[nodiscard]] const QSet<QString> &standingBy() const { return m_standingBy; }

    Q_INVOKABLE void selectOrder(const QString &orderKey);
    /// "accept" (stops the alert), "complete" or "update" for the listed order with that key;
    /// resolves once the server answered.
    Q_INVOKABLE QCoro::QmlTask updateOrder(const QString &orderKey, const QString &action);
    /// Moves the due time to now + `seconds` and sends it with the status "accepted".
    Q_INVOKABLE QCoro::QmlTask postponeOrder(const QString &orderKey, int seconds);
    /// Prints the order again, whether or not it was printed before.
    Q_INVOKABLE void printOrder(const QString &orderKey);
    /// The re-login dialog's action: logs the standing-by servers in again, then fetches.
    Q_INVOKABLE void refreshToken();

    /// One poll with its handling; what every tick runs.
    QCoro::Task<> fetchOrderData();
    /// Sends the action for `order` to the order's own server, fetches, then calls `onDone`.
    QCoro::Task<> updateOrder(OrderModel order, QString action, std::function<void()> onDone = {});
    QCoro::Task<> refreshTokenTask();

signals:
    void selectedOrderIdChanged();
    void selectedOrderChanged();
    void newOrdersChanged();
    /// One server's part of a poll: what it gave, and for Failed and Refused the fetch's message.
    void sourcePolled(const QString &baseUrl, tarvo::OrderController::PollOutcome outcome,
                      const QString &reason);
    /// A fetch and its handling ended (tests wait for it).
    void fetchFinished();

private:
    struct PollSummary {
        bool anyAsked = false;     ///< a server was asked and did not refuse: keep polling
        bool newlyRefused = false; ///< a server refused that had not been told to the operator
    };

    QCoro::Task<> fetch(bool retryStandingBy);
    PollSummary takeOutcomes(const QList<SourcePoll> &polls, bool retriedStandingBy);
    [[nodiscard]] QList<OrderModel> merged(const QList<SourcePoll> &polls) const;
    void startTimer();
    void stopTimer();
    void applyOrders(const QList<OrderModel> &fetched);
    bool hasNewOrder(const QList<OrderModel> &orders);
    void handleNewOrder();
    void handleFailure(const Result &result);
    void setSelected(const std::optional<OrderKey> &key);
    [[nodiscard]] std::optional<OrderModel> listed(const QString &orderKey) const;
    QCoro::Task<> printNewOrders(QList<OrderModel> orders);
    QCoro::Task<> reprint(OrderModel order);
    QCoro::Task<bool> logInAgain(QList<RemoteSource> sources);

    Services m_services;
    OrderListModel *m_orders;
    QList<OrderModel> m_newOrders;
    std::optional<OrderKey> m_selected;
    QSet<QString> m_standingBy;
    QTimer m_pollTimer;
};

} // namespace tarvo
