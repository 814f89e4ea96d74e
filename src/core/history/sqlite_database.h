#pragma once

#include <QString>

struct sqlite3;

namespace tarvo {

/// One connection to an SQLite file, closed with the object.
class SqliteDatabase {
public:
    /// Opens (creating when missing) the file at `path`, waiting at most `busyWaitMs` for another
    /// connection's lock on each statement. Throws SqliteError.
    SqliteDatabase(const QString &path, int busyWaitMs);
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase &) = delete;
    SqliteDatabase &operator=(const SqliteDatabase &) = delete;

    /// Runs statements without parameters (schema, pragmas). Throws SqliteError.
    void exec(const char *sql);
    [[nodiscard]] sqlite3 *handle() const { return m_db; }

private:
    sqlite3 *m_db = nullptr;
};

/// Commits at commit(); rolls back when left without it (an exception on the way).
class SqliteTransaction {
public:
    explicit SqliteTransaction(SqliteDatabase &db);
    ~SqliteTransaction();
    SqliteTransaction(const SqliteTransaction &) = delete;
    SqliteTransaction &operator=(const SqliteTransaction &) = delete;

    void commit();

private:
    SqliteDatabase &m_db;
    bool m_done = false;
};

} // namespace tarvo
