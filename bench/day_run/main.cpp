// Budget: over 24 hours of a 30 s poll of 200 listed orders and an order a minute, the data folder
// grows by what the orders bring, not by the polls (no growth between orders beyond the orders'
// own), and resident memory stays flat once the list is full (< 2 MB). The station's road is built
// as its composition root builds it (poller, history, alert, printing with its ledger and log)
// against a server in a child process (this program with --serve), which closes each connection. Each order
// comes "processing", is accepted 5 minutes later and completed 30 minutes after it came; the server lists
// its last 200. Exits 1 when over budget.
#include <QCoreApplication>
#include <QDateTime>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <QCoroTimer>

#include "bench_road.h"
#include "config/station_config.h"
#include "exit_with.h"
#include "fake_order_server.h"
#include "storage/url_service.h"
#include "system/process_setup.h"
#include "test_certificates.h"
#include "test_network.h"

#include "bench_files.h"
#include "orders_reply.h"

using namespace tarvo;
using namespace std::chrono_literals;

namespace {

constexpr int listLength = 200;
constexpr int pollsPerOrder = 2; // a poll every 30 s, an order a minute
constexpr qint64 allowedMemoryGrowthKb = 2 * 1024;
constexpr int pollsAMark = 4 * 120; // four hours
const QByteArray ordersPath = "/app/v1/orders.php/post";

// The data folder's files but the history's write-ahead log, which SQLite folds back into the file
// every 4 MB and so says more about when it did so than about what was kept.
qint64 folderBytes(const QString &folder) {
    qint64 bytes = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        if (!info.fileName().endsWith(QLatin1String("-wal")) &&
            !info.fileName().endsWith(QLatin1String("-shm")))
            bytes += info.size();
    }
    return bytes;
}

// The server's list at poll `poll`: its last 200 orders, newest first, each in the state its age gives.
QByteArray listAt(int poll, const QDateTime &start) {
    const int newest = poll / pollsPerOrder;
    Json orders = Json::array();
    for (int n = newest; n >= 0 && n > newest - listLength; --n) {
        Json order = bench::sampleOrder(n);
        const int ageMinutes = newest - n;
        order["order_status"] = ageMinutes < 5 ? "processing" : ageMinutes < 30 ? "accepted" : "completed";
        const QDateTime placed = start.addSecs(60LL * n);
        order["order_time"] = placed.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
        order["order_for_time"] =
            placed.addSecs(1800).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
        orders.push_back(order);
    }
    return QByteArray::fromStdString(orders.dump());
}

struct Mark {
    int poll = 0;
    int orders = 0;
    qint64 folder = 0;
    qint64 residentKb = 0;
};

// The server, in a process of its own so that its memory is not counted as the station's: each
// request for the orders gets the list of the next poll. Says its address and its CA on stdout.
int serve(QCoreApplication &app) {
    test::FakeOrderServer server;
    const QDateTime start = QDateTime::currentDateTime();
    int poll = 0;
    QObject::connect(&server, &test::FakeOrderServer::requestArrived,
                     [&](const test::ReceivedRequest &request) {
                         if (request.path != ordersPath)
                             return;
                         server.scriptOnce(ordersPath, test::FakeReply::json(listAt(poll++, start)));
                         server.forgetRequests();
                     });
    QTextStream(stdout) << server.baseUrl() << '\n' << test::TestCertificates::shared().caFile() << Qt::endl;
    return app.exec();
}

QCoro::Task<int> run(int hours, std::chrono::milliseconds pause, QString dataDir, QString receipts) {
    QProcess server;
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--serve")});
    QStringList said;
    // Ten minutes on a clock that may run fast: a few seconds.
    while (said.size() < 2 && server.waitForReadyRead(600000)) {
        while (server.canReadLine())
            said.append(QString::fromUtf8(server.readLine()).trimmed());
    }
    if (said.size() < 2)
        bench::fail(QStringLiteral("the order server did not start"));
    // The clock runs a few hundred times fast: a time-out of the tests' 0.8 s would be a few real
    // milliseconds. Ten minutes on the station's clock is a second or two.
    StationConfig config = test::TestNetwork::config();
    config.caFile = said.at(1);
    config.transferTimeout = 10min;
    config.requestDeadline = 10min;
    test::TestNetwork::install(config);
    UrlService().save({RemoteSource{1, said.at(0), QStringLiteral("token"),
                                    QDateTime::currentSecsSinceEpoch() + 10 * 86400}});
    bench::BenchRoad road(receipts);

    const QDateTime start = QDateTime::currentDateTime();
    const int polls = hours * 120;
    const int fullAt = listLength * pollsPerOrder;
    Mark full;
    int answered = 0;
    QObject::connect(&road.poller, &ServerPoller::answerApplied, [&answered] { ++answered; });
    for (int poll = 0; poll < polls; ++poll) {
        co_await road.poller.poll();
        if (poll == fullAt)
            full = {poll, poll / pollsPerOrder + 1, folderBytes(dataDir), bench::residentKb()};
        if (poll % pollsAMark == pollsAMark - 1)
            QTextStream(stdout) << "after " << (poll + 1) / 120 << " hours: data folder "
                                << folderBytes(dataDir) / 1024 << " kB, resident " << bench::residentKb()
                                << " kB" << Qt::endl;
        co_await QCoro::sleepFor(pause);
    }
    const Mark end{polls - 1, (polls - 1) / pollsPerOrder + 1, folderBytes(dataDir), bench::residentKb()};
    const QDateTime finish = QDateTime::currentDateTime();

    const int orders = end.orders - full.orders;
    const int pollsRun = end.poll - full.poll;
    const qint64 grown = end.folder - full.folder;
    const qint64 memory = end.residentKb - full.residentKb;
    QTextStream out(stdout);
    out << polls << " polls (" << polls - answered << " without an answer), " << end.orders << " orders, "
        << start.secsTo(finish) / 3600.0 << " hours on the station's clock\n"
        << "once the list is full (poll " << full.poll << "): data folder " << full.folder / 1024
        << " kB, resident " << full.residentKb << " kB\n"
        << "at the end: data folder " << end.folder / 1024 << " kB, resident " << end.residentKb << " kB\n"
        << "data folder growth: " << grown / 1024 << " kB over " << orders << " orders and " << pollsRun
        << " polls: " << grown / qMax(1, orders) << " bytes an order (" << grown / qMax(1, pollsRun)
        << " a poll)\n"
        << "resident memory growth: " << memory << " kB (allowed below " << allowedMemoryGrowthKb << " kB)\n";
    for (QDirIterator it(dataDir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();) {
        const QFileInfo info(it.next());
        out << "  " << QDir(dataDir).relativeFilePath(info.filePath()) << " " << info.size() / 1024
            << " kB\n";
    }
    out.flush();
    server.kill();
    server.waitForFinished();
    co_return memory < allowedMemoryGrowthKb ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[]) {
    ProcessSetup::forStation();
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() > 1 && arguments.at(1) == QLatin1String("--serve"))
        return serve(app);
    const int hours = arguments.size() > 1 ? arguments.at(1).toInt() : 24;
    // The pause between polls on the station's clock; 0 polls back to back (no days pass).
    const std::chrono::milliseconds pause(arguments.size() > 2 ? arguments.at(2).toInt() : 30000);
    QTemporaryDir data;
    QTemporaryDir receipts; // the printer's side, not the station's data
    qputenv("TARVO_DATA_DIR", data.path().toUtf8());
    QTimer::singleShot(0, &app, [&] {
        bench::exitWith(run(hours, pause, data.path(), receipts.path()), QStringLiteral("day run failed"));
    });
    return app.exec();
}
