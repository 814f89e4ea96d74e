/*
 * Keeps orders, receipts and tickets in a SQLite file and lets the station go on when that file
 * fails. The record methods put their work in memory, and flush() writes all of it in one
 * transaction and empties the queues after the commit. Once the file is open, reads and writes go
 * through attempt(), which hands errors to failed(); that closes the file, then replaces a damaged
 * one or starts the retry timer. A null m_db means closed, and m_written remembers what the file
 * holds so that unchanged answers cost no write.
 */
#include "history/order_history.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include "config/data_directory.h"
#include "config/station_config.h"
#include "errors.h"
#include "history/history_search_text.h"
#include "history/sqlite_database.h"
#include "history/sqlite_error.h"
#include "history/sqlite_statement.h"
#include "system/json.h"

#include "models/order_key.h"
#include "models/server_url.h"
#include "reporting/failure_reporter.h"
#include "reporting/log_service.h"
#include "system/data_file.h"
#include "system/date_time.h"
#include <sqlite3.h>

namespace tarvo {
namespace {

// What waits in memory while the file cannot be written: a shift's worth, not an unbounded heap.
constexpr qsizetype maxPending = 20000;
// Orders remembered as written, so that a poll with nothing new writes nothing: far more than a
// day's orders, and forgotten all at once beyond that (the next poll then reads them again).
constexpr qsizetype maxRemembered = 20000;
// An order still listed has its last_seen moved at most this often: pruning counts days.
constexpr qint64 touchEveryMs = 24 * 60 * 60 * 1000;

// The page cache is held to 512 KiB: at SQLite's default of 2 MB it grows with the history through a
// day of orders, while a search as the operator types stays well within its time at this size.
const char *const schema =
    "PRAGMA journal_mode=WAL;\n"
    "PRAGMA synchronous=NORMAL;\n"
    "PRAGMA foreign_keys=ON;\n"
    "PRAGMA cache_size=-512;\n"
    "CREATE TABLE IF NOT EXISTS orders(\n"
    "    id INTEGER PRIMARY KEY,\n"
    "    server TEXT NOT NULL,\n"
    "    order_id TEXT NOT NULL,\n"
    "    fields TEXT NOT NULL,\n"
    "    placed_at TEXT NOT NULL,\n"
    "    day TEXT NOT NULL,\n"
    "    first_seen INTEGER NOT NULL,\n"
    "    last_seen INTEGER NOT NULL,\n"
    "    last_status TEXT,\n"
    "    search TEXT NOT NULL,\n"
    "    UNIQUE(server, order_id));\n"
    "CREATE INDEX IF NOT EXISTS orders_by_placed ON orders(placed_at, id, search);\n"
    "CREATE INDEX IF NOT EXISTS orders_by_day ON orders(day, placed_at);\n"
    "CREATE INDEX IF NOT EXISTS orders_by_last_seen ON orders(last_seen);\n"
    "CREATE TABLE IF NOT EXISTS receipts(\n"
    "    order_row INTEGER NOT NULL REFERENCES orders(id) ON DELETE CASCADE,\n"
    "    automatic INTEGER NOT NULL,\n"
    "    printed_at INTEGER NOT NULL,\n"
    "    station TEXT NOT NULL);\n"
    "CREATE INDEX IF NOT EXISTS receipts_by_order ON receipts(order_row);\n"
    "CREATE TABLE IF NOT EXISTS tickets(\n"
    "    order_row INTEGER NOT NULL REFERENCES orders(id) ON DELETE CASCADE,\n"
    "    automatic INTEGER NOT NULL,\n"
    "    printed_at INTEGER NOT NULL,\n"
    "    station TEXT NOT NULL,\n"
    "    printer TEXT NOT NULL,\n"
    "    copies INTEGER,\n"
    "    batch INTEGER NOT NULL);\n"
    "CREATE INDEX IF NOT EXISTS tickets_by_order ON tickets(order_row);\n"
    "CREATE VIRTUAL TABLE IF NOT EXISTS order_search USING fts5(\n"
    "    search, content='orders', content_rowid='id', tokenize='trigram');\n"
    "CREATE TRIGGER IF NOT EXISTS orders_search_insert AFTER INSERT ON orders BEGIN\n"
    "    INSERT INTO order_search(rowid, search) VALUES (new.id, new.search);\n"
    "END;\n"
    "CREATE TRIGGER IF NOT EXISTS orders_search_delete AFTER DELETE ON orders BEGIN\n"
    "    INSERT INTO order_search(order_search, rowid, search) VALUES ('delete', old.id, old.search);\n"
    "END;\n"
    "CREATE TRIGGER IF NOT EXISTS orders_search_update AFTER UPDATE OF search ON orders\n"
    "WHEN old.search IS NOT new.search BEGIN\n"
    "    INSERT INTO order_search(order_search, rowid, search) VALUES ('delete', old.id, old.search);\n"
    "    INSERT INTO order_search(rowid, search) VALUES (new.id, new.search);\n"
    "END;\n";

// The file's version (PRAGMA user_version): 1 records each printer's tickets.
constexpr qint64 fileVersion = 1;

// A file of an earlier version kept one receipt per print, all on its one customer printer: each
// becomes that printer's ticket, its copies not known, each reprint a print of its own.
const char *const ticketsOfEarlierReceipts =
    "INSERT INTO tickets(order_row, automatic, printed_at, station, printer, copies, batch)\n"
    "SELECT order_row, automatic, printed_at, station, 'Receipt', NULL,\n"
    "       CASE WHEN automatic THEN 0 ELSE -rowid END FROM receipts ORDER BY rowid";

// Brings a file of an earlier version to this one, keeping what it holds.
void migrate(SqliteDatabase &db) {
    {
        // The inner block ends this statement before the transaction starts. A new file reads 0 as
        // well and goes through the steps below, which copy nothing from its empty receipts table.
        SqliteStatement version(db.handle(), "PRAGMA user_version");
        if (version.step() && version.integer(0) >= fileVersion)
            return;
    }
    // The copied tickets and the new version are committed together, so an interrupted run leaves
    // the old version and is repeated without doubling tickets.
    SqliteTransaction transaction(db);
    // The reprint in receipts row 7 becomes batch -7, while automatic prints share batch 0.
    db.exec(ticketsOfEarlierReceipts);
    db.exec("PRAGMA user_version = 1");
    transaction.commit();
}

// Every field has a fixed width, so sorting the text sorts by time, and the first ten characters
// are the day. select() reads the column back with the same format.
const QString placedFormat = QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz");

// Half of an order's identity in the file. Writing and find() both go through here, so two
// spellings with one canonical form meet in one row; a URL without a canonical form falls back to
// its shown text.
QString serverOf(const OrderModel &order) {
    const QString url = order.url.value_or(QString());
    const QString canonical = ServerUrl::canonical(url);
    return canonical.isEmpty() ? ServerUrl::shown(url) : canonical;
}

// The order as the file keeps it: under its canonical URL, which carries no user-info, so no
// password is kept.
QString fieldsOf(const OrderModel &sent) {
    // Works on a copy, as the caller's order keeps the URL it came with. The resulting text is
    // also what tells a changed order from an unchanged one.
    OrderModel order = sent;
    order.url = serverOf(sent);
    return dumpJson(order.toJson());
}

// The local time the order stands at, as its clock fields ("yyyy-MM-ddTHH:mm:ss.zzz"); when it
// was first seen for a time that cannot be read. A time written without a zone keeps its fields:
// one in the hour that the clocks skip in spring is no instant, and still belongs to its day.
QString placedAt(const OrderModel &order, const QDateTime &seen) {
    if (order.order_time) {
        try {
            const ParsedDateTime placed = parseDateTime(*order.order_time);
            // UTC merely carries the fields: it has no skipped hour, so 02:30 stays 02:30.
            return QDateTime(placed.date, placed.time, Qt::UTC).toString(placedFormat);
        } catch (const FormatError &) {
        }
    }
    return seen.toLocalTime().toString(placedFormat);
}

// The backslash is escaped first, or those added for "%" and "_" would be doubled. 50%_a becomes
// %50\%\_a%.
QString likePattern(const QString &word) {
    QString escaped = word;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('%'), QStringLiteral("\\%"))
        .replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

// An FTS5 phrase: the trigram index finds the word anywhere in the text.
QString phrase(const QString &word) {
    // Inside quotes, words such as OR lose their meaning as FTS5 operators. 5"x becomes "5""x".
    QString quoted = word;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// A -wal file left behind would lie beside the new database of the same name, though it belongs to
// the old one. Each follows the kept file, or is deleted when it cannot be renamed.
void removeSidecars(const QString &path, const QString &keptAs) {
    for (const QString &suffix :
         {QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")}) {
        if (QFile::exists(path + suffix) && !QFile::rename(path + suffix, keptAs + suffix))
            QFile::remove(path + suffix);
    }
}

} // namespace

OrderHistory::OrderHistory(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options)) {
    // The constructor does not open the file. Until open() is called, what is recorded waits in
    // memory.
    m_retry.setInterval(m_options.retryInterval);
    connect(&m_retry, &QTimer::timeout, this, [this] {
        // A closed file is opened again, and open() writes the queues itself; with an open file
        // only the writing is left to do.
        if (!m_db)
            open();
        else if (flush())
            m_retry.stop();
    });
}

OrderHistory::~OrderHistory() {
    close();
}

void OrderHistory::close() {
    // The statements belong to the connection and go first.
    m_statements.reset();
    m_db.reset();
}

QString OrderHistory::defaultPath() {
    return DataDirectory::filePath(QStringLiteral("history.sqlite"));
}

QString OrderHistory::stationName() {
    // The station's name in the shop, which is its host name unless the installation names it.
    QString name = StationConfig::current().shopStation;
    // The result is never empty: the last resort is a fixed text.
    if (name.isEmpty())
        name = QSysInfo::machineHostName();
    return name.isEmpty() ? QStringLiteral("this station") : name;
}

void OrderHistory::open() {
    try {
        openOrThrow();
    } catch (const SqliteError &error) {
        failed(error, error.damaged());
    } catch (const TarvoError &error) {
        failed(error, false);
    }
    // Asks for m_db, not for success above: failed() may have put a new file in place of a damaged
    // one. With empty queues flush() still succeeds on an open file and reports the recovery.
    if (m_db && flush())
        m_retry.stop();
    updateAvailability();
}

void OrderHistory::openOrThrow() {
    close();
    QDir().mkpath(QFileInfo(m_options.path).absolutePath());
    auto db = std::make_unique<SqliteDatabase>(m_options.path, m_options.busyWaitMs);
    // Runs at every opening. The statements that create something skip what exists, and
    // foreign_keys holds for one connection only; without it, deleting an order would leave its
    // receipts and tickets behind.
    db->exec(schema);
    migrate(*db);
    // Prepared after the schema and the migration, since SQLite refuses to prepare a statement on
    // a missing table. The members are set once both objects exist, so an error up to here leaves
    // the history closed.
    auto statements = std::make_unique<Statements>(db->handle());
    m_db = std::move(db);
    m_statements = std::move(statements);
    // Another file, or the same one pruned: what it holds is read again.
    m_written.clear();
    prune();
}

void OrderHistory::prune() {
    // Goes by when an order was last listed, not when it was placed: with 90 days kept, one last
    // seen 91 days ago is deleted. Its receipts and tickets go by cascade, its search text by
    // trigger.
    const QDateTime limit = m_clock().addDays(-m_options.keepDays);
    SqliteStatement remove(m_db->handle(), "DELETE FROM orders WHERE last_seen < ?1");
    remove.bind(1, limit.toMSecsSinceEpoch()).run();
}

void OrderHistory::recordAnswer(const QList<OrderModel> &orders) {
    const QDateTime now = m_clock();
    for (const OrderModel &order : orders) {
        const std::optional<QString> id = OrderKey::idOf(order);
        if (!id)
            continue; // an order without an id names nothing to find again
        // The line break keeps the two parts apart, so that "a" with "bc" and "ab" with "c" give
        // different keys.
        const QString key = serverOf(order) + QLatin1Char('\n') + *id;
        QString fields = fieldsOf(order);
        // A full queue turns away new orders, but one already waiting is still replaced by its
        // latest state, which takes no more room.
        if (alreadyWritten(key, fields, now) || (m_pending.size() >= maxPending && !m_pending.contains(key)))
            continue;
        m_pending.insert(key, Pending{order, now, std::move(fields)});
    }
    m_pendingCount = m_pending.size() + m_pendingReceipts.size();
    // While the file is failing the retry timer writes; a busy file is not waited for at every poll.
    if (!m_retry.isActive())
        flush();
}

void OrderHistory::recordReceipt(const OrderModel &order, bool automatic) {
    // Receipts and tickets share this queue and its limit; when it is full, the earlier ones stay
    // and the new one is dropped.
    if (!OrderKey::idOf(order) || m_pendingReceipts.size() >= maxPending)
        return;
    // The empty last field marks a receipt; insertReceipt() chooses the table by it.
    m_pendingReceipts.append({order, automatic, m_clock(), std::nullopt});
    m_pendingCount = m_pending.size() + m_pendingReceipts.size();
    if (!m_retry.isActive())
        flush();
}

void OrderHistory::recordTicket(const OrderModel &order, const QString &printer, int copies, bool automatic,
                                qint64 batch) {
    if (!OrderKey::idOf(order) || m_pendingReceipts.size() >= maxPending)
        return;
    const QDateTime now = m_clock();
    m_pendingReceipts.append(
        {order, automatic, now, HistoryTicket{automatic, now, m_options.station, printer, copies, batch}});
    m_pendingCount = m_pending.size() + m_pendingReceipts.size();
    if (!m_retry.isActive())
        flush();
}

bool OrderHistory::flush() {
    // With nothing to write, the answer is whether the file is open, which is what lets the retry
    // timer stop.
    if (m_pending.isEmpty() && m_pendingReceipts.isEmpty()) {
        if (m_db)
            tellRecovered();
        return m_db != nullptr;
    }
    // Filled during the transaction but merged into m_written after the commit, or a write that
    // was rolled back would count as done.
    QHash<QString, Written> nowWritten;
    const bool written = attempt([this, &nowWritten] {
        SqliteTransaction transaction(*m_db);
        // Orders go before receipts, so a receipt finds its order's row with the newest fields and
        // leaves them alone.
        for (auto pending = m_pending.cbegin(); pending != m_pending.cend(); ++pending)
            nowWritten.insert(pending.key(), {qHash(pending->fields),
                                              upsert(pending->order, pending->fields, pending->seen, false)});
        for (const PendingReceipt &receipt : std::as_const(m_pendingReceipts))
            insertReceipt(receipt);
        transaction.commit();
    });
    // Both queues stay as they were, and the next try writes the same again.
    if (!written)
        return false;
    // With 19990 remembered and 20 new, the sum passes 20000: the old ones are forgotten and the
    // 20 remain.
    if (m_written.size() + nowWritten.size() > maxRemembered)
        m_written.clear();
    m_written.insert(nowWritten);
    m_pending.clear();
    m_pendingReceipts.clear();
    m_pendingCount = 0;
    // Clears m_failing, which updateAvailability() reads next. The signal comes last, when the
    // queues are already empty for a listener that records something itself.
    tellRecovered();
    updateAvailability();
    emit recorded();
    return true;
}

// The statements that writing repeats for each order, prepared once per connection. max() keeps a
// late write from moving last_seen back. Receipts and tickets are inserted by selecting the
// order's row, so without such a row they add nothing, and no error says so; insertReceipt()
// therefore makes sure of the row first.
struct OrderHistory::Statements {
    explicit Statements(sqlite3 *db)
        : find(db, "SELECT id, fields, last_seen FROM orders WHERE server = ?1 AND order_id = ?2")
        , touch(db, "UPDATE orders SET last_seen = max(last_seen, ?1) WHERE id = ?2")
        , update(db,
                 "UPDATE orders SET fields = ?1, placed_at = ?2, day = ?3, last_seen = max(last_seen, ?4), "
                 "last_status = ?5, search = ?6 WHERE id = ?7")
        , insert(db, "INSERT INTO orders(server, order_id, fields, placed_at, day, first_seen, last_seen, "
                     "last_status, search) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?6, ?7, ?8)")
        , receipt(db, "INSERT INTO receipts(order_row, automatic, printed_at, station) "
                      "SELECT id, ?3, ?4, ?5 FROM orders WHERE server = ?1 AND order_id = ?2")
        , ticket(db, "INSERT INTO tickets(order_row, automatic, printed_at, station, printer, copies, batch) "
                     "SELECT id, ?3, ?4, ?5, ?6, ?7, ?8 FROM orders WHERE server = ?1 AND order_id = ?2") {}

