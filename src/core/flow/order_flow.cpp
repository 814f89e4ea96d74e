/*
 * Takes each server answer down one road: history, alert, printer, then the signals for the views.
 * The waits in m_waitingSince are rebuilt from what the poller's servers list at that moment,
 * while m_accepting and m_silenced are sets of keys that hold the sound back. review() turns these
 * three into the sound, the escalated flag and the timer's state; answers, withdrawn orders, the
 * operator's calls and the timer all lead to it. trackWaiting() has to run before it, as review()
 * reads what was just rebuilt. Receipts come back through a listener on the printer's ledger and
 * may end in autoAcceptable().
 */
#include "flow/order_flow.h"

#include <QPointer>

#include "alert/audio_service.h"
#include "config/station_config.h"
#include "history/order_history.h"
#include "intake/order_server.h"
#include "intake/server_poller.h"
#include "models/order_status.h"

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

// Counts from an arbitrary start, so a value means something only as a difference to another one.
std::chrono::milliseconds steadyNow() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
}

} // namespace

// The clock, the review interval and the history keep their defaults here; a caller that wants a
// history sets it afterwards.
OrderFlow::Options OrderFlow::optionsOf(const StationConfig &config) {
    Options options;
    options.escalateAfter = config.escalateAfter;
    options.autoAccept = config.autoAccept;
    return options;
}

OrderFlow::OrderFlow(ServerPoller *poller, PrinterService printer, AudioService *audio, Options options,
                     QObject *parent)
    : QObject(parent)
    , m_poller(poller)
    , m_printer(std::move(printer))
    , m_audio(audio)
    , m_options(std::move(options)) {
    // now() calls the clock without a check, and calling an empty std::function throws.
    if (!m_options.clock)
        m_options.clock = steadyNow;
    m_audio->setParent(this);
    connect(m_audio, &AudioService::stateChanged, this, &OrderFlow::alertChanged);
    connect(m_poller, &ServerPoller::answerApplied, this, &OrderFlow::onAnswer);
    connect(m_poller, &ServerPoller::ordersWithdrawn, this, &OrderFlow::onWithdrawn);
    // The listener is not taken back in the destructor. The guarded pointer turns null with this
    // object, so a receipt reported later is ignored.
    QPointer<OrderFlow> self(this);
    m_printer.ledger().addReceiptListener([self](const OrderModel &order, bool automatic) {
        if (self)
            self->onPrinted(order, automatic);
    });
    // Sets the interval only; review() starts the timer once something rings.
    m_review.setInterval(m_options.review);
    connect(&m_review, &QTimer::timeout, this, &OrderFlow::review);
}

OrderFlow::OrderFlow(ServerPoller *poller, PrinterService printer, AudioService *audio, QObject *parent)
    : OrderFlow(poller, std::move(printer), audio, Options{}, parent) {}

OrderFlow::~OrderFlow() {
    // The audio service is a child, deleted by the QObject base after this body, so it still
    // exists here.
    m_audio->dispose();
}

void OrderFlow::accepting(const OrderKey &order) {
    m_accepting.insert(order.text());
    review();
}

void OrderFlow::silenceFor(std::chrono::milliseconds span) {
    // A snapshot of the keys waiting now: an order that arrives later is not in it and rings. It
    // replaces an earlier silence together with its end.
    m_silenced = QSet<QString>(m_waitingSince.keyBegin(), m_waitingSince.keyEnd());
    // Has to be set before review(), which would find the old end already past and drop the new
    // silence at once.
    m_silencedUntil = now() + span;
    review();
    emit alertChanged();
}

void OrderFlow::setEscalateAfter(std::chrono::milliseconds wait) {
    m_options.escalateAfter = wait;
    review();
}

bool OrderFlow::isAlerting() const {
    return m_audio->isAlerting();
}

std::optional<std::chrono::milliseconds> OrderFlow::waitedFor(const OrderKey &order) const {
    const auto since = m_waitingSince.find(order.text());
    if (since == m_waitingSince.end())
        return std::nullopt;
    return now() - *since;
}

QSet<QString> OrderFlow::overdueOrders() const {
    QSet<QString> overdue;
    // Without this, a wait of zero would make every waiting order overdue at once.
    if (m_options.escalateAfter.count() <= 0)
        return overdue;
    const std::chrono::milliseconds at = now();
    for (auto it = m_waitingSince.cbegin(); it != m_waitingSince.cend(); ++it) {
        // With a limit of 120000 ms, an order waiting since 1000 is overdue from 121000 on, the
        // limit itself included.
        if (at - it.value() >= m_options.escalateAfter)
            overdue.insert(it.key());
    }
    return overdue;
}

