// A station without its window, for the shop tests: the real poller, printer service and shop
// register of the station, printing into a folder. Run as its own process, so that a test can
// start several against one database and kill one mid-print.
//   shop_station <server URL> <receipt folder>
// Installation settings from TARVO_CONFIG, data from TARVO_DATA_DIR. With TARVO_PRINT_GATE set,
// every print says "printing" on the standard output and waits until that file exists.

#include <cstdio>

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

#include <QCoroTimer>

#include "config/station_config.h"
#include "data/network_access.h"
#include "intake/auth_service.h"
#include "intake/order_service.h"
#include "intake/server_poller.h"
#include "models/order_status.h"
#include "printing/folder_print_backend.h"
#include "printing/printer_service.h"
#include "reporting/failure_reporter.h"
#include "single_printer.h"
#include "storage/url_service.h"
#include "system/orderly_quit.h"

using namespace tarvo;

namespace {

// Holds each job until the gate file exists.
class GatedPrintBackend : public PrintBackend {
public:
    GatedPrintBackend(std::shared_ptr<PrintBackend> inner, QString gate)
        : m_inner(std::move(inner))
        , m_gate(std::move(gate)) {}

    QCoro::Task<QList<PrinterInfo>> listPrinters() override { return m_inner->listPrinters(); }

    QCoro::Task<> printPdf(QString printerId, QByteArray pdf, QString jobName, QSizeF pageSize) override {
        std::printf("printing\n");
        std::fflush(stdout);
        while (!QFile::exists(m_gate)) {
            // Not an await on QTimer::timeout: its private-signal argument trips the
            // undefined-behaviour checker inside Qt's signal call.
            co_await QCoro::sleepFor(std::chrono::milliseconds(50));
        }
        co_await m_inner->printPdf(std::move(printerId), std::move(pdf), std::move(jobName), pageSize);
    }

private:
    std::shared_ptr<PrintBackend> m_inner;
    QString m_gate;
};

QCoro::Task<> printProcessing(PrinterService printer, QList<OrderModel> orders) {
    QList<OrderModel> pending;
    for (const OrderModel &order : orders) {
        if (OrderStatus::isProcessing(order.order_status))
            pending.append(order);
    }
    try {
        co_await printer.printOrders(std::move(pending));
    } catch (const std::exception &) {
        // told once by the printer service
    }
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: shop_station <server URL> <receipt folder>\n");
        return 2;
    }
    const StationConfig config = StationConfig::load();
    StationConfig::setCurrent(config);
    NetworkAccess::install(config);
    const UrlService urls;
    if (urls.sources().isEmpty())
        urls.save({RemoteSource{1, QString::fromUtf8(argv[1]), QString(), 0}});

    std::shared_ptr<PrintBackend> backend = std::make_shared<FolderPrintBackend>(QString::fromUtf8(argv[2]));
    if (const QString gate = qEnvironmentVariable("TARVO_PRINT_GATE"); !gate.isEmpty())
        backend = std::make_shared<GatedPrintBackend>(backend, gate);
    PrinterService printer = test::printingOn(backend, PrintLedger(), PrinterService::Context::of(config));

    QObject::connect(&FailureReporter::instance(), &FailureReporter::failureStarted,
                     [](const QString &key, const QString &) {
                         std::printf("failing %s\n", qPrintable(key));
                         std::fflush(stdout);
                     });
    QObject::connect(&FailureReporter::instance(), &FailureReporter::failureCleared, [](const QString &key) {
        std::printf("fine %s\n", qPrintable(key));
        std::fflush(stdout);
    });

    ServerPoller poller(urls, OrderService(), AuthService(), config.pollInterval);
    QObject::connect(&poller, &ServerPoller::answerApplied,
                     [printer](int, const QList<OrderModel> &orders) { printProcessing(printer, orders); });
    poller.start();
    OrderlyQuit::onTerminationSignal([printer]() mutable { return printer.finishForQuit(); });
    std::printf("started\n");
    std::fflush(stdout);
    return QCoreApplication::exec();
}
