#include "shop/pg_connection.h"

#include <vector>

#include <QDeadlineTimer>
#include <QHash>
#include <QUrl>

#include <QCoroSignal>

#include "errors.h"
#include "models/server_url.h"
#include "shop/pg_connect_options.h"
#include "shop/pq_library.h"
#include "shop/socket_wait.h"

namespace tarvo {
namespace {

const PqLibrary &pq() {
    return PqLibrary::get();
}

} // namespace

struct PgConnection::Handle {
    PGconn *conn = nullptr;
    /// The server's name for each statement prepared on this connection.
    QHash<QByteArray, QByteArray> prepared;

    ~Handle() { reset(); }
    void reset() {
        if (conn)
            pq().PQfinish(conn);
        conn = nullptr;
        prepared.clear();
    }
};

namespace {

using Handle = PgConnection::Handle;

QString lastError(PGconn *conn) {
    // libpq's messages name the host and the user, never the password.
    return ServerUrl::withoutUserInfo(QString::fromUtf8(pq().PQerrorMessage(conn)).trimmed());
}

[[noreturn]] void failAndClose(Handle &handle, const QString &reason) {
    handle.reset();
    throw IoError(QStringLiteral("shop register: ") + reason);
}

std::chrono::milliseconds remaining(const QDeadlineTimer &deadline) {
    return std::chrono::milliseconds(std::max<qint64>(0, deadline.remainingTime()));
}

// Waits until libpq's socket is ready; a deadline passed closes the connection.
QCoro::Task<> waitFor(std::shared_ptr<Handle> handle, QSocketNotifier::Type type, QDeadlineTimer deadline) {
    const int socket = pq().PQsocket(handle->conn);
    if (socket < 0)
        failAndClose(*handle, QStringLiteral("the connection has no socket"));
    SocketWait wait(socket, type, remaining(deadline));
    const bool ready = co_await qCoro(&wait, &SocketWait::finished);
    if (!ready)
        failAndClose(*handle, QStringLiteral("no answer within the deadline"));
    if (!handle->conn)
        throw IoError(QStringLiteral("shop register: the connection was closed"));
}

} // namespace

PgConnection::PgConnection()
    : m_handle(std::make_shared<Handle>()) {}

bool PgConnection::isOpen() const {
    return m_handle->conn && pq().PQstatus(m_handle->conn) == CONNECTION_OK;
}

void PgConnection::close() {
    m_handle->reset();
}

QCoro::Task<> PgConnection::open(QString conninfo, std::chrono::milliseconds limit) {
    const std::shared_ptr<Handle> handle = m_handle;
    const QDeadlineTimer deadline(limit);
    handle->reset();
    // libpq is handed the settings read apart, never the text: see PgConnectOptions.
    PgConnectOptions options;
    try {
        options = PgConnectOptions::parse(conninfo);
        co_await options.lookUpHosts(remaining(deadline));
    } catch (const IoError &error) {
        throw IoError(QStringLiteral("shop register: ") + error.text());
    }
    const std::vector<const char *> keywords = options.keywords();
    const std::vector<const char *> values = options.values();
    handle->conn = pq().PQconnectStartParams(keywords.data(), values.data(), 0);
    if (!handle->conn)
        throw IoError(QStringLiteral("shop register: out of memory"));
    if (pq().PQstatus(handle->conn) == CONNECTION_BAD)
        failAndClose(*handle, lastError(handle->conn));
    PostgresPollingStatusType status = PGRES_POLLING_WRITING;
    while (status != PGRES_POLLING_OK) {
        if (status == PGRES_POLLING_FAILED)
            failAndClose(*handle, lastError(handle->conn));
        co_await waitFor(handle,
                         status == PGRES_POLLING_READING ? QSocketNotifier::Read : QSocketNotifier::Write,
                         deadline);
        status = pq().PQconnectPoll(handle->conn);
    }
    if (pq().PQsetnonblocking(handle->conn, 1) != 0)
        failAndClose(*handle, lastError(handle->conn));
    // The server's notices ("relation already exists, skipping") are for people at a console.
    pq().PQsetNoticeProcessor(
        handle->conn, [](void *, const char *) {}, nullptr);
}

namespace {

// Sends what libpq has queued.
QCoro::Task<> flush(std::shared_ptr<Handle> handle, QDeadlineTimer deadline) {
    for (int flushed = pq().PQflush(handle->conn); flushed != 0; flushed = pq().PQflush(handle->conn)) {
        if (flushed < 0)
            failAndClose(*handle, lastError(handle->conn));
        co_await waitFor(handle, QSocketNotifier::Write, deadline);
    }
}

void append(PgConnection::Rows &rows, const PGresult *result) {
    for (int row = 0; row < pq().PQntuples(result); ++row) {
        QStringList values;
        for (int column = 0; column < pq().PQnfields(result); ++column)
            values.append(QString::fromUtf8(pq().PQgetvalue(result, row, column)));
        rows.append(values);
    }
}

// Sends the request libpq holds and reads all its results: their rows, or the server's error.
QCoro::Task<PgConnection::Rows> answer(std::shared_ptr<Handle> handle, QDeadlineTimer deadline) {
    co_await flush(handle, deadline);
    PgConnection::Rows rows;
    QString error;
    for (;;) {
        while (pq().PQisBusy(handle->conn)) {
            co_await waitFor(handle, QSocketNotifier::Read, deadline);
            if (!pq().PQconsumeInput(handle->conn))
                failAndClose(*handle, lastError(handle->conn));
        }
        PGresult *result = pq().PQgetResult(handle->conn);
        if (!result)
            break;
        const ExecStatusType status = pq().PQresultStatus(result);
        if (status == PGRES_TUPLES_OK)
            append(rows, result);
        else if (status != PGRES_COMMAND_OK)
            error = QString::fromUtf8(pq().PQresultErrorMessage(result)).trimmed();
        pq().PQclear(result);
    }
    if (!error.isEmpty())
        failAndClose(*handle, error);
    co_return rows;
}

// The name under which the server keeps `statement` parsed and planned, preparing it on first use.
QCoro::Task<QByteArray> preparedName(std::shared_ptr<Handle> handle, QByteArray statement, int parameterCount,
                                     QDeadlineTimer deadline) {
    const auto found = handle->prepared.constFind(statement);
    if (found != handle->prepared.cend())
        co_return *found;
    const QByteArray name = "tarvo_" + QByteArray::number(handle->prepared.size() + 1);
    if (!pq().PQsendPrepare(handle->conn, name.constData(), statement.constData(), parameterCount, nullptr))
        failAndClose(*handle, lastError(handle->conn));
    co_await answer(handle, deadline);
    handle->prepared.insert(statement, name);
    co_return name;
}

} // namespace

// A statement with parameters is prepared once per connection: the register runs the same few
// statements for every order, and planning its claim each time cost as much as running it.
QCoro::Task<PgConnection::Rows> PgConnection::exec(QByteArray statement, QList<QByteArray> parameters,
                                                   std::chrono::milliseconds limit) {
    const std::shared_ptr<Handle> handle = m_handle;
    const QDeadlineTimer deadline(limit);
    if (!handle->conn || pq().PQstatus(handle->conn) != CONNECTION_OK)
        failAndClose(*handle, QStringLiteral("not connected"));
    std::vector<const char *> values;
    values.reserve(parameters.size());
    for (const QByteArray &parameter : parameters)
        values.push_back(parameter.constData());
    const int count = static_cast<int>(values.size());
    if (values.empty()) {
        if (!pq().PQsendQueryParams(handle->conn, statement.constData(), 0, nullptr, nullptr, nullptr,
                                    nullptr, 0))
            failAndClose(*handle, lastError(handle->conn));
    } else {
        const QByteArray name = co_await preparedName(handle, statement, count, deadline);
        if (!pq().PQsendQueryPrepared(handle->conn, name.constData(), count, values.data(), nullptr, nullptr,
                                      0))
            failAndClose(*handle, lastError(handle->conn));
    }
    co_return co_await answer(handle, deadline);
}

QString PgConnection::shown(const QString &conninfo) {
    try {
        (void)pq();
    } catch (const IoError &error) {
        return QStringLiteral("(a connection string that cannot be read: %1)").arg(error.text());
    }
    char *message = nullptr;
    PQconninfoOption *options = pq().PQconninfoParse(conninfo.toUtf8().constData(), &message);
    if (!options) {
        // libpq's message may quote the text, which may hold the password.
        pq().PQfreemem(message);
        return QStringLiteral("(a connection string that cannot be read)");
    }
    QStringList pairs;
    for (PQconninfoOption *option = options; option->keyword; ++option) {
        if (!option->val || !*option->val)
            continue;
        const QString keyword = QString::fromUtf8(option->keyword);
        // "*" marks a password field, "D" a debug option; sslpassword and the like are secrets too.
        if ((option->dispchar && QByteArray(option->dispchar) == "*") ||
            keyword.contains(QLatin1String("password")))
            continue;
        pairs.append(keyword + QLatin1Char('=') + QString::fromUtf8(option->val));
    }
    pq().PQconninfoFree(options);
    return pairs.join(QLatin1Char(' '));
}

} // namespace tarvo
