#include "intake/incoming_orders.h"

#include <algorithm>

#include "intake/order_server.h"
#include "intake/server_poller.h"
#include "models/order_status.h"
#include "services/audio_service.h"

namespace tarvo {
namespace {

QList<OrderModel> processing(const QList<OrderModel> &orders) {
    QList<OrderModel> pending;
    for (const OrderModel &order : orders) {
        if (OrderStatus::isProcessing(order.order_status))
            pending.append(order);
    }
    return pending;
}

} // namespace

IncomingOrders::IncomingOrders(ServerPoller *poller, PrinterService printer, AudioService *audio,
                               QObject *parent)
    : QObject(parent)
    , m_poller(poller)
    , m_printer(std::move(printer))
    , m_audio(audio) {
    m_audio->setParent(this);
    connect(m_audio, &AudioService::stateChanged, this, &IncomingOrders::alertChanged);
    connect(m_poller, &ServerPoller::answerApplied, this,
            [this](int, const QList<OrderModel> &orders) { onAnswer(orders); });
    connect(m_poller, &ServerPoller::ordersWithdrawn, this, &IncomingOrders::onWithdrawn);
}

IncomingOrders::~IncomingOrders() {
    // The child objects are deleted after this body has run, so m_audio is still alive here.
    m_audio->dispose();
}

void IncomingOrders::silence() {
    m_audio->stop();
}

bool IncomingOrders::isAlerting() const {
    return m_audio->isAlerting();
}

void IncomingOrders::onAnswer(const QList<OrderModel> &orders) {
    countWaiting();
    const QList<OrderModel> pending = processing(orders);
    if (pending.isEmpty())
        return;
    m_audio->play();
    print(pending);
    emit processingListed(pending);
}

// One server answered; what the others listed last counts as much for the journal, and a server
// that has not answered since the start may still list an order printed days ago.
ListedOrders IncomingOrders::listedEverywhere() const {
    ListedOrders listed;
    for (const OrderServer *server : m_poller->servers()) {
        if (!server->lastGood().isValid())
            listed.unheardServers.append(server->source().baseUrl);
        for (const OrderModel &order : server->orders())
            listed.orders.append(OrderKey::of(order));
    }
    return listed;
}

void IncomingOrders::onWithdrawn() {
    countWaiting();
    // The alert rang for an order that is no longer listed: it stops unless another still waits.
    if (m_waitingOrders == 0)
        m_audio->stop();
}

void IncomingOrders::countWaiting() {
    int waiting = 0;
    for (const OrderServer *server : m_poller->servers())
        waiting += static_cast<int>(
            std::count_if(server->orders().cbegin(), server->orders().cend(), [](const OrderModel &order) {
                return OrderStatus::isProcessing(order.order_status);
            }));
    if (waiting == m_waitingOrders)
        return;
    m_waitingOrders = waiting;
    emit alertChanged();
}

// Takes the list by value, because the coroutine may resume after onAnswer() and its argument are
// gone.
QCoro::Task<> IncomingOrders::print(QList<OrderModel> orders) {
    try {
        ListedOrders listed = listedEverywhere();
        co_await m_printer.printOrders(std::move(orders), std::move(listed));
    } catch (const std::exception &) {
        // The printer service has told the log and the operator, once per failure.
    }
}

} // namespace tarvo
