// Orders reply to models against the JSON parser alone, and the printed-order register at 100,000 ids.
// Run: build/bench/storage/bench_storage  (figures are ratios to the floor measured in the same run)
#include <benchmark/benchmark.h>

#include <QDateTime>
#include <QDir>
#include <QTemporaryDir>

#include "intake/order_service.h"
#include "models/order_model.h"
#include "orders_reply.h"
#include "printing/print_ledger.h"
#include "storage/local_data_service.h"
#include "system/json.h"

using namespace tarvo;

namespace {

const QByteArray &reply() {
    static const QByteArray bytes = bench::ordersReply(1000);
    return bytes;
}

void parseOnly(benchmark::State &state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(parseJson(reply()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * reply().size());
}
BENCHMARK(parseOnly)->Name("floor/nlohmann_parse_1000_orders")->Unit(benchmark::kMillisecond);

void replyToModels(benchmark::State &state) {
    const QString url = QStringLiteral("https://orders.example");
    QSet<QString> reported;
    for (auto _ : state) {
        // What a poll does with the bytes of a server's reply: the station's own reading of it.
        const QList<OrderModel> orders = OrderService::readOrders(parseJson(reply()), url, reported);
        benchmark::DoNotOptimize(orders);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * reply().size());
}
BENCHMARK(replyToModels)->Name("reply_to_1000_order_models")->Unit(benchmark::kMillisecond);

struct Register {
    QTemporaryDir dir{QDir::tempPath() + QStringLiteral("/tarvo-bench-XXXXXX")};
    LocalDataService files{dir.filePath(QStringLiteral("printed_ids.json"))};
    Register() {
        QByteArray text;
        for (int id = 0; id < 100000; ++id)
            text += QByteArray::number(1000000 + id) + (id == 0 ? ",," : ",");
        text.chop(1);
        DataFile::replace(dir.filePath(QStringLiteral("printed_ids.json")), text);
    }
};

// A station that has printed 100,000 receipt copies on two servers over a year, and a register of
// the same size. Its journal holds every line, as before lines were archived.
struct Journal {
    QTemporaryDir dir{QDir::tempPath() + QStringLiteral("/tarvo-bench-XXXXXX")};
    QString journalPath = dir.filePath(QStringLiteral("print_journal.jsonl"));
    QString registerPath = dir.filePath(QStringLiteral("printed_ids.json"));
    PrintLedger printed{PrintJournal(journalPath, registerPath)};
    QDateTime now = QDateTime::currentDateTimeUtc();

    explicit Journal(int lineCount = 100000) {
        QByteArray lines;
        QByteArray ids;
        const qint64 year = 365LL * 24 * 60 * 60 * 1000;
        for (int n = 0; n < lineCount; ++n) {
            const OrderKey key{serverOf(n), QString::number(1000000 + n)};
            const QDateTime printedAt = now.addMSecs(-year + year * n / lineCount);
            lines += PrintJournal::line(
                PrintedCopy{key, 1, 1, QStringLiteral("Counter receipt printer"), true, {}, {}},
                printedAt.toString(Qt::ISODateWithMs));
            ids += QByteArray::number(1000000 + n) + (n == 0 ? ",," : ",");
        }
        ids.chop(1);
        DataFile::replace(journalPath, lines);
        DataFile::replace(registerPath, ids);
    }

    static QString serverOf(int n) {
        return n % 2 ? QStringLiteral("https://orders-b.example.co.uk")
                     : QStringLiteral("https://orders-a.example.co.uk");
    }
    [[nodiscard]] OrderKey last() const { return {serverOf(99999), QStringLiteral("1099999")}; }
    void archive() const { printed.journal().archive(ListedOrders{{last()}, {}}, now); }
};

void journalRead(benchmark::State &state) {
    Journal journal;
    for (auto _ : state)
        benchmark::DoNotOptimize(DataFile::read(journal.journalPath));
}
BENCHMARK(journalRead)->Name("floor/journal_100k_lines_file_read")->Unit(benchmark::kMillisecond);

// The last line's order, for its own server and for another one. The journal holds its last days
// (the earlier lines went to the archive at an earlier start) and was read once before; each check
// asks the ledger's memory, as every poll does.
void printedCheck(benchmark::State &state) {
    Journal journal;
    journal.archive();
    const OrderKey otherServer{Journal::serverOf(0), journal.last().orderId};
    benchmark::DoNotOptimize(journal.printed.isPrinted(journal.last()));
    for (auto _ : state) {
        benchmark::DoNotOptimize(journal.printed.isPrinted(journal.last()));
        benchmark::DoNotOptimize(journal.printed.isPrinted(otherServer));
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 2);
}
BENCHMARK(printedCheck)->Name("printed_check_a_year_archived_two_checks")->Unit(benchmark::kMillisecond);

// One receipt copy journaled, then the check of a new order: what a poll with a new order costs.
void appendThenCheck(benchmark::State &state) {
    Journal journal;
    journal.archive();
    const OrderKey fresh{Journal::serverOf(0), QStringLiteral("2000001")};
    benchmark::DoNotOptimize(journal.printed.isPrinted(fresh));
    int id = 3000000;
    for (auto _ : state) {
        const OrderKey key{fresh.baseUrl, QString::number(id++)};
        journal.printed.journal().record(
            PrintedCopy{key, 1, 1, QStringLiteral("Counter receipt printer"), true, {}, {}});
        benchmark::DoNotOptimize(journal.printed.isPrinted(fresh));
    }
}
BENCHMARK(appendThenCheck)->Name("journal_a_year_archived_append_then_check")->Unit(benchmark::kMillisecond);

// The first check after a start, as the station's first poll runs it: the archive pass over the
// journal (its last days, since an earlier start archived the rest), then the check of a ledger
// made at that start, which reads the journal into memory.
void firstCheck(benchmark::State &state) {
    Journal journal;
    journal.archive();
    const OrderKey fresh{Journal::serverOf(0), QStringLiteral("2000001")};
    for (auto _ : state) {
        journal.archive();
        const PrintLedger started{PrintJournal(journal.journalPath, journal.registerPath)};
        benchmark::DoNotOptimize(started.isPrinted(fresh));
    }
}
BENCHMARK(firstCheck)->Name("printed_check_a_year_archived_first_after_start")->Unit(benchmark::kMillisecond);

// The same start before any line was archived: the one pass that an upgrade costs, which reads a
// year and writes all but its last days to the archive.
void firstArchivePass(benchmark::State &state) {
    for (auto _ : state) {
        state.PauseTiming();
        Journal journal;
        const OrderKey fresh{Journal::serverOf(0), QStringLiteral("2000001")};
        state.ResumeTiming();
        journal.archive();
        benchmark::DoNotOptimize(journal.printed.isPrinted(fresh));
    }
}
BENCHMARK(firstArchivePass)
    ->Name("printed_check_a_year_unarchived_first_after_start")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// A station upgraded with 100,000 ids in its register from before the journal: the register's
// entries from before the journal began were read once, and a new order's check asks the memory.
void upgradedCheck(benchmark::State &state) {
    Register reg;
    QTemporaryDir dir{QDir::tempPath() + QStringLiteral("/tarvo-bench-XXXXXX")};
    const PrintLedger printed{
        PrintJournal(dir.filePath(QStringLiteral("print_journal.jsonl")), reg.files.printedIdsPath())};
    const OrderKey fresh{Journal::serverOf(0), QStringLiteral("2000001")};
    benchmark::DoNotOptimize(printed.isPrinted(fresh));
    for (auto _ : state)
        benchmark::DoNotOptimize(printed.isPrinted(fresh));
}
BENCHMARK(upgradedCheck)->Name("printed_check_100k_ids_before_the_journal")->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
