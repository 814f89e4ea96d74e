// Polls the order server simulator (a separate process) through the station's own poller, as the
// station does, and reports resident memory after a warm-up and at the end. Exits 1 when it grew by
// 2 MB or more.
// With "unbuildable" as third argument every poll also hands the printer service one order whose
// receipt cannot be built, as the station does until the order is accepted: the failure must be
// told once and cost no memory.
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <QCoroTimer>

#include "bench_files.h"
#include "exit_with.h"
#include "simulator_login.h"
#include "single_printer.h"

#include "intake/order_service.h"
#include "intake/server_poller.h"
#include "printing/folder_print_backend.h"
#include "printing/printer_service.h"
#include "reporting/failure_reporter.h"
#include "simulator_process.h"
#include "storage/url_service.h"
#include "test_network.h"

using namespace tarvo;

namespace {

using tarvo::bench::residentKb;

constexpr qint64 allowedGrowthKb = 2 * 1024;

// An order still being processed whose total is no number: its receipt cannot be laid out.
OrderModel unbuildableOrder(const QString &baseUrl) {
    OrderModel order;
    order.url = baseUrl;
    order.order_id = QStringLiteral("unbuildable-1");
    order.order_status = QStringLiteral("processing");
    order.customer_name = QStringLiteral("Ann");
    order.items = QStringLiteral("2x Burger - 5.50");
    order.order_total = QStringLiteral("twelve");
    order.order_time = QStringLiteral("2024-03-01 18:05:00");
    order.order_for_time = QStringLiteral("2024-03-01 19:30:00");
    return order;
}

QCoro::Task<int> poll(int polls, std::chrono::milliseconds interval, bool unbuildable, QString receipts) {
    test::SimulatorProcess simulator(TARVO_ORDER_SERVER_SIM,
                                     {"--initial-orders", "30", "--interval", "100000"});
    if (!co_await bench::registerSimulator(simulator.baseUrl()))
        co_return 2;

    const int warmUp = qMin(500, polls / 10);
    qint64 before = 0;
    int failures = 0;
    int orders = 0;
    int told = 0;
    QObject::connect(&FailureReporter::instance(), &FailureReporter::operatorMustSee, [&told] { ++told; });
    PrinterService printer = test::printingOn(std::make_shared<FolderPrintBackend>(receipts));
    const QList<OrderModel> badList{unbuildableOrder(simulator.baseUrl())};
    // Its own timer never fires: each poll is started here, one interval after the last.
    ServerPoller poller(UrlService(), OrderService(), AuthService(), std::chrono::hours(1));
    int answers = 0;
    QObject::connect(&poller, &ServerPoller::answerApplied, [&answers] { ++answers; });
    for (int i = 0; i < polls; ++i) {
        if (i == warmUp)
            before = residentKb();
        co_await poller.poll();
        orders = int(poller.listedOrders().size());
        if (answers != i + 1 || poller.server(1)->state() != OrderServer::State::Listing)
            ++failures;
        answers = i + 1;
        if (unbuildable) {
            try {
                co_await printer.printOrders(badList);
            } catch (const std::exception &) {
                // told through the failure reporter
            }
        }
        co_await QCoro::sleepFor(interval);
    }
    const qint64 after = residentKb();
    QTextStream(stdout) << "polls: " << polls << " (" << orders << " orders each), failed: " << failures
                        << "\nresident memory after " << warmUp << " polls: " << before
                        << " kB, at the end: " << after << " kB, growth: " << (after - before)
                        << " kB (allowed below " << allowedGrowthKb << " kB)" << Qt::endl;
    if (unbuildable)
        QTextStream(stdout) << "unbuildable receipt: the operator was told " << told << " time(s) (allowed 1)"
                            << Qt::endl;
    co_return (failures == 0 && after - before < allowedGrowthKb && (!unbuildable || told == 1)) ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const int polls = arguments.size() > 1 ? arguments.at(1).toInt() : 10000;
    const std::chrono::milliseconds interval(arguments.size() > 2 ? arguments.at(2).toInt() : 1);
    const bool unbuildable = arguments.size() > 3 && arguments.at(3) == QLatin1String("unbuildable");

    QTemporaryDir data;
    qputenv("TARVO_DATA_DIR", data.path().toUtf8());
    test::TestNetwork::install();
    QTimer::singleShot(0, &app, [&] {
        bench::exitWith(poll(polls, interval, unbuildable, data.filePath("receipts")),
                        QStringLiteral("poll failed"));
    });
    return app.exec();
}
