#include "controllers/order_controller.h"

#include <memory>

#include <QDebug>
#include <QPointer>

#include "alert/audio_service.h"
#include "config/station_config.h"
#include "data/api_client.h"
#include "flow/order_flow.h"
#include "intake/server_poller.h"
#include "models/order_status.h"
#include "platform/operator_activity.h"
#include "presentation/order_presenter.h"
#include "reporting/log_service.h"
#include "services/dialog_service.h"
#include "system/date_time.h"

namespace tarvo {
namespace {

void logError(const QString &what, const std::exception &error) {
    const QString text = what + QString::fromUtf8(error.what());
    LogService::save(text);
    qWarning().noquote() << text;
}

// The comparison is exact, so "Accept" with a capital names no action and updateOrder() sends
// nothing.
std::optional<OrderController::Action> actionNamed(const QString &word) {
    if (word == QLatin1String("accept"))
        return OrderController::Action::Accept;
    if (word == QLatin1String("complete"))
        return OrderController::Action::Complete;
    if (word == QLatin1String("update"))
        return OrderController::Action::Update;
    return std::nullopt;
}

// Sends one action and keeps why it failed in `failure` (left empty when the server took it).
QCoro::Task<> send(OrderService orders, OrderModel order, OrderController::Action action,
                   std::shared_ptr<QString> failure) {
    // Exceptions are caught here because act() learns the outcome from `failure` alone.
    try {
        Result result;
        // Accept and Update share acceptOrder(): a new time differs only in the order_for_time its
        // caller has already put into the order.
        if (action == OrderController::Action::Complete)
            result = co_await orders.completeOrder(std::move(order));
        else
            result = co_await orders.acceptOrder(std::move(order));
        // A refusal may come without a QString reason; a general one then fills `failure`, which
        // would otherwise read as success.
        if (!result.success) {
            const QString *reason = result.dataAs<QString>();
            *failure = reason ? *reason : QStringLiteral("the server did not take it");
        }
    } catch (const std::exception &error) {
        logError(QStringLiteral("Updating an order failed: "), error);
        *failure = QStringLiteral("the order could not be sent");
    }
}

// The card's words for a failed action: "Accept failed: the server refused (401). Try again".
QString failureText(OrderController::Action action, const QString &reason) {
    QString what = QStringLiteral("Accept");
    if (action == OrderController::Action::Complete)
        what = QStringLiteral("Ready");
    else if (action == OrderController::Action::Update)
        what = QStringLiteral("New time");
    // Both texts go in with one arg() call, so a percent sign followed by a digit in the server's
    // reason is left alone.
    return QStringLiteral("%1 failed: %2. Try again").arg(what, reason);
}

// Gives QML a finished task for a request that is turned down, so the caller can treat it like one
// that was sent.
QCoro::Task<> nothingToDo() {
    co_return;
}

} // namespace

OrderController::OrderController(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_reprinter(m_services.printer, m_services.dialogs)
    , m_orders(new OrderListModel(this))
    , m_activity(new OperatorActivity(this)) {
    ServerPoller *poller = m_services.poller;
    // Once the answer was recorded, alerted and sent to the printer.
    connect(m_services.flow, &OrderFlow::answered, this,
            [this](int, const QList<OrderModel> &answer) { takeAnswer(answer); });
    connect(poller, &ServerPoller::pollFinished, this, [this] { m_started = true; });
    connect(poller, &ServerPoller::ordersWithdrawn, this, [this] {
        m_orders->replaceAll(m_services.poller->listedOrders());
        setWaiting(stillWaiting(m_waiting));
    });
    connect(poller, &ServerPoller::loginRefused, this, &OrderController::askForLogin);
    // The cards' short server labels tell apart the servers followed now.
    connect(poller, &ServerPoller::serversChanged, this, [this] {
        QStringList servers;
        for (const OrderServer *server : m_services.poller->servers())
            servers.append(server->canonicalUrl());
        m_orders->setServers(servers);
    });
    connect(m_services.flow, &OrderFlow::alertChanged, this, &OrderController::alertChanged);
    connect(m_services.flow, &OrderFlow::reviewed, this, &OrderController::markWaits);
    connect(m_services.flow, &OrderFlow::autoAcceptable, this,
            [this](const OrderModel &order) { acceptAutomatically(order); });
    // Made after the road started: what the servers listed so far shows as a first answer would.
    if (const QList<OrderModel> listed = poller->listedOrders(); !listed.isEmpty())
        takeAnswer(listed);
    connect(m_orders, &QAbstractItemModel::rowsInserted, this, &OrderController::selectedOrderChanged);
    connect(m_orders, &QAbstractItemModel::rowsRemoved, this, &OrderController::selectedOrderChanged);
    connect(m_orders, &QAbstractItemModel::dataChanged, this, &OrderController::selectedOrderChanged);
}

// One server's fresh answer: listed in place, and its new orders shown or announced.
void OrderController::takeAnswer(const QList<OrderModel> &answer) {
    // Must come first: the selection and waiting steps below read the list model, which has to
    // hold this answer by then.
    showListed();
    QSet<QString> fresh;
    bool processing = false;
    for (const OrderModel &order : answer) {
        const OrderKey key = OrderKey::of(order);
        const bool isProcessing = OrderStatus::isProcessing(order.order_status);
        // Counted before the skip below, so orders already seen or without an id count too.
        processing = processing || isProcessing;
        // An order is new once: after its key is in m_seen, a later return to processing does not
        // announce it again. With A seen, B new and processing, and C new but completed, `fresh`
        // becomes {B} while both B and C are remembered.
        if (!key.orderId || m_seen.contains(key.text()))
            continue;
        m_seen.insert(key.text());
        if (isProcessing)
            fresh.insert(key.text());
    }
    // Orders found before the first poll has finished go into m_seen without being announced; they
    // can only move the selection.
    if (!m_started) {
        if (processing)
            selectNewestProcessing();
        return;
    }
    // The old and the fresh keys are filtered together, which also drops orders settled since the
    // last answer. Two waiting, one of them now accepted, plus one fresh processing order leaves
    // two.
    setWaiting(stillWaiting(m_waiting + fresh));
    // With the operator at the screen the selection is left alone, and newOrdersNotice() does the
    // telling.
    if (!fresh.isEmpty() && !operatorPresent())
        showNewOrders();
}

void OrderController::showListed() {
    const QList<OrderModel> listed = m_services.poller->listedOrders();
    // Answers that list nothing at all leave the orders on screen as they were.
    if (listed.isEmpty())
        return;
    // A first selection, so that the details are not empty; selectNewestProcessing() may still
    // move it during the start.
    if (!m_selected)
        setSelected(OrderKey::of(listed.first()));
    // The list model's own change signals tell the details view when the selected order changed.
    m_orders->replaceAll(listed);
}

// At start, the newest order still being processed takes the selection.
void OrderController::selectNewestProcessing() {
    for (const OrderModel &order : m_orders->orders()) {
        if (OrderStatus::isProcessing(order.order_status)) {
            const OrderKey newest = OrderKey::of(order);
            if (newest.orderId)
                setSelected(newest);
            // The first processing order decides, even if it has no id; the selection then stays
            // where it was.
            return;
        }
    }
}

QSet<QString> OrderController::stillWaiting(const QSet<QString> &waiting) const {
    QSet<QString> kept;
    for (const OrderModel &order : m_orders->orders()) {
        const QString key = OrderKey::of(order).text();
        // A key is kept while its order is both listed and processing, so the result is a subset
        // of `waiting`.
        if (waiting.contains(key) && OrderStatus::isProcessing(order.order_status))
            kept.insert(key);
    }
    return kept;
}

void OrderController::setWaiting(QSet<QString> waiting) {
    if (waiting == m_waiting)
        return;
    m_waiting = std::move(waiting);
    emit newOrdersChanged();
}

void OrderController::setPointerOverOrders(bool over) {
    if (over == m_pointerOverOrders)
        return;
    m_pointerOverOrders = over;
    emit pointerOverOrdersChanged();
}

bool OrderController::operatorPresent() const {
    // Either sign is enough: the pointer resting over the orders, or operator activity within the
    // configured span.
    return m_pointerOverOrders || m_activity->within(m_services.presence);
}

QString OrderController::newOrdersNotice() const {
    if (m_waiting.isEmpty())
        return {};
    return m_waiting.size() == 1 ? QStringLiteral("1 new order")
                                 : QStringLiteral("%1 new orders").arg(m_waiting.size());
}

void OrderController::showOrder(const QString &orderKey) {
    selectOrder(orderKey);
    // selectOrder() leaves the selection alone when it cannot read the key, so this check avoids
    // scrolling to an order that was not selected.
    if (selectedOrderKey() == orderKey)
        emit orderBroughtIntoView(orderKey);
}

// The list is newest first: its first waiting order is the newest.
void OrderController::showNewOrders() {
    for (const OrderModel &order : m_orders->orders()) {
        const OrderKey key = OrderKey::of(order);
        if (m_waiting.contains(key.text())) {
            // The whole set is cleared, not just this order's key: showing the newest settles the
            // notice for all of them.
            setWaiting({});
            setSelected(key);
            emit orderBroughtIntoView(key.text());
            return;
        }
    }
    // Reached when none of the waiting orders is listed any more; the notice would point at
    // nothing.
    setWaiting({});
}

// A refusal of the station's name and secret is cured in the settings file, which Refresh reads
// again; any other failed login only needs another try.
void OrderController::askForLogin() {
    QStringList refused;
    QStringList failed;
    for (const OrderServer *server : m_services.poller->servers()) {
        // Servers that do not stand by are left out, so if none does, no paragraph is written and
        // no dialog opens.
        if (!server->standsBy())
            continue;
        if (ApiClient::isRefusal(server->reason()))
            refused.append(server->shownUrl());
        else
            failed.append(server->shownUrl());
    }
    QStringList paragraphs;
    if (!refused.isEmpty()) {
        const QString file = StationConfig::configFilePath();
        paragraphs.append(
            QStringLiteral("%1 refused the station's login name and secret, so its orders are not fetched. "
                           "Check name and secret under [login] in %2; Refresh reads them again and logs in.")
                .arg(refused.join(QStringLiteral(", ")),
                     file.isEmpty()
                         ? QStringLiteral("the settings file (none was found: "
                                          "tarvo-station --check-config tells where it is looked for)")
                         : file));
    }
    if (!failed.isEmpty()) {
        paragraphs.append(QStringLiteral("The station could not log in to %1, so its orders are not fetched. "
                                         "Press Refresh to try again.")
                              .arg(failed.join(QStringLiteral(", "))));
    }
    if (paragraphs.isEmpty())
        return;
    // Added after the check for emptiness, which it would defeat. Two refused servers and one
    // failed login give three paragraphs: the refusals joined by a comma, the failure, and this
    // line.
    paragraphs.append(QStringLiteral("The other servers' orders come in as usual."));
    m_services.dialogs->showRefreshDialog(paragraphs.join(QLatin1Char('\n')));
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
    // Looked up at each call, so the details follow the listed version. There is no value while
    // the selected order is missing from the list, although its key is kept.
    return m_orders->find(*m_selected);
}

OrderDetailsView OrderController::selectedOrderView() const {
    const std::optional<OrderModel> order = selectedOrder();
    return order ? OrderPresenter::details(*order, m_orders->servers()) : OrderDetailsView();
}

std::optional<OrderModel> OrderController::listed(const QString &orderKey) const {
    const std::optional<OrderKey> key = OrderKey::fromText(orderKey);
    // Unreadable text and a key that is not listed end the same way: a warning and no order, on
    // which the callers send and print nothing.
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
    // A waiting order the operator picks himself needs the notice no more.
    if (m_waiting.contains(key->text())) {
        // Works on a copy because setWaiting() compares with m_waiting; removing the key in place
        // would look like no change and the notice would not update.
        QSet<QString> waiting = m_waiting;
        waiting.remove(key->text());
        setWaiting(waiting);
    }
    // The key does not have to be listed; the details stay empty until an order with it is.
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
    // Counted from now, not from the time the order was due before: 900 seconds chosen at 18:00
    // make it due at 18:15.
    order->order_for_time = formatLocalDueTime(QDateTime::currentDateTime().addSecs(seconds));
    // Shown at once; the fetch after the update brings the server's own version.
    QList<OrderModel> shown = m_orders->orders();
    for (OrderModel &entry : shown) {
        if (key.names(entry))
            entry.order_for_time = order->order_for_time;
    }
    // The whole list goes back through the model so that its change signals reach the card and the
    // details. act() sends the same time, as it gets the order changed above.
    m_orders->replaceAll(shown);
    return act(*order, Action::Update);
}

NewTimeEffectView OrderController::newTimeEffect(const QString &orderKey, int seconds) const {
    const std::optional<OrderKey> key = OrderKey::fromText(orderKey);
    const std::optional<OrderModel> order = key ? m_orders->find(*key) : std::nullopt;
    return order ? OrderPresenter::newTimeEffect(*order, QDateTime::currentDateTime(), seconds)
                 : NewTimeEffectView();
}

QCoro::Task<> OrderController::act(OrderModel order, Action action) {
    QPointer<OrderController> self(this);
    const OrderKey key = OrderKey::of(order);
    // A new try settles what the last one left on the card.
    m_orders->setActionFailure(key, {});
    if (action == Action::Accept || action == Action::Update)
        m_services.flow->accepting(key);
    const OrderService orders = m_services.orders;
    const QString baseUrl = order.url.value_or(QString());
    auto failure = std::make_shared<QString>();
    std::function<QCoro::Task<>()> sending = [orders, order, action, failure] {
        return send(orders, order, action, failure);
    };
    co_await m_services.poller->afterAction(baseUrl, std::move(sending));
    if (!self || failure->isEmpty())
        co_return;
    // A reply the station could not read may still have been taken: the fetch after it tells.
    const std::optional<OrderModel> now = m_orders->find(key);
    const QString wanted =
        action == Action::Complete ? QStringLiteral("completed") : QStringLiteral("accepted");
    const bool taken = action != Action::Update && now &&
                       OrderStatus::of(now->order_status) != OrderStatus::of(order.order_status) &&
                       now->order_status.value_or(QString()).trimmed().toLower() == wanted;
    // Told after that fetch, so the fetch does not take it away again.
    if (!taken)
        m_orders->setActionFailure(key, failureText(action, *failure));
}

bool OrderController::alertRinging() const {
    return m_services.flow->isAlerting();
}

bool OrderController::alertSilenced() const {
    return m_services.flow->isSilenced();
}

QString OrderController::unheardAlertNotice() const {
    const AudioService &alert = m_services.flow->alert();
    const int waiting = m_services.flow->waitingOrders();
    if (alert.state() != AudioService::State::Muted || waiting == 0)
        return {};
    return QStringLiteral("No sound (%1): %2 waiting")
        .arg(alert.muteReason(),
             waiting == 1 ? QStringLiteral("1 order") : QStringLiteral("%1 orders").arg(waiting));
}

void OrderController::silenceAlert() {
    m_services.flow->silenceFor(silenceSpan);
}

// The cards of the orders waiting too long say for how long, in whole minutes.
void OrderController::markWaits() {
    QHash<QString, QString> notes;
    for (const QString &keyText : m_services.flow->overdueOrders()) {
        const std::optional<OrderKey> key = OrderKey::fromText(keyText);
        const std::optional<std::chrono::milliseconds> waited =
            key ? m_services.flow->waitedFor(*key) : std::nullopt;
        if (waited)
            notes.insert(keyText,
                         QStringLiteral("Waiting %1 min")
                             .arg(std::chrono::duration_cast<std::chrono::minutes>(*waited).count()));
    }
    m_orders->setWaitNotes(notes);
}

// Its receipt printed whole here: the order is accepted as the operator's Accept (or the new time
// of the set span) would, and its card says so once its server lists it accepted.
QCoro::Task<> OrderController::acceptAutomatically(OrderModel order) {
    QPointer<OrderController> self(this);
    const OrderKey key = OrderKey::of(order);
    Action action = Action::Accept;
    // With a span the order goes out as a new time counted from now: 45 minutes at 18:00 make it
    // due at 18:45. Without one it is a plain accept that keeps the time ordered for.
    if (m_services.autoAcceptSpan.count() > 0) {
        action = Action::Update;
        order.order_for_time = formatLocalDueTime(QDateTime::currentDateTime().addSecs(
            std::chrono::duration_cast<std::chrono::seconds>(m_services.autoAcceptSpan).count()));
    }
    // Passed as a copy, so `order` still holds the status from before the try for the comparison
    // below.
    co_await act(order, action);
    if (!self)
        co_return;
    const std::optional<OrderModel> now = m_orders->find(key);
    // act() returns no outcome, so the list decides: the card is marked when the order is listed
    // with another status. An order that is unchanged or no longer listed is logged instead.
    if (now && OrderStatus::of(now->order_status) != OrderStatus::of(order.order_status))
        m_orders->setAcceptedAutomatically(key);
    else
        LogService::save(
            QStringLiteral("Order %1 of %2 could not be accepted automatically; it waits for the operator")
                .arg(key.orderId.value_or(QString()), key.baseUrl));
}

void OrderController::printOrder(const QString &orderKey) {
    const std::optional<OrderModel> order = listed(orderKey);
    if (!order)
        return;
    if (const std::optional<ReprintChoiceView> question = m_reprinter.question(*order))
        emit reprintAsked(*question);
    else
        m_reprinter.printChecked(*order);
}

void OrderController::printOrderOn(const QString &orderKey, const QStringList &printers) {
    if (const std::optional<OrderModel> order = listed(orderKey))
        m_reprinter.printOn(*order, printers);
}

void OrderController::refreshToken() {
    // The settings are read before the login starts, so a corrected name or secret counts for this
    // very try.
    try {
        StationConfig::reloadLogin();
    } catch (const std::exception &error) {
        // The login goes on with the name and secret read before; the dialog will ask again.
        logError(QStringLiteral("Reading the login settings again failed: "), error);
    }
    m_services.poller->logInAgain();
}

} // namespace tarvo
