/*
 * Wraps an SQLite connection and a transaction on it, turning a failed open or statement into
 * SqliteError with the primary result code. A transaction refers to its database, which must
 * outlive it.
 */
#include "history/sqlite_database.h"

#include <sqlite3.h>

#include "history/sqlite_error.h"

namespace tarvo {

SqliteDatabase::SqliteDatabase(const QString &path, int busyWaitMs) {
    const QByteArray name = path.toUtf8();
    const int code = sqlite3_open_v2(
        name.constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (code != SQLITE_OK) {
        const QString message =
            m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("out of memory");
        // A failed open can still leave a handle, and the destructor won't run after this throw.
        sqlite3_close(m_db);
        m_db = nullptr;
        throw SqliteError(message, code & 0xff);
    }
    sqlite3_extended_result_codes(m_db, 0);
    sqlite3_busy_timeout(m_db, busyWaitMs);
}

SqliteDatabase::~SqliteDatabase() {
    // close_v2 defers the closing while statements remain unfinalized.
    sqlite3_close_v2(m_db);
}

void SqliteDatabase::exec(const char *sql) {
    char *error = nullptr;
    const int code = sqlite3_exec(m_db, sql, nullptr, nullptr, &error);
    if (code != SQLITE_OK) {
        const QString message = QString::fromUtf8(error ? error : sqlite3_errstr(code));
        sqlite3_free(error);
        throw SqliteError(message, code & 0xff);
    }
}

SqliteTransaction::SqliteTransaction(SqliteDatabase &db)
    : m_db(db) {
    // IMMEDIATE takes the write lock at once, so a busy file fails here and not half-way.
    m_db.exec("BEGIN IMMEDIATE");
}

SqliteTransaction::~SqliteTransaction() {
    // Calls SQLite directly and ignores the result, since exec() could throw out of a destructor.
    if (!m_done)
        sqlite3_exec(m_db.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void SqliteTransaction::commit() {
    m_db.exec("COMMIT");
    // Set only after COMMIT succeeds, so a failed one is still rolled back.
    m_done = true;
}

} // namespace tarvo
