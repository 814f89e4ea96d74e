#pragma once

#include <chrono>
#include <optional>

#include <QObject>
#include <QSet>

#include <QCoroQmlTask>
#include <QCoroTask>

#include "controllers/reprinter.h"
#include "intake/order_service.h"
#include "models/order_key.h"
#include "presentation/new_time_effect_view.h"
#include "presentation/order_details_view.h"
#include "presentation/order_list_model.h"
#include "presentation/reprint_choice_view.h"
#include "printing/printer_service.h"

namespace tarvo {

class DialogService;
class OrderFlow;
class OperatorActivity;
class ServerPoller;

/// The orders page's state: the listed orders newest first, the selected order, and the operator's
/// actions on them, each sent to the order's own server.
///
/// The servers' orders come from the poller; the alert and the automatic receipts from
/// OrderFlow. An order is named by its server and id everywhere (OrderKey); the views hand
/// back the key text of the list's `orderKey` role.
///
/// The list stays where the operator left it. At start the newest order still being processed is
/// selected; later, an order listed for the first time while being processed takes the selection
/// only while the operator is away: no pointer rests over the orders and no key, touch or click came
/// for a while. Otherwise it waits behind the "new orders" notice, which takes the operator there
/// with one tap.
class OrderController : public QObject {
    Q_OBJECT
    Q_PROPERTY(tarvo::OrderListModel *orders READ orders CONSTANT)
    Q_PROPERTY(QString selectedOrderId READ selectedOrderId NOTIFY selectedOrderIdChanged)
    /// The selected order's key text, as the list's `orderKey` role gives it; empty for none.
    Q_PROPERTY(QString selectedOrderKey READ selectedOrderKey NOTIFY selectedOrderIdChanged)
    Q_PROPERTY(bool hasSelectedOrder READ hasSelectedOrder NOTIFY selectedOrderChanged)
    Q_PROPERTY(tarvo::OrderDetailsView selectedOrder READ selectedOrderView NOTIFY selectedOrderChanged)
    /// New orders still being processed that came while the operator was busy, not yet shown.
    Q_PROPERTY(int newOrderCount READ newOrderCount NOTIFY newOrdersChanged)
    /// "1 new order", "3 new orders"; empty while there is none.
    Q_PROPERTY(QString newOrdersNotice READ newOrdersNotice NOTIFY newOrdersChanged)
    /// Set by the orders page while a pointer rests over it: the operator is there, reading.
    Q_PROPERTY(bool pointerOverOrders READ pointerOverOrders WRITE setPointerOverOrders NOTIFY
                   pointerOverOrdersChanged)
    /// The alert rings for orders waiting: "Silence 2 minutes" has something to quiet.
    Q_PROPERTY(bool alertRinging READ alertRinging NOTIFY alertChanged)
    /// "Silence" holds the sound back for orders that still wait.
    Q_PROPERTY(bool alertSilenced READ alertSilenced NOTIFY alertChanged)
    /// "No sound (no sound output): 2 orders wait" while orders wait and the alert cannot be heard,
    /// so that it is seen; empty otherwise.
    Q_PROPERTY(QString unheardAlertNotice READ unheardAlertNotice NOTIFY alertChanged)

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
        OrderFlow *flow = nullptr; ///< the orders' road, whose answers the list follows
        OrderService orders;
        PrinterService printer;
        DialogService *dialogs = nullptr;
        /// How long after the operator's last input a new order leaves the selection alone.
        std::chrono::milliseconds presence{60000};
        /// The due time an order accepted by itself gets from the moment it is accepted; zero
        /// keeps the time ordered for.
        std::chrono::minutes autoAcceptSpan{0};
    };

    /// How long "Silence" quiets the orders waiting when it is pressed.
    static constexpr std::chrono::minutes silenceSpan{2};

    explicit OrderController(Services services, QObject *parent = nullptr);