void OrderFlow::onAnswer(int serverId, const QList<OrderModel> &orders) {
    // Recorded first, so that a page reading the history finds what the views are about to show.
    if (m_options.history)
        m_options.history->recordAnswer(orders);
    alertOn(orders);
    const QList<OrderModel> pending = processing(orders);
    if (!pending.isEmpty()) {
        // The task is not awaited: printing may go on after the signals below. The coroutine holds
        // its own copy of the list.
        print(pending);
        emit processingListed(pending);
    }
    emit answered(serverId, orders);
}

void OrderFlow::alertOn(const QList<OrderModel> &orders) {
    // An order still being processed in this answer loses its exemption and rings again, as its
    // acceptance has not shown up at the server.
    for (const OrderModel &order : orders)
        m_accepting.remove(OrderKey::of(order).text());
    trackWaiting();
    review();
}

void OrderFlow::review() {
    const std::chrono::milliseconds at = now();
    if (at >= m_silencedUntil && !m_silenced.isEmpty()) {
        m_silenced.clear();
        emit alertChanged();
    }
    bool ring = false;
    // One order that is neither silenced nor being accepted is enough to ring, whatever holds the
    // others back.
    for (auto it = m_waitingSince.cbegin(); it != m_waitingSince.cend(); ++it)
        ring = ring || (!m_silenced.contains(it.key()) && !m_accepting.contains(it.key()));
    const bool urgent = ring && !overdueOrders().isEmpty();
    if (ring) {
        m_audio->play(urgent ? AudioService::Level::Urgent : AudioService::Level::Normal);
        // Starting a running timer restarts it, so the next look comes a full interval after this
        // one.
        m_review.start();
    } else {
        m_audio->stop();
        // While quiet orders still wait, a running timer goes on, so the end of a silence is
        // noticed without a new answer.
        if (m_waitingSince.isEmpty())
            m_review.stop();
    }
    // Acts on the change alone: escalated() comes once per rise, not at every review.
    if (urgent != m_escalated) {
        m_escalated = urgent;
        emit alertChanged();
        if (urgent)
            emit escalated();
    }
    emit reviewed();
}

// One server answered; what the others listed last counts as much for the journal, and a server
// that has not answered since the start may still list an order printed days ago.
ListedOrders OrderFlow::listedEverywhere() const {
    ListedOrders listed;
    for (const OrderServer *server : m_poller->servers()) {
        if (!server->lastGood().isValid())
            listed.unheardServers.append(server->source().baseUrl);
        for (const OrderModel &order : server->orders())
            listed.orders.append(OrderKey::of(order));
    }
    return listed;
}

void OrderFlow::onWithdrawn() {
    trackWaiting();
    review();
}

// An order waits from the first answer that lists it being processed, until one lists it otherwise.
void OrderFlow::trackWaiting() {
    QHash<QString, std::chrono::milliseconds> waiting;
    const std::chrono::milliseconds at = now();
    for (const OrderServer *server : m_poller->servers()) {
        for (const OrderModel &order : server->orders()) {
            if (!OrderStatus::isProcessing(order.order_status))
                continue;
            const QString key = OrderKey::of(order).text();
            // An order already waiting keeps its first time: one known since 1000 stays at 1000
            // when seen at 6000, a new one gets 6000. One that was missing in between starts
            // afresh.
            waiting.insert(key, m_waitingSince.value(key, at));
        }
    }
    const bool countChanged = waiting.size() != m_waitingSince.size();
    m_waitingSince = std::move(waiting);
    // Forgets acceptances of orders that no longer wait, so the set cannot grow with finished
    // orders.
    for (auto it = m_accepting.begin(); it != m_accepting.end();)
        it = m_waitingSince.contains(*it) ? std::next(it) : m_accepting.erase(it);
    if (countChanged)
        emit alertChanged();
}

QCoro::Task<> OrderFlow::print(QList<OrderModel> orders) {
    try {
        ListedOrders listed = listedEverywhere();
        co_await m_printer.printOrders(std::move(orders), std::move(listed));
    } catch (const std::exception &) {
        // The printer service has told the log and the operator, once per failure.
    }
}

// Only the station whose receipt went out whole hears of it: with a shop register, the others of
// the shop never print it, so they never accept it either.
void OrderFlow::onPrinted(const OrderModel &order, bool automatic) {
    // A reprint is no sign of a new order, and the status is the one the order had when it was
    // handed to the printer.
    if (!automatic || !m_options.autoAccept || !OrderStatus::isProcessing(order.order_status))
        return;
    emit autoAcceptable(order);
}

} // namespace tarvo
