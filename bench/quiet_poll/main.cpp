// Budget: a poll of 200 listed orders with nothing new writes no file and makes fewer than 100 system
// calls. The station's road is built as its composition root builds it (poller, order history, alert,
// printing with its ledger), against the order server simulator listing 200 orders and making none.
// With "deflate" as second argument the simulator sends the list deflated, as a web server that
// compresses JSON does: the reply's TLS records, each of which costs the station's network thread a
// dozen calls, are then one or two instead of six. Two polls warm it up (the first prints what is being
// processed and records every order); strace is attached for the third alone. Exits 1 when over budget.
#include <map>

#include <QCoreApplication>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <QCoroTimer>

#include "simulator_process.h"
#include "system/process_setup.h"
#include "test_network.h"

#include "bench_road.h"
#include "exit_with.h"
#include "simulator_login.h"
#include "syscall_trace.h"

using namespace tarvo;
using namespace std::chrono_literals;

namespace {

constexpr int allowedCalls = 100;

struct FileState {
    qint64 size = 0;
    qint64 modified = 0;
    bool operator==(const FileState &) const = default;
};

std::map<QString, FileState> filesUnder(const QString &folder) {
    std::map<QString, FileState> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        files[info.filePath()] = {info.size(), info.lastModified().toMSecsSinceEpoch()};
    }
    return files;
}

QStringList changedFiles(const std::map<QString, FileState> &before,
                         const std::map<QString, FileState> &after) {
    QStringList changed;
    for (const auto &[path, state] : after) {
        const auto was = before.find(path);
        if (was == before.end() || !(was->second == state))
            changed.append(path);
    }
    for (const auto &[path, state] : before) {
        if (!after.contains(path))
            changed.append(path + QStringLiteral(" (removed)"));
    }
    return changed;
}

QCoro::Task<int> run(int orders, bool deflated, QString dataDir) {
    QStringList arguments{
        "--initial-orders", QString::number(orders), "--interval", "100000", "--seed", "29"};
    if (deflated)
        arguments.append(QStringLiteral("--deflate"));
    test::SimulatorProcess simulator(TARVO_ORDER_SERVER_SIM, arguments);
    if (!co_await bench::registerSimulator(simulator.baseUrl()))
        co_return 2;

    bench::BenchRoad road(dataDir + QStringLiteral("/receipts"));

    for (int warm = 0; warm < 2; ++warm) {
        co_await road.poller.poll();
        co_await QCoro::sleepFor(300ms); // the receipts of the first poll print after it
    }
    const qsizetype listed = road.poller.listedOrders().size();
    const auto before = filesUnder(dataDir);
    bench::SyscallTrace trace(QDir::temp().filePath(
        QStringLiteral("tarvo-quiet-poll-%1.strace").arg(QCoreApplication::applicationPid())));
    trace.start();
    co_await road.poller.poll();
    trace.stop();
    const QStringList written = changedFiles(before, filesUnder(dataDir));

    QTextStream out(stdout);
    out << "a poll of " << listed << " listed orders with nothing new, sent "
        << (deflated ? "deflated" : "plain") << ": " << trace.total() << " system calls (allowed below "
        << allowedCalls << "), " << written.size() << " file(s) written\n";
    for (const auto &[name, count] : trace.calls())
        out << "  " << name << " " << count << "\n";
    for (const QString &path : written)
        out << "  written: " << path << "\n";
    out.flush();
    co_return (trace.total() < allowedCalls && written.isEmpty()) ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[]) {
    ProcessSetup::forStation();
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const int orders = arguments.size() > 1 ? arguments.at(1).toInt() : 200;
    const bool deflated = arguments.size() > 2 && arguments.at(2) == QLatin1String("deflate");
    QTemporaryDir data;
    qputenv("TARVO_DATA_DIR", data.path().toUtf8());
    test::TestNetwork::install();
    QTimer::singleShot(
        0, &app, [&] { bench::exitWith(run(orders, deflated, data.path()), QStringLiteral("poll failed")); });
    return app.exec();
}