    [[nodiscard]] OrderListModel *orders() const { return m_orders; }
    [[nodiscard]] QString selectedOrderId() const;
    [[nodiscard]] QString selectedOrderKey() const;
    [[nodiscard]] const std::optional<OrderKey> &selectedKey() const { return m_selected; }
    /// The listed order with the selected key; none when no listed order has it.
    [[nodiscard]] std::optional<OrderModel> selectedOrder() const;
    [[nodiscard]] bool hasSelectedOrder() const { return selectedOrder().has_value(); }
    [[nodiscard]] OrderDetailsView selectedOrderView() const;
    [[nodiscard]] int newOrderCount() const { return static_cast<int>(m_waiting.size()); }
    [[nodiscard]] QString newOrdersNotice() const;
    [[nodiscard]] bool pointerOverOrders() const { return m_pointerOverOrders; }
    void setPointerOverOrders(bool over);
    /// Whether the operator is at the orders: a pointer rests over them, or input came lately.
    [[nodiscard]] bool operatorPresent() const;
    [[nodiscard]] bool alertRinging() const;
    [[nodiscard]] bool alertSilenced() const;
    [[nodiscard]] QString unheardAlertNotice() const;

    /// "Silence 2 minutes": stops the sound for the orders waiting now; a new order rings at once.
    Q_INVOKABLE void silenceAlert();

    Q_INVOKABLE void selectOrder(const QString &orderKey);
    /// Selects the order and scrolls its card into view, as a click on its desktop notification asks.
    Q_INVOKABLE void showOrder(const QString &orderKey);
    /// The notice's tap: selects the newest of the waiting new orders and forgets them all.
    Q_INVOKABLE void showNewOrders();
    /// "accept", "complete" or "update" for the listed order with that key; resolves once the
    /// server answered and its orders were fetched again. Another word sends nothing.
    Q_INVOKABLE QCoro::QmlTask updateOrder(const QString &orderKey, const QString &action);
    /// Moves the due time to now + `seconds` and sends it with the status "accepted".
    Q_INVOKABLE QCoro::QmlTask postponeOrder(const QString &orderKey, int seconds);
    /// What postponeOrder with these `seconds` would set, as the time dialog tells it before the
    /// operator chooses (see OrderPresenter::newTimeEffect); empty for an order not listed.
    Q_INVOKABLE tarvo::NewTimeEffectView newTimeEffect(const QString &orderKey, int seconds) const;
    /// Prints the order again, whether or not it was printed before: at once where one printer can
    /// print it, otherwise after asking which printers (reprintAsked).
    Q_INVOKABLE void printOrder(const QString &orderKey);
    /// The reprint dialog's answer: prints the order again on each of `printers`.
    Q_INVOKABLE void printOrderOn(const QString &orderKey, const QStringList &printers);
    /// The re-login dialog's action: logs the servers that refused their login in again.
    Q_INVOKABLE void refreshToken();

    /// Sends `action` for `order` to the order's own server, then fetches that server's orders.
    QCoro::Task<> act(OrderModel order, Action action);

signals:
    void selectedOrderIdChanged();
    void selectedOrderChanged();
    void newOrdersChanged();
    void pointerOverOrdersChanged();
    void alertChanged();
    /// The station took the operator to this order: the list scrolls its card into view.
    void orderBroughtIntoView(const QString &orderKey);
    /// A reprint waits for the operator to choose its printers.
    void reprintAsked(const tarvo::ReprintChoiceView &choice);

private:
    void takeAnswer(const QList<OrderModel> &answer);
    void showListed();
    void selectNewestProcessing();
    /// Those of `waiting` that are still listed and still being processed.
    [[nodiscard]] QSet<QString> stillWaiting(const QSet<QString> &waiting) const;
    void setWaiting(QSet<QString> waiting);
    void askForLogin();
    void setSelected(const std::optional<OrderKey> &key);
    [[nodiscard]] std::optional<OrderModel> listed(const QString &orderKey) const;
    void markWaits();
    QCoro::Task<> acceptAutomatically(OrderModel order);

    Services m_services;
    Reprinter m_reprinter;
    OrderListModel *m_orders;
    std::optional<OrderKey> m_selected;
    OperatorActivity *m_activity;
    /// Every order listed since the start, by key text: an order is new once.
    QSet<QString> m_seen;
    /// The new orders behind the notice, by key text.
    QSet<QString> m_waiting;
    /// False until the first poll ended: until then the newest order being processed is selected.
    bool m_started = false;
    bool m_pointerOverOrders = false;
};

} // namespace tarvo
