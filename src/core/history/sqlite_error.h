#pragma once

#include "errors.h"

namespace tarvo {

/// A failure of the embedded database, with SQLite's primary result code.
class SqliteError : public IoError {
public:
    SqliteError(const QString &message, int code)
        : IoError(message)
        , m_code(code) {}

    [[nodiscard]] int code() const { return m_code; }
    /// Another connection holds the file: worth trying again later.
    [[nodiscard]] bool busy() const;
    /// The file is no database, or its pages are damaged: it cannot be used again.
    [[nodiscard]] bool damaged() const;

private:
    int m_code;
};

} // namespace tarvo
