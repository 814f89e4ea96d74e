/*
 * Runs a prepared statement: bind the values, call step() until it returns false, reading columns
 * after each true, then reset() before the next use. Failures to prepare, bind or step leave as
 * SqliteError with the connection's message, so the connection must stay open meanwhile.
 */
#include "history/sqlite_statement.h"

#include <sqlite3.h>

#include "history/sqlite_error.h"

namespace tarvo {
namespace {

[[noreturn]] void fail(sqlite3 *db, int code) {
    throw SqliteError(QString::fromUtf8(sqlite3_errmsg(db)), code & 0xff);
}

} // namespace

SqliteStatement::SqliteStatement(sqlite3 *db, const char *sql)
    : m_db(db) {
    const int code = sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr);
    if (code != SQLITE_OK)
        fail(db, code);
}

SqliteStatement::~SqliteStatement() {
    sqlite3_finalize(m_statement);
}

SqliteStatement &SqliteStatement::bind(int index, const QString &text) {
    const QByteArray bytes = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the text, as bytes is gone when this returns.
    const int code = sqlite3_bind_text(m_statement, index, bytes.constData(), static_cast<int>(bytes.size()),
                                       SQLITE_TRANSIENT);
    if (code != SQLITE_OK)
        fail(m_db, code);
    return *this;
}

SqliteStatement &SqliteStatement::bind(int index, const std::optional<QString> &text) {
    if (text)
        return bind(index, *text);
    const int code = sqlite3_bind_null(m_statement, index);
    if (code != SQLITE_OK)
        fail(m_db, code);
    return *this;
}

SqliteStatement &SqliteStatement::bind(int index, qint64 value) {
    const int code = sqlite3_bind_int64(m_statement, index, value);
    if (code != SQLITE_OK)
        fail(m_db, code);
    return *this;
}

bool SqliteStatement::step() {
    const int code = sqlite3_step(m_statement);
    if (code == SQLITE_ROW)
        return true;
    if (code == SQLITE_DONE)
        return false;
    // The statement must be ready again for the next try once the file is free.
    sqlite3_reset(m_statement);
    // The reset returns the same error as the failed step, so the connection's message still
    // describes it.
    fail(m_db, code);
}

void SqliteStatement::run() {
    // If step() throws, the reset below is skipped: the statement is rewound but keeps its
    // bindings.
    while (step()) {
    }
    reset();
}

void SqliteStatement::reset() {
    sqlite3_reset(m_statement);
    // A reset alone keeps the old values; cleared parameters read as NULL.
    sqlite3_clear_bindings(m_statement);
}

QString SqliteStatement::text(int column) const {
    // The text call comes first so that the byte count is for its UTF-8 form; NULL gives an empty
    // string.
    const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
    return QString::fromUtf8(bytes, sqlite3_column_bytes(m_statement, column));
}

std::optional<QString> SqliteStatement::optionalText(int column) const {
    if (sqlite3_column_type(m_statement, column) == SQLITE_NULL)
        return std::nullopt;
    return text(column);
}

qint64 SqliteStatement::integer(int column) const {
    return sqlite3_column_int64(m_statement, column);
}

} // namespace tarvo
