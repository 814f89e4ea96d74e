/*
 * Sorts failures into lock conflicts and file damage by comparing SQLite's primary result codes.
 */
#include "history/sqlite_error.h"

#include <sqlite3.h>

namespace tarvo {

bool SqliteError::busy() const {
    return m_code == SQLITE_BUSY || m_code == SQLITE_LOCKED;
}

bool SqliteError::damaged() const {
    return m_code == SQLITE_CORRUPT || m_code == SQLITE_NOTADB;
}

} // namespace tarvo
