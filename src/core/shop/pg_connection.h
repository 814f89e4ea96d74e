#pragma once

#include <chrono>
#include <memory>
#include <optional>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <QCoroTask>

namespace tarvo {

/// One connection to a PostgreSQL server, driven by libpq's non-blocking calls on the event loop.
///
/// Every call has a deadline; a call that misses it, or fails in any way, closes the connection and
/// throws IoError, and the next open() starts afresh. Statements travel apart from their parameters.
/// One call at a time: callers take turns. The object may be destroyed while a call is suspended:
/// the call keeps the connection alive until it ends.
class PgConnection {
public:
    /// The rows of a result, each value as text; a NULL reads as an empty text.
    using Rows = QList<QStringList>;

    PgConnection();

    /// Connects with `conninfo` (a "postgresql://" URL or "key=value" pairs).
    [[nodiscard]] QCoro::Task<> open(QString conninfo, std::chrono::milliseconds deadline);
    /// Runs one statement with text parameters ($1, $2, ...); its rows.
    [[nodiscard]] QCoro::Task<Rows> exec(QByteArray statement, QList<QByteArray> parameters,
                                         std::chrono::milliseconds deadline);
    [[nodiscard]] bool isOpen() const;
    void close();

    /// A statement's parameters. Coroutines pass these rather than a braced list: GCC 12 mishandles
    /// a braced list built inside a co_await's arguments.
    template <typename... Values> [[nodiscard]] static QList<QByteArray> parameters(Values... values) {
        return QList<QByteArray>{QByteArray(values)...};
    }

    /// `conninfo` for a person: its password and any other secret left out.
    [[nodiscard]] static QString shown(const QString &conninfo);

    struct Handle;

private:
    std::shared_ptr<Handle> m_handle;
};

} // namespace tarvo
