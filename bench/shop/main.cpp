// The shop register's cost per order: a claim and its "sent" mark, against a floor of two trivial
// committed writes (two single-row INSERTs) on a connection of its own to the same server, measured
// in the same run on a private PostgreSQL server reached by its unix socket.

#include <chrono>
#include <cstdio>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <QCoroTask>

#include "bench_files.h"
#include "shop/pg_connection.h"
#include "shop/shop_register.h"

using namespace tarvo;
using namespace std::chrono_literals;

namespace {

bool fixture(const QString &action, const QString &folder) {
    return tarvo::bench::postgresFixture(QStringLiteral(TARVO_PG_FIXTURE), action, folder);
}

QCoro::Task<> measure(QString database, int rounds, int *exitCode) {
    try {
        PgConnection floor;
        co_await floor.open(database, 10s);
        co_await floor.exec("CREATE TABLE IF NOT EXISTS bench_floor (n bigint)", {}, 10s);
        ShopRegister shop(ShopRegister::Settings{database, QStringLiteral("Bench"), 10s, 1h, 1h, {}, {}});
        // Warm both connections (the register makes its tables on the first claim).
        co_await shop.claim(OrderKey{QStringLiteral("https://orders.example"), QStringLiteral("warm")});
        qint64 floorNs = 0;
        qint64 claimNs = 0;
        QElapsedTimer timer;
        // Alternating blocks, so that a slow moment of the machine costs both sides alike.
        for (int block = 0; block < 10; ++block) {
            timer.start();
            for (int n = 0; n < rounds / 10; ++n) {
                const QList<QByteArray> value = PgConnection::parameters(QByteArray::number(n));
                co_await floor.exec("INSERT INTO bench_floor (n) VALUES ($1::bigint)", value, 10s);
                co_await floor.exec("INSERT INTO bench_floor (n) VALUES ($1::bigint)", value, 10s);
            }
            floorNs += timer.nsecsElapsed();
            timer.start();
            for (int n = 0; n < rounds / 10; ++n) {
                const OrderKey order{QStringLiteral("https://orders.example"),
                                     QStringLiteral("%1-%2").arg(block).arg(n)};
                const ShopRegister::Claim claim = co_await shop.claim(order);
                if (claim.outcome != ShopRegister::Outcome::Won)
                    throw std::runtime_error("a claim was not won");
                co_await shop.markSent(order, 1);
            }
            claimNs += timer.nsecsElapsed();
        }
        const double perFloor = double(floorNs) / rounds / 1000.0;
        const double perClaim = double(claimNs) / rounds / 1000.0;
        std::printf(
            "two committed writes: %.1f us\nclaim + sent mark:    %.1f us\nratio: %.2fx (budget 2x)\n",
            perFloor, perClaim, perClaim / perFloor);
        *exitCode = 0;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "bench failed: %s\n", error.what());
        *exitCode = 1;
    }
    QCoreApplication::quit();
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(10, QByteArray(argv[1]).toInt()) : 2000;
    QTemporaryDir home;
    // The server runs as its own user, which must reach its folder.
    QFile::setPermissions(home.path(), QFile::permissions(home.path()) | QFile::ExeGroup | QFile::ExeOther);
    const QString folder = home.filePath(QStringLiteral("pg"));
    if (!fixture(QStringLiteral("start"), folder))
        return 1;
    int exitCode = 1;
    QTimer::singleShot(0, [&] {
        measure(QStringLiteral("host=%1 user=tarvo dbname=tarvo").arg(folder), rounds, &exitCode);
    });
    QCoreApplication::exec();
    fixture(QStringLiteral("stop"), folder);
    return exitCode;
}
