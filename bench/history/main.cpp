// The order history at the size of three months of a busy counter. Prints its figures and exits 1
// when a budget is missed: a search as the operator types under 50 ms, recording a poll of 200
// orders at most 2x the poll's own handling (reply bytes to sorted orders), resident memory with
// the full history within 10 MB of an empty one (each measured in a fresh process).
#include <algorithm>
#include <chrono>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include "bench_files.h"

#include "history/order_history.h"
#include "models/order_model.h"
#include "system/json.h"

using namespace tarvo;
using Clock = std::chrono::steady_clock;

namespace {

using tarvo::bench::residentKb;

// The first name follows n and the last name n / 7, with 16 entries in each list, so the pairs
// repeat every 112 orders. Order 18 is Zoë Brown (18 % 16 = 2 and 18 / 7 = 2), and so is order
// 130.
const QStringList firstNames{"Ann",   "José", "Zoë",  "Mohammed", "Li",   "Olga", "Sean", "Priya",
                             "Tomás", "Eve",  "Kofi", "Hannah",   "Ravi", "Mia",  "Ben",  "Aisha"};
const QStringList lastNames{"Smith",  "Ortega", "Brown",  "Khan",   "Wei",   "Ivanova", "Murphy", "Patel",
                            "García", "Jones",  "Mensah", "Taylor", "Kumar", "Wilson",  "Evans",  "Ali"};
const QStringList streets{"High Street",     "Mill Lane",  "Park Road",  "Church Road", "Station Road",
                          "Victoria Street", "Green Lane", "Manor Road", "Kings Road",  "Queens Avenue"};
const QStringList towns{"Leeds", "York", "Bradford", "Wakefield", "Harrogate", "Otley"};

// Depends on its arguments alone, so the same n gives the same order in the fill and again in the
// poll measured later. n must not be negative, as it indexes the lists. Order 12345, for one, has
// the id 112345, the name Eve Khan, the telephone 07700 956765 and a total of 35.45.
OrderModel orderNumber(int n, const QString &server, const QString &status = QStringLiteral("accepted")) {
    OrderModel o;
    o.url = server;
    o.order_id = QString::number(100000 + n);
    o.customer_name =
        firstNames.at(n % firstNames.size()) + QLatin1Char(' ') + lastNames.at((n / 7) % lastNames.size());
    // 900000 plus at most 99999 keeps six digits, so every number begins with "07700 9", which
    // typing() searches for: the case where one text is shared by all orders.
    o.customer_tel = QStringLiteral("07700 %1").arg(900000 + (n * 37) % 100000, 6, 10, QLatin1Char('0'));
    o.delAdd = QStringLiteral("%1 %2<br>%3")
                   .arg(1 + n % 200)
                   .arg(streets.at((n / 3) % streets.size()), towns.at(n % towns.size()));
    o.items = QStringLiteral("2x Burger - 5.50<br>1x Chips - 2.50<br>1x Cola - 1.20");
    o.order_status = status;
    o.delivery_collection = n % 2 ? QStringLiteral("Delivery") : QStringLiteral("Collection");
    o.delivery_value = QStringLiteral("2.50");
    o.order_total = QStringLiteral("%1.%2").arg(10 + n % 40).arg(n % 100, 2, 10, QLatin1Char('0'));
    o.payment_method = n % 3 ? QStringLiteral("card") : QStringLiteral("cash");
    o.discount_value = QStringLiteral("0");
    // At 77 seconds apart 100000 orders span about 89 days. The product is taken in 64 bits
    // because an int would overflow near 27.9 million orders.
    const QDateTime placed = QDateTime(QDate(2024, 1, 1), QTime(11, 0)).addSecs(qint64(n) * 77);
    o.order_time = placed.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    o.order_for_time = placed.addSecs(1800).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    o.order_note = n % 5 ? QString() : QStringLiteral("No onions, ring the bell");
    return o;
}

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// What the operator types, letter by letter, in a few searches.
QStringList typing() {
    // The six searches give 37 prefixes, none of them empty. They mix a name, a telephone, a
    // street, the id of order 12345, a name typed without its accent (Zoë Brown), and "qqq", which
    // no generated field contains.
    QStringList typed;
    for (const QString &word :
         {QStringLiteral("smith"), QStringLiteral("07700 9"), QStringLiteral("mill lane"),
          QStringLiteral("112345"), QStringLiteral("zoe bro"), QStringLiteral("qqq")}) {
        for (qsizetype n = 1; n <= word.size(); ++n)
            typed << word.left(n);
    }
    return typed;
}

OrderHistory::Options optionsAt(const QString &path) {
    OrderHistory::Options options;
    options.path = path;
    // About a hundred years, so that orders dated from January 2024 on lie well within it.
    options.keepDays = 36500;
    return options;
}

// The child process: opens the history, shows the page's first list and types every search.
int measureResident(const QString &path) {
    OrderHistory history(optionsAt(path));
    history.open();
    std::ignore = history.search(QString());
    for (const QString &typed : typing())
        std::ignore = history.search(typed);
    // Read after the searches, so that whatever memory they leave in use is counted. Nothing else
    // may go to stdout, as the parent reads all of it as one number.
    QTextStream(stdout) << residentKb() << Qt::endl;
    return history.isAvailable() ? 0 : 1;
}

// Starts this program again with --resident, which main hands to measureResident, and waits up to
// ten minutes. Gives kB, or 0 when the output is no number.
qint64 residentOfChild(const QString &path) {
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--resident"), path});
    child.waitForFinished(600000);
    return child.readAllStandardOutput().trimmed().toLongLong();
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Tested before anything else, so that a child neither fills a history nor starts children of
    // its own.
    if (args.size() == 3 && args.at(1) == QLatin1String("--resident"))
        return measureResident(args.at(2));
    const int total = args.size() > 1 ? args.at(1).toInt() : 100000;

    QTemporaryDir temporary;
    // A second argument keeps the files in that folder, to look into them afterwards.
    const QDir dir(args.size() > 2 ? args.at(2) : temporary.path());
    const QString full = dir.filePath(QStringLiteral("full.sqlite"));
    // A file kept by an earlier run would bring its orders into this one.
    QFile::remove(full);
    const QString server = QStringLiteral("https://orders.example");
    QTextStream out(stdout);
    bool ok = true;

    OrderHistory history(optionsAt(full));
    history.open();
    auto fillStart = Clock::now();
    // Filled through recordAnswer, as a poll is recorded, in batches of 1000; the last may be
    // shorter: a total of 2500 gives 1000, 1000 and 500.
    for (int first = 0; first < total; first += 1000) {
        QList<OrderModel> batch;
        for (int n = first; n < std::min(total, first + 1000); ++n)
            batch << orderNumber(n, server);
        history.recordAnswer(batch);
    }
    out << "filled " << total << " orders in " << qRound(msSince(fillStart)) << " ms, file "
        << QFileInfo(full).size() / 1024 / 1024 << " MiB" << Qt::endl;

    // Searches as typed: every prefix of each search, three times, the slowest counts.
    double slowest = 0;
    QString slowestText;
    QList<double> times;
    for (int round = 0; round < 3; ++round) {
        for (const QString &typed : typing()) {
            const auto start = Clock::now();
            std::ignore = history.search(typed);
            const double ms = msSince(start);
            times << ms;
            if (ms > slowest) {
                slowest = ms;
                slowestText = typed;
            }
        }
    }
    // A further pass for the reader only: its times enter neither the median nor the slowest.
    if (qEnvironmentVariableIsSet("TARVO_BENCH_VERBOSE")) {
        for (const QString &typed : typing()) {
            const auto start = Clock::now();
            const qsizetype rows = history.search(typed).size();
            out << "  \"" << typed << "\": " << QString::number(msSince(start), 'f', 2) << " ms, " << rows
                << " rows" << Qt::endl;
        }
    }
    std::sort(times.begin(), times.end());
    out << "search as typed (" << times.size() << " searches, 200 rows at most): median "
        << QString::number(times.at(times.size() / 2), 'f', 2) << " ms, slowest "
        << QString::number(slowest, 'f', 2) << " ms (\"" << slowestText << "\"), budget 50 ms" << Qt::endl;
    // One slow search among the 111 is enough to miss the budget; the median is only printed.
    ok = ok && slowest < 50;

    // One poll of 200 orders: the reply's bytes to sorted orders, as the poller handles them, against
    // recording the same answer (orders already kept, as at every poll; and every one changed).
    Json reply = Json::array();
    QList<OrderModel> answer;
    QList<OrderModel> changed;
    // The newest 200 orders of the fill, so total must be at least 200.
    for (int n = total - 200; n < total; ++n) {
        OrderModel o = orderNumber(n, server);
        Json element = o.toJson();
        // The address is left out of the reply because fromJson is given the server separately.
        element.erase("url");
        reply.push_back(element);
        answer << o;
        // Changed only after o was copied into answer, so the two lists differ in the status
        // alone.
        o.order_status = QStringLiteral("completed");
        changed << o;
    }
    const QByteArray bytes = QByteArray::fromStdString(reply.dump());
    // The fastest of 15 runs is the one least disturbed by other work on the machine.
    const auto best = [](const std::function<void()> &work) {
        double fastest = 1e9;
        for (int i = 0; i < 15; ++i) {
            const auto start = Clock::now();
            work();
            fastest = std::min(fastest, msSince(start));
        }
        return fastest;
    };
    const double handling = best([&] {
        const Json parsed = parseJson(bytes);
        QList<OrderModel> orders;
        for (const Json &element : parsed)
            orders << OrderModel::fromJson(element, server);
        std::stable_sort(orders.begin(), orders.end(), [](const OrderModel &a, const OrderModel &b) {
            return a.orderDateTime() > b.orderDateTime();
        });
    });
    // Has to come before the runs with changes: the file still holds these orders just as the fill
    // recorded them, so even the first run finds nothing new.
    const double unchanged = best([&] { history.recordAnswer(answer); });
    // Alternates the two lists so that each run differs from what the one before it recorded; the
    // same list twice would measure an unchanged poll.
    bool flip = false;
    const double everyOneChanged = best([&] {
        history.recordAnswer(flip ? answer : changed);
        flip = !flip;
    });
    out << "poll of 200: handling " << QString::number(handling, 'f', 2) << " ms; recording unchanged "
        << QString::number(unchanged, 'f', 2) << " ms (" << QString::number(unchanged / handling, 'f', 2)
        << "x), every order changed " << QString::number(everyOneChanged, 'f', 2) << " ms ("
        << QString::number(everyOneChanged / handling, 'f', 2) << "x), budget 2x" << Qt::endl;
    // Only the unchanged recording counts towards the verdict, since that is the case at nearly
    // every poll.
    ok = ok && unchanged <= 2 * handling;

    const QString empty = dir.filePath(QStringLiteral("empty.sqlite"));
    QFile::remove(empty);
    {
        // The scope ends this history before the child opens its file.
        OrderHistory none(optionsAt(empty));
        none.open();
    }
    const qint64 emptyKb = residentOfChild(empty);
    // Both children run the same searches, so the difference comes from the orders in the file.
    const qint64 fullKb = residentOfChild(full);
    out << "resident memory: empty history " << emptyKb / 1024.0 << " MiB, " << total << " orders "
        << fullKb / 1024.0 << " MiB, difference " << (fullKb - emptyKb) / 1024.0 << " MiB, budget 10 MiB"
        << Qt::endl;
    // An emptyKb of 0 means that child reported no figure, which counts as a miss.
    ok = ok && emptyKb > 0 && fullKb - emptyKb <= 10 * 1024;
    out << (ok ? "within every budget" : "a budget was missed") << Qt::endl;
    return ok ? 0 : 1;
}