    SqliteStatement find;
    SqliteStatement touch;
    SqliteStatement update;
    SqliteStatement insert;
    SqliteStatement receipt;
    SqliteStatement ticket;
};

// Compares a hash, so the texts need not stay in memory. The same text seen 23 hours after the
// remembered time needs no write; after 24 hours it goes through once more, so that upsert() can
// move last_seen.
bool OrderHistory::alreadyWritten(const QString &key, const QString &fields, const QDateTime &seen) const {
    const auto written = m_written.constFind(key);
    return written != m_written.cend() && written->fields == qHash(fields) &&
           seen.toMSecsSinceEpoch() - written->lastSeenMs < touchEveryMs;
}

// Returns the last_seen that the row then holds, for m_written. Expects an open file and an order
// with an id, which the record methods have checked; with onlyWhenMissing an existing row is left
// untouched.
qint64 OrderHistory::upsert(const OrderModel &order, const QString &fields, const QDateTime &seen,
                            bool onlyWhenMissing) {
    Statements &statements = *m_statements;
    const QString server = serverOf(order);
    const QString id = *OrderKey::idOf(order);
    const qint64 seenMs = seen.toMSecsSinceEpoch();

    SqliteStatement &find = statements.find;
    find.bind(1, server).bind(2, id);
    const bool known = find.step();
    const qint64 row = known ? find.integer(0) : 0;
    const bool same = known && find.text(1) == fields;
    const qint64 lastSeen = known ? find.integer(2) : 0;
    // The values were copied out above, as they belong to the current row. The reset ends the read
    // before the same table is written.
    find.reset();
    if (known && (onlyWhenMissing || same)) {
        // The same text last seen 2 hours ago writes nothing; last seen 30 hours ago, it gets its
        // time moved and nothing else.
        if (onlyWhenMissing || seenMs - lastSeen < touchEveryMs)
            return lastSeen;
        statements.touch.bind(1, seenMs).bind(2, row).run();
        return std::max(lastSeen, seenMs);
    }
    // "2024-03-01T18:30:00.000" goes into placed_at whole and into day as "2024-03-01".
    const QString placed = placedAt(order, seen);
    if (known) {
        statements.update.bind(1, fields)
            .bind(2, placed)
            .bind(3, placed.left(10))
            .bind(4, seen.toMSecsSinceEpoch())
            .bind(5, order.order_status)
            .bind(6, HistorySearchText::of(order))
            .bind(7, row)
            .run();
        // The same maximum as in the SQL, so memory and file agree without reading the row again.
        return std::max(lastSeen, seenMs);
    }
    // The sixth parameter stands twice in the SQL and fills both first_seen and last_seen.
    statements.insert.bind(1, server)
        .bind(2, id)
        .bind(3, fields)
        .bind(4, placed)
        .bind(5, placed.left(10))
        .bind(6, seen.toMSecsSinceEpoch())
        .bind(7, order.order_status)
        .bind(8, HistorySearchText::of(order))
        .run();
    return seenMs;
}

void OrderHistory::insertReceipt(const PendingReceipt &receipt) {
    // Adds the order when the history does not hold it, for example after a damaged file was
    // replaced. A known order keeps its fields, which may be newer than those on the receipt.
    upsert(receipt.order, fieldsOf(receipt.order), receipt.printedAt, true);
    if (receipt.ticket) {
        m_statements->ticket.bind(1, serverOf(receipt.order))
            .bind(2, *OrderKey::idOf(receipt.order))
            .bind(3, qint64(receipt.automatic ? 1 : 0))
            .bind(4, receipt.printedAt.toMSecsSinceEpoch())
            .bind(5, receipt.ticket->station)
            .bind(6, receipt.ticket->printer)
            .bind(7, qint64(receipt.ticket->copies.value_or(0)))
            .bind(8, receipt.ticket->batch)
            .run();
        return;
    }
    m_statements->receipt.bind(1, serverOf(receipt.order))
        .bind(2, *OrderKey::idOf(receipt.order))
        .bind(3, qint64(receipt.automatic ? 1 : 0))
        .bind(4, receipt.printedAt.toMSecsSinceEpoch())
        .bind(5, m_options.station)
        .run();
}

// Finds the ids first and reads the full orders afterwards, for one page only. All words must
// occur, in any order; without words the newest orders are returned.
QList<HistoryEntry> OrderHistory::search(const QString &typed, int limit) {
    // More matches than this and a word is common: walking the newest orders finds a page of them
    // sooner than sorting every match the trigram index gives.
    constexpr qint64 rareMatches = 2000;
    const QStringList words = HistorySearchText::words(typed);
    QStringList conditions;
    QStringList parameters;
    QStringList phrases;
    for (const QString &word : words) {
        // Only words of three letters and more are in the trigram index; every word is looked for
        // in the folded text, which the index orders_by_placed holds beside the time.
        if (word.size() >= 3)
            phrases.append(phrase(word));
        // A parameter's number is its place in the list. "jo smith" gives ?1 = %jo% and ?2 =
        // %smith%; only "smith" is long enough for a phrase, and the match then becomes ?3.
        parameters.append(likePattern(word));
        conditions.append(QStringLiteral("search LIKE ?%1 ESCAPE '\\'").arg(parameters.size()));
    }
    QList<qint64> ids;
    attempt([&] {
        if (!phrases.isEmpty()) {
            const QString match = phrases.join(QLatin1Char(' '));
            // The inner limit stops the count at 2000, so a common word costs little: 1999 matches
            // still use the index, 2000 do not. Phrases joined by a blank must all match.
            SqliteStatement probe(m_db->handle(), "SELECT count(*) FROM (SELECT rowid FROM order_search "
                                                  "WHERE order_search MATCH ?1 LIMIT ?2)");
            probe.bind(1, match).bind(2, rareMatches);
            if (probe.step() && probe.integer(0) < rareMatches) {
                parameters.append(match);
                // Narrows the candidates; the LIKE conditions stay, as words of one or two letters
                // are checked by them alone.
                conditions.append(
                    QStringLiteral("id IN (SELECT rowid FROM order_search WHERE order_search MATCH ?%1)")
                        .arg(parameters.size()));
            }
        }
        const QByteArray sql =
            QStringLiteral("SELECT id FROM orders WHERE %1 ORDER BY placed_at DESC, id DESC "
                           "LIMIT %2")
                .arg(conditions.isEmpty() ? QStringLiteral("1") : conditions.join(QStringLiteral(" AND ")))
                .arg(limit)
                .toUtf8();
        SqliteStatement found(m_db->handle(), sql.constData());
        for (int i = 0; i < parameters.size(); ++i)
            found.bind(i + 1, parameters.at(i));
        while (found.step())
            ids.append(found.integer(0));
    });
    // No match and a file that cannot be read look the same to the caller here, unlike in day().
    if (ids.isEmpty())
        return {};
    QStringList list;
    for (const qint64 id : ids)
        list.append(QString::number(id));
    return select(QStringLiteral("id IN (%1)").arg(list.join(QLatin1Char(','))), {}, -1)
        .value_or(QList<HistoryEntry>());
}

// Oldest first. An empty list is a day without orders, while no value means that the file could
// not be read, so the two can be told apart.
std::optional<QList<HistoryEntry>> OrderHistory::day(QDate day) {
    return select(QStringLiteral("day = ?1"), {day.toString(Qt::ISODate)}, -1, false);
}

// The URL passes through serverOf() as it does when written, so another spelling of the same
// server finds the order. Server and id are unique together, hence the limit of 1.
std::optional<HistoryEntry> OrderHistory::find(const QString &server, const QString &orderId) {
    OrderModel probe;
    probe.url = server;
    const QList<HistoryEntry> found =
        select(QStringLiteral("server = ?1 AND order_id = ?2"), {serverOf(probe), orderId}, 1)
            .value_or(QList<HistoryEntry>());
    return found.isEmpty() ? std::nullopt : std::optional(found.first());
}

// `where` becomes part of the SQL, so callers build it from fixed text and numbers and pass other
// values as parameters. A limit of -1 means none in SQLite.
std::optional<QList<HistoryEntry>> OrderHistory::select(const QString &where, const QStringList &parameters,
                                                        int limit, bool newestFirst) {
    QList<HistoryEntry> entries;
    const bool readable = attempt([&] {
        const QByteArray sql =
            QStringLiteral("SELECT id, server, fields, placed_at, first_seen, last_seen FROM orders WHERE %1 "
                           "ORDER BY placed_at %2, id %2 LIMIT %3")
                .arg(where, newestFirst ? QStringLiteral("DESC") : QStringLiteral("ASC"))
                .arg(limit)
                .toUtf8();
        SqliteStatement rows(m_db->handle(), sql.constData());
        for (int i = 0; i < parameters.size(); ++i)
            rows.bind(i + 1, parameters.at(i));
        // Prepared once and bound anew for each order, instead of being prepared again for every
        // row.
        SqliteStatement receipts(m_db->handle(),
                                 "SELECT automatic, printed_at, station FROM receipts WHERE order_row = ?1 "
                                 "ORDER BY printed_at, rowid");
        SqliteStatement tickets(m_db->handle(),
                                "SELECT automatic, printed_at, station, printer, copies, batch FROM tickets "
                                "WHERE order_row = ?1 ORDER BY printed_at, rowid");
        QList<HistoryEntry> read;
        while (rows.step()) {
            HistoryEntry entry;
            // One order that cannot be parsed is logged and left out; the others are still
            // returned.
            try {
                entry.order = OrderModel::fromJson(parseJson(rows.text(2).toUtf8()), rows.text(1));
            } catch (const TarvoError &error) {
                LogService::save(QStringLiteral("A kept order in %1 cannot be read: %2")
                                     .arg(m_options.path, error.text()));
                continue;
            }
            entry.placedAt = QDateTime::fromString(rows.text(3), placedFormat);
            entry.firstSeen = QDateTime::fromMSecsSinceEpoch(rows.integer(4));
            entry.lastSeen = QDateTime::fromMSecsSinceEpoch(rows.integer(5));
            receipts.bind(1, rows.integer(0));
            while (receipts.step())
                entry.receipts.append({receipts.integer(0) != 0,
                                       QDateTime::fromMSecsSinceEpoch(receipts.integer(1)),
                                       receipts.text(2)});
            // SQLite refuses to bind a statement that was stepped and not reset, so the next order
            // depends on this.
            receipts.reset();
            tickets.bind(1, rows.integer(0));
            while (tickets.step()) {
                // Read as text because a number could not tell an absent count from 0.
                const std::optional<QString> copies = tickets.optionalText(4);
                entry.tickets.append({tickets.integer(0) != 0,
                                      QDateTime::fromMSecsSinceEpoch(tickets.integer(1)), tickets.text(2),
                                      tickets.text(3), copies ? std::optional(copies->toInt()) : std::nullopt,
                                      tickets.integer(5)});
            }
            tickets.reset();
            read.append(std::move(entry));
        }
        // Handed over after the last row, so an error midway leaves no partial list.
        entries = std::move(read);
    });
    if (!readable)
        return std::nullopt;
    return entries;
}

// Runs `work` on the open file and returns false when it is closed or an error was handled. The
// statements and transactions local to `work` are gone before failed() closes the connection they
// belong to. After false the file may be open again, if a damaged one was replaced.
template <typename Work> bool OrderHistory::attempt(Work &&work) {
    if (!m_db)
        return false;
    try {
        work();
        return true;
    } catch (const SqliteError &error) {
        failed(error, error.damaged());
    } catch (const TarvoError &error) {
        failed(error, false);
    }
    return false;
}

void OrderHistory::failed(const std::exception &error, bool damaged) {
    // The connection has to be gone before the file is moved aside.
    close();
    const QString reason = QString::fromUtf8(error.what());
    m_problem = reason;
    if (damaged) {
        try {
            const QString keptAs = DataFile::keepAside(m_options.path);
            // Comes before the new file is opened at the same path, which must not meet the old
            // file's -wal.
            removeSidecars(m_options.path, keptAs);
            FailureReporter::instance().tell(
                QStringLiteral("The order history %1 was damaged (%2). It was kept as %3 and a new one "
                               "started; orders and receipts go on as before.")
                    .arg(m_options.path, reason, keptAs));
            // Also empties m_written, so orders that are still listed are written into the new
            // file with the next answer.
            openOrThrow();
            // What was being written goes into the new file on the next turn of the event loop.
            QTimer::singleShot(0, this, [this] { flush(); });
            updateAvailability();
            return;
        } catch (const std::exception &) {
            close(); // told below as a failure that lasts until the file can be used
        }
    }
    const QString told = QStringLiteral("The order history %1 cannot be used now (%2); the station goes on "
                                        "without it and tries again.")
                             .arg(m_options.path, reason);
    // Stays set until tellRecovered(), so a file that opens again does not count as available
    // before its queues are written.
    m_failing = true;
    FailureReporter::instance().fail({QStringLiteral("history:") + m_options.path, reason, told, QString()});
    // A running timer is not restarted, so further failures do not push the next try back.
    if (!m_retry.isActive())
        m_retry.start();
    updateAvailability();
}

// Signals a change only, not each call. The reason of the last failure is cleared as soon as the
// history is usable.
void OrderHistory::updateAvailability() {
    const bool available = m_db != nullptr && !m_failing;
    if (available)
        m_problem.clear();
    if (available == m_available)
        return;
    m_available = available;
    emit availabilityChanged();
}

void OrderHistory::tellRecovered() {
    if (!m_failing)
        return;
    m_failing = false;
    // The key is the one failed() used, which ties the recovery to the failure reported there.
    FailureReporter::instance().recover(QStringLiteral("history:") + m_options.path,
                                        QStringLiteral("The order history ") + m_options.path);
}

} // namespace tarvo
