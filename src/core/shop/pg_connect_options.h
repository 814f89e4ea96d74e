#pragma once

#include <chrono>
#include <vector>

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <QCoroTask>

namespace tarvo {

/// The settings of a PostgreSQL connection string, read before libpq connects with them.
///
/// Read apart, the text never reaches libpq's connect: its message on a text it cannot read quotes
/// the text, password and all. And with the host names looked up here first, off the event loop's
/// thread, libpq's own blocking lookup is never needed: a name server that does not answer would
/// otherwise freeze the window for its whole time-out at every try.
class PgConnectOptions {
public:
    /// Reads `conninfo` (a "postgresql://" URL or "key=value" pairs). Throws IoError with a fixed
    /// message, quoting nothing of the text, when it cannot be read.
    [[nodiscard]] static PgConnectOptions parse(const QString &conninfo);

    /// Looks up each host name among the settings and names its addresses as "hostaddr", keeping
    /// the name for the server's certificate and its password entry. Throws IoError when no host
    /// could be looked up within `limit`.
    [[nodiscard]] QCoro::Task<> lookUpHosts(std::chrono::milliseconds limit);

    /// The settings' names and values for PQconnectStartParams, each list ending in null; valid
    /// while this object lives unchanged.
    [[nodiscard]] std::vector<const char *> keywords() const;
    [[nodiscard]] std::vector<const char *> values() const;

private:
    [[nodiscard]] QByteArray value(const QByteArray &keyword) const;
    void set(const QByteArray &keyword, const QByteArray &value);

    QList<QPair<QByteArray, QByteArray>> m_options;
};

} // namespace tarvo
