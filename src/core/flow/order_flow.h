#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QTimer>

#include <QCoroTask>

#include "models/order_key.h"
#include "models/order_model.h"
#include "printing/printer_service.h"

namespace tarvo {

class AudioService;
class OrderHistory;
class StationConfig;
class ServerPoller;

/// The road of the orders a server lists, read top to bottom in onAnswer(): the history records
/// them, the alert follows the orders still being processed, however many servers list them, and the
/// printer prints each such order once. The views hear of the answer last (answered()).
///
/// The alert rings while at least one order waits to be accepted and no one silenced it; it stops
/// when the last leaves "processing" (accepted here, elsewhere, or its server removed). An order
/// that waits longer than `escalateAfter` makes the alert urgent: the urgent sound, and escalated()
/// for the window. "Silence" quiets the orders waiting at that moment for a while; an order that
/// comes after rings at once. An order whose receipt printed whole may be handed on to be accepted
/// by itself (autoAcceptable()); one whose receipt failed never is.
class OrderFlow : public QObject {
    Q_OBJECT

public:
    /// The time the waits are measured by; steady, so a clock set back changes no wait.
    using Clock = std::function<std::chrono::milliseconds()>;

    struct Options {
        /// An order waiting this long raises the alert; zero never.
        std::chrono::milliseconds escalateAfter{0};
        /// Hands orders whose receipt printed whole to autoAcceptable().
        bool autoAccept = false;
        /// The steady clock by default; tests bring their own.
        Clock clock;
        /// How often the waits are looked at between polls.
        std::chrono::milliseconds review{5000};
        /// Where each answer is recorded; none keeps no history.
        OrderHistory *history = nullptr;
    };

    /// What the installation settings ask for.
    [[nodiscard]] static Options optionsOf(const StationConfig &config);

    /// Takes ownership of `audio`.
    OrderFlow(ServerPoller *poller, PrinterService printer, AudioService *audio, Options options,
              QObject *parent = nullptr);
    OrderFlow(ServerPoller *poller, PrinterService printer, AudioService *audio, QObject *parent = nullptr);
    ~OrderFlow() override;

    /// The operator is accepting `order`: the alert stops for it until its server answers again,
    /// and rings on for the others that still wait.
    void accepting(const OrderKey &order);
    /// Stops the sound for the orders waiting now, for `span`; a new order rings at once.
    void silenceFor(std::chrono::milliseconds span);
    /// An order waiting this long raises the alert from now on; zero never.
    void setEscalateAfter(std::chrono::milliseconds wait);
    /// Looks at the waits again: rings, raises or stops the alert as they say. The review timer
    /// and every answer call it.
    void review();

    [[nodiscard]] bool isAlerting() const;
    /// Whether an order has waited longer than the set time.
    [[nodiscard]] bool isEscalated() const { return m_escalated; }
    /// Whether "Silence" holds the sound back for some waiting orders now.
    [[nodiscard]] bool isSilenced() const { return !m_silenced.isEmpty(); }
    /// What the alert does now: silent, ringing or muted (with its reason).
    [[nodiscard]] const AudioService &alert() const { return *m_audio; }
    [[nodiscard]] AudioService &alert() { return *m_audio; }
    /// Orders still being processed that the servers list, however many servers.
    [[nodiscard]] int waitingOrders() const { return static_cast<int>(m_waitingSince.size()); }
    /// How long the order has waited to be accepted, counted from when the station first listed it
    /// so; none for an order not waiting.
    [[nodiscard]] std::optional<std::chrono::milliseconds> waitedFor(const OrderKey &order) const;
    /// The orders waiting longer than the set time, by key text.
    [[nodiscard]] QSet<QString> overdueOrders() const;

signals:
    /// One server's answer went down the road (recorded, alerted, sent to the printer): what the
    /// views show follows it.
    void answered(int serverId, const QList<tarvo::OrderModel> &orders);
    /// The alert's state or the number of orders waiting changed.
    void alertChanged();
    /// An order has now waited longer than the set time: the window should come forward.
    void escalated();
    /// The waits were looked at again (review()): how long each has waited changed.
    void reviewed();
    /// An answer listed orders still being processed, newest first.
    void processingListed(const QList<tarvo::OrderModel> &orders);
    /// The receipt of this order still being processed printed whole, by this station: it may be
    /// accepted without the operator.
    void autoAcceptable(const tarvo::OrderModel &order);

private:
    void onAnswer(int serverId, const QList<OrderModel> &orders);
    /// What the alert does with an answer: an order being accepted is settled by what its server
    /// lists now, and the waits are looked at again.
    void alertOn(const QList<OrderModel> &orders);
    void onWithdrawn();
    void trackWaiting();
    [[nodiscard]] ListedOrders listedEverywhere() const;
    QCoro::Task<> print(QList<OrderModel> orders);
    void onPrinted(const OrderModel &order, bool automatic);
    [[nodiscard]] std::chrono::milliseconds now() const { return m_options.clock(); }

    ServerPoller *m_poller;
    PrinterService m_printer;
    AudioService *m_audio;
    Options m_options;
    QTimer m_review;
    /// The orders waiting to be accepted, by key text, and since when.
    QHash<QString, std::chrono::milliseconds> m_waitingSince;
    /// Orders the operator is accepting, until their server answers.
    QSet<QString> m_accepting;
    /// The orders "Silence" quieted, until m_silencedUntil.
    QSet<QString> m_silenced;
    std::chrono::milliseconds m_silencedUntil{0};
    bool m_escalated = false;
};

} // namespace tarvo
