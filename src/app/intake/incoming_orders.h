#pragma once

#include <QList>
#include <QObject>

#include <QCoroTask>

#include "models/order_model.h"
#include "printing/printer_service.h"

namespace tarvo {

class AudioService;
class ServerPoller;

/// What the station does with the orders a server lists: every answer that lists an order still
/// being processed turns the alert on and hands those orders to the printer, which prints each once.
///
/// The alert goes off when the operator accepts an order (silence()), or when the orders of a
/// removed server leave the list and no order still being processed is listed any more.
class IncomingOrders : public QObject {
    Q_OBJECT

public:
    /// Takes ownership of `audio`.
    IncomingOrders(ServerPoller *poller, PrinterService printer, AudioService *audio,
                   QObject *parent = nullptr);
    ~IncomingOrders() override;

    /// The operator took an order in: the alert stops.
    void silence();
    [[nodiscard]] bool isAlerting() const;
    /// What the alert does now: silent, ringing or muted (with its reason).
    [[nodiscard]] const AudioService &alert() const { return *m_audio; }
    /// Orders still being processed that the servers list, however many servers.
    [[nodiscard]] int waitingOrders() const { return m_waitingOrders; }

signals:
    /// The alert's state or the number of orders waiting changed.
    void alertChanged();
    /// An answer listed orders still being processed, newest first.
    void processingListed(const QList<tarvo::OrderModel> &orders);

private:
    void onAnswer(const QList<OrderModel> &orders);
    void onWithdrawn();
    void countWaiting();
    [[nodiscard]] ListedOrders listedEverywhere() const;
    QCoro::Task<> print(QList<OrderModel> orders);

    ServerPoller *m_poller;
    PrinterService m_printer;
    AudioService *m_audio;
    int m_waitingOrders = 0;
};

} // namespace tarvo
