#include "shop/shop_schema.h"

#include "errors.h"

namespace tarvo {
namespace {

// Any number the shop's other programs are unlikely to pick: "TARVO" in letters.
const QByteArray lockKey = "2018225615";

// Step n brings the schema from version n-1 to n. Steps are never edited once released.
const QList<QList<QByteArray>> steps = {
    {
        "CREATE TABLE tarvo_stations (name text PRIMARY KEY, instance text NOT NULL, "
        "last_seen timestamptz NOT NULL, servers text NOT NULL DEFAULT '')",
        "CREATE TABLE tarvo_orders (server text NOT NULL, order_id text NOT NULL, station text NOT NULL, "
        "claimed_at timestamptz NOT NULL, sent_at timestamptz, copies integer, "
        "PRIMARY KEY (server, order_id))",
    },
    // Each printer's ticket of an order is claimed on its own; the claims made so far were the
    // customer receipt's.
    {
        "ALTER TABLE tarvo_orders ADD COLUMN printer text NOT NULL DEFAULT ''",
        "ALTER TABLE tarvo_orders DROP CONSTRAINT tarvo_orders_pkey",
        "ALTER TABLE tarvo_orders ADD PRIMARY KEY (server, order_id, printer)",
        // Tickets of named printers claimed while a station of version 1 was live, written as orders
        // of the server "<server>\n<printer>" (ShopRegister).
        "UPDATE tarvo_orders SET server = split_part(server, E'\\n', 1), "
        "printer = split_part(server, E'\\n', 2) WHERE strpos(server, E'\\n') > 0",
    },
};

} // namespace

QCoro::Task<int> ShopSchema::version(PgConnection connection, std::chrono::milliseconds deadline) {
    const PgConnection::Rows exists =
        co_await connection.exec("SELECT to_regclass('tarvo_schema') IS NOT NULL", {}, deadline);
    // to_regclass gives null for an unknown table where a plain SELECT would fail, so a new
    // database ends here with 0.
    if (exists.value(0).value(0) != QLatin1String("t"))
        co_return 0;
    const PgConnection::Rows found =
        co_await connection.exec("SELECT coalesce(max(version), 0) FROM tarvo_schema", {}, deadline);
    co_return found.value(0).value(0).toInt();
}

QCoro::Task<int> ShopSchema::upgrade(PgConnection connection, std::chrono::milliseconds deadline) {
    co_await connection.exec("BEGIN", {}, deadline);
    // Taken before the version is read: a station that waited here then sees what the first one
    // committed. The end of the transaction releases it.
    co_await connection.exec("SELECT pg_advisory_xact_lock($1::bigint)", PgConnection::parameters(lockKey),
                             deadline);
    co_await connection.exec("CREATE TABLE IF NOT EXISTS tarvo_schema (version integer NOT NULL)", {},
                             deadline);
    const PgConnection::Rows found =
        co_await connection.exec("SELECT coalesce(max(version), 0) FROM tarvo_schema", {}, deadline);
    const int before = found.value(0).value(0).toInt();
    if (before > latest) {
        // Ends the open transaction too, and the lock with it.
        connection.close();
        throw IoError(QStringLiteral("shop register: its tables are of version %1, newer than this station "
                                     "knows (%2); update this station")
                          .arg(before)
                          .arg(latest));
    }
    // Found 0 with `latest` 1, this runs steps.at(0) alone; found 1, it runs nothing.
    for (int version = before + 1; version <= latest; ++version) {
        for (const QByteArray &statement : steps.at(version - 1))
            co_await connection.exec(statement, {}, deadline);
    }
    if (before < latest) {
        co_await connection.exec("DELETE FROM tarvo_schema", {}, deadline);
        co_await connection.exec("INSERT INTO tarvo_schema (version) VALUES ($1::integer)",
                                 PgConnection::parameters(QByteArray::number(latest)), deadline);
    }
    co_await connection.exec("COMMIT", {}, deadline);
    co_return before;
}

} // namespace tarvo
