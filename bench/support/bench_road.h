#pragma once

#include <memory>

#include <QString>

#include "alert/audio_service.h"
#include "flow/order_flow.h"
#include "history/order_history.h"
#include "intake/auth_service.h"
#include "intake/order_service.h"
#include "intake/server_poller.h"
#include "printing/folder_print_backend.h"
#include "printing/printer_service.h"
#include "storage/url_service.h"

#include "silent_alert_player.h"
#include "single_printer.h"

namespace tarvo::bench {

/// The station's road as its composition root (Station) builds it, for the servers registered in
/// the data folder: the poller, the order history, a silent alert and printing to `receipts`, the
/// history told of each receipt and ticket the ledger records. The poller's own timer waits an
/// hour: a bench polls when it means to.
struct BenchRoad {
    explicit BenchRoad(const QString &receipts)
        : printer(test::printingOn(std::make_shared<FolderPrintBackend>(receipts)))
        , flow(&poller, printer, new AudioService(new SilentAlertPlayer), flowOptions(&history)) {
        history.open();
        printer.ledger().addReceiptListener(
            [this](const OrderModel &order, bool automatic) { history.recordReceipt(order, automatic); });
        printer.ledger().addTicketListener([this](const OrderModel &order, const PrintedTicket &ticket) {
            history.recordTicket(order, ticket.printer, ticket.copies, ticket.automatic, ticket.batch);
        });
    }

    OrderHistory history{OrderHistory::Options{}};
    PrinterService printer;
    ServerPoller poller{UrlService(), OrderService(), AuthService(), std::chrono::hours(1)};
    OrderFlow flow;

private:
    static OrderFlow::Options flowOptions(OrderHistory *history) {
        OrderFlow::Options options;
        options.history = history;
        return options;
    }
};

} // namespace tarvo::bench
