// tarvo-bench-shop-latency: two station processes of one shop (the real station, without a display)
// share a private PostgreSQL register and poll the order server simulator every 2 s while it adds
// an order every 3 s. For each new order: the time from the simulator adding it to the first line of
// its receipt in either station's print journal, and how many receipts it got between them.
//
//   build/bench/shop_latency/tarvo-bench-shop-latency [orders]
#include <algorithm>
#include <cstdlib>
#include <memory>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include "bench_files.h"

namespace {

using tarvo::bench::fail;
using tarvo::bench::writeFile;

bool fixture(const QString &action, const QString &folder) {
    return tarvo::bench::postgresFixture(QStringLiteral(TARVO_PG_FIXTURE), action, folder);
}

// The units differ: the station's setting takes milliseconds, while the simulator's interval is
// given in seconds.
constexpr int pollMs = 2000;
constexpr int newOrderSeconds = 3;

// The orders whose receipts went out, by the station's print journal.
QStringList printedOrders(const QString &journal) {
    QFile file(journal);
    QStringList ids;
    // A station that has not written its journal yet counts as having printed nothing.
    if (!file.open(QIODevice::ReadOnly))
        return ids;
    for (const QByteArray &line : file.readAll().split('\n')) {
        // A line still being written does not parse and yields an empty object, which the test
        // below passes over. A later call reads the whole file again and finds it complete.
        const QJsonObject object = QJsonDocument::fromJson(line).object();
        // Counting just the first copy gives one entry per receipt, however many copies were asked
        // for. Ids are not made unique, because main recognises a doubled receipt by an id that
        // appears twice.
        if (object.value("kind").toString() == "auto" && object.value("outcome").toString() == "sent" &&
            object.value("copy").toInt() == 1)
            ids.append(object.value("orderId").toString());
    }
    return ids;
}

// One station process: its own settings, data folder and receipt folder.
class Station {
public:
    // `common`: the settings of every station; the printer and the station's name are its own.
    Station(const QString &scratch, const QString &name, const QString &common, const QString &baseUrl) {
        const QString home = scratch + QLatin1Char('/') + name;
        m_journal = home + QStringLiteral("/data/print_journal.jsonl");
        // The station's name is appended after `common` and has no section header of its own, so
        // it falls into the last section there. `common` must therefore end inside [shop].
        writeFile(home + QStringLiteral("/tarvo.ini"),
                  (QStringLiteral("[printing]\nbackend=folder\nfolder=%1/receipts\n").arg(home) + common +
                   QStringLiteral("station=%1\n").arg(name))
                      .toUtf8());
        // The server is entered with an empty token that expires at 0, so the station begins
        // without a login and has to obtain one using the [login] settings.
        writeFile(home + QStringLiteral("/data/urls.json"),
                  QStringLiteral("[{\"id\":1,\"baseUrl\":\"%1\",\"jwt\":\"\",\"expireAt\":0}]")
                      .arg(baseUrl)
                      .toUtf8());
        // Starts from the caller's environment and then points configuration and data into the
        // station's own folder, so that two stations on one machine, and the user's own settings,
        // stay apart.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TARVO_CONFIG"), home + QStringLiteral("/tarvo.ini"));
        environment.insert(QStringLiteral("TARVO_DATA_DIR"), home + QStringLiteral("/data"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Output goes to a file, so the station cannot stall on a full pipe that nobody reads.
        // Errors are passed through to the terminal instead.
        m_process.setStandardOutputFile(home + QStringLiteral("/output.txt"));
        m_process.start(QStringLiteral(TARVO_STATION), {});
    }
    ~Station() {
        // Killing needs no cooperation from the station. Waiting afterwards makes sure the process
        // is gone before the scratch folder and the database are taken away.
        m_process.kill();
        m_process.waitForFinished();
    }
    Station(const Station &) = delete;
    Station &operator=(const Station &) = delete;

    [[nodiscard]] QStringList printed() const { return printedOrders(m_journal); }

private:
    QString m_journal;
    QProcess m_process;
};

class Simulator {
public:
    Simulator(const QString &scratch, const QString &settings) {
        const QString certs = scratch + QStringLiteral("/certs");
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Port 0 lets the system pick a free one, so the address is not known beforehand and has
        // to be read from the simulator's output.
        m_process.start(QStringLiteral(TARVO_SIMULATOR),
                        {QStringLiteral("--cert"), certs + QStringLiteral("/server.pem"),
                         QStringLiteral("--key"), certs + QStringLiteral("/server.key"),
                         QStringLiteral("--config"), settings, QStringLiteral("--port"), QStringLiteral("0"),
                         QStringLiteral("--interval"), QString::number(newOrderSeconds),
                         QStringLiteral("--initial-orders"), QStringLiteral("1")});
        static const QRegularExpression listening(
            QStringLiteral("listening on (https://127\\.0\\.0\\.1:\\d+)"));
        const QDeadlineTimer deadline(30000);
        while (m_baseUrl.isEmpty() && !deadline.hasExpired() && m_process.waitForReadyRead(1000)) {
            // Output is collected over several reads, because a line may arrive in pieces.
            m_output += m_process.readAllStandardOutput();
            const QRegularExpressionMatch match = listening.match(QString::fromUtf8(m_output));
            if (match.hasMatch())
                m_baseUrl = match.captured(1);
        }
        if (m_baseUrl.isEmpty())
            fail(QStringLiteral("the order server simulator did not start"));
        // Drops the startup text, so that newOrders begins with what the simulator prints from
        // here on.
        m_output.clear();
    }
    ~Simulator() {
        m_process.kill();
        m_process.waitForFinished();
    }
    Simulator(const Simulator &) = delete;
    Simulator &operator=(const Simulator &) = delete;

    [[nodiscard]] const QString &baseUrl() const { return m_baseUrl; }
    /// The ids of the orders added since the last call.
    QStringList newOrders() {
        // main runs no event loop, so this call is what lets QProcess fetch pending output. A
        // timeout of 0 keeps it from blocking the sampling loop.
        m_process.waitForReadyRead(0);
        m_output += m_process.readAllStandardOutput();
        QStringList ids;
        // The multiline option lets ^ and $ match at each line, so one read can yield several
        // orders.
        static const QRegularExpression added(QStringLiteral("^new order (\\d+)$"),
                                              QRegularExpression::MultilineOption);
        // Takes whole lines and leaves the rest for the next call: "new order 7\nnew or" gives end
        // = 12 and keeps "new or". Otherwise an id cut off in the middle would be taken for a
        // shorter one. Without a newline, lastIndexOf gives -1, end is 0 and nothing is consumed.
        const qsizetype end = m_output.lastIndexOf('\n') + 1;
        for (const QRegularExpressionMatch &match : added.globalMatch(QString::fromUtf8(m_output.left(end))))
            ids.append(match.captured(1));
        m_output.remove(0, end);
        return ids;
    }

private:
    QProcess m_process;
    QByteArray m_output;
    QString m_baseUrl;
};

// Takes the list by value because sorting reorders it. For an even count it picks the upper of the
// two middle values, the seventh of 12. The list must not be empty.
double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    // Fewer than three orders are raised to three, and so is an argument that is no number, since
    // toInt gives 0 for it.
    const int wanted = argc > 1 ? std::max(3, QString::fromLocal8Bit(argv[1]).toInt()) : 12;
    QTemporaryDir scratch;
    // The database server runs as its own user, which must reach its folder.
    QFile::setPermissions(scratch.path(),
                          QFile::permissions(scratch.path()) | QFile::ExeGroup | QFile::ExeOther);
    const QString pg = scratch.filePath(QStringLiteral("pg"));
    if (!fixture(QStringLiteral("start"), pg))
        fail(QStringLiteral("the private PostgreSQL server did not start"));
    // Declared before the simulator and the stations, so on return from main it runs after their
    // destructors and the database outlives its clients. The scratch folder, declared earlier
    // still, goes last.
    const auto stopDatabase = qScopeGuard([&pg] { fixture(QStringLiteral("stop"), pg); });
    if (QProcess::execute(QStringLiteral(TARVO_MAKE_CERTS), {scratch.filePath(QStringLiteral("certs"))}) != 0)
        fail(QStringLiteral("make-certs failed"));
    // The simulator and both stations get this same text, so the name and secret agree on either
    // side. The caFile entry names the authority certificate in the folder make-certs was given.
    const QString login =
        QStringLiteral("[login]\nname=bench\nsecret=bench-secret\n[server]\ncaFile=%1/ca.pem\n")
            .arg(scratch.filePath(QStringLiteral("certs")));
    writeFile(scratch.filePath(QStringLiteral("simulator.ini")), login.toUtf8());
    Simulator simulator(scratch.path(), scratch.filePath(QStringLiteral("simulator.ini")));
    // The host is a folder, which makes PostgreSQL clients connect through the unix socket in it.
    // Both stations receive the same database, and that is what makes them one shop.
    const QString common =
        login + QStringLiteral("[orders]\npollIntervalMs=%1\n[shop]\ndatabase=host=%2 user=tarvo "
                               "dbname=tarvo\n")
                    .arg(pollMs)
                    .arg(pg);
    Station counter(scratch.path(), QStringLiteral("Counter"), common, simulator.baseUrl());
    Station kitchen(scratch.path(), QStringLiteral("Kitchen"), common, simulator.baseUrl());

    QElapsedTimer clock;
    clock.start();
    QHash<QString, qint64> addedAt;
    QHash<QString, double> latencyMs;
    QTextStream out(stdout);
    // Leaves room for four more orders than wanted: 12 orders give 16 * 3 = 48 seconds.
    const QDeadlineTimer deadline((wanted + 4) * newOrderSeconds * 1000);
    while (latencyMs.size() < wanted && !deadline.hasExpired()) {
        QThread::msleep(10);
        // The time noted is when this loop sees the line, so it trails the simulator by up to one
        // round. New orders are read before the journals, so that an order's start is normally
        // known when its receipt is looked up.
        for (const QString &id : simulator.newOrders())
            addedAt.insert(id, clock.elapsed());
        for (const QString &id : counter.printed() + kitchen.printed()) {
            // Passes over receipts of orders never seen as added, such as any that were there from
            // the beginning. Once an order has a latency it is kept, so the first receipt from
            // either station counts.
            if (addedAt.contains(id) && !latencyMs.contains(id)) {
                latencyMs.insert(id, double(clock.elapsed() - addedAt.value(id)));
                out << QStringLiteral("order %1: %2 ms").arg(id).arg(latencyMs.value(id), 0, 'f', 0)
                    << Qt::endl;
            }
        }
    }
    // Time for a second receipt to show, if there were to be one.
    QThread::msleep(2 * pollMs + 1000);
    // Both journals are read afresh after the wait. A doubled receipt shows as the same id twice,
    // whether from one station or from both.
    const QStringList printed = counter.printed() + kitchen.printed();
    int twice = 0;
    for (auto it = latencyMs.cbegin(); it != latencyMs.cend(); ++it)
        twice += printed.count(it.key()) > 1 ? 1 : 0;
    // Has to come before the figures below: the minimum, maximum and median all read an element of
    // the list.
    if (latencyMs.isEmpty())
        fail(QStringLiteral("no new order was printed"));
    const QList<double> values = latencyMs.values();
    out << QStringLiteral("%1 new orders, poll every %2 s on two stations: order to receipt min %3 ms, "
                          "median %4 ms, max %5 ms; receipts printed twice: %6")
               .arg(values.size())
               .arg(pollMs / 1000)
               .arg(*std::min_element(values.begin(), values.end()), 0, 'f', 0)
               .arg(median(values), 0, 'f', 0)
               .arg(*std::max_element(values.begin(), values.end()), 0, 'f', 0)
               .arg(twice)
        << Qt::endl;
    // Timing fewer orders than wanted before the deadline also exits 1, even when no receipt was
    // doubled.
    return twice == 0 && values.size() == wanted ? 0 : 1;
}
