#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

struct sqlite3;
struct sqlite3_stmt;

namespace tarvo {

/// One prepared statement; parameters always travel apart from the statement's text.
class SqliteStatement {
public:
    /// Throws SqliteError when the text does not compile.
    SqliteStatement(sqlite3 *db, const char *sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement &) = delete;
    SqliteStatement &operator=(const SqliteStatement &) = delete;

    /// Parameters count from 1, as in the statement's "?NNN".
    SqliteStatement &bind(int index, const QString &text);
    SqliteStatement &bind(int index, const std::optional<QString> &text);
    SqliteStatement &bind(int index, qint64 value);

    /// True while a row is there to read. Throws SqliteError.
    bool step();
    /// Runs a statement that gives no rows.
    void run();
    /// Ready for new parameters and a new run.
    void reset();

    [[nodiscard]] QString text(int column) const;
    [[nodiscard]] std::optional<QString> optionalText(int column) const;
    [[nodiscard]] qint64 integer(int column) const;

private:
    sqlite3 *m_db;
    sqlite3_stmt *m_statement = nullptr;
};

} // namespace tarvo
