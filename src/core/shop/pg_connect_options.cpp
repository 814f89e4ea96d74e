#include "shop/pg_connect_options.h"

#include <algorithm>

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QStringList>

#include <QCoroSignal>

#include "errors.h"
#include "shop/host_lookup.h"
#include "shop/pq_library.h"

namespace tarvo {
namespace {

// A host that is a socket folder, or an address already, needs no name server.
bool needsLookup(const QByteArray &host) {
    return !host.isEmpty() && !host.startsWith('/') && !host.startsWith('@') &&
           QHostAddress(QString::fromUtf8(host)).isNull();
}

} // namespace

PgConnectOptions PgConnectOptions::parse(const QString &conninfo) {
    const PqLibrary &pq = PqLibrary::get();
    char *message = nullptr;
    PQconninfoOption *options = pq.PQconninfoParse(conninfo.toUtf8().constData(), &message);
    if (!options) {
        // libpq's message quotes the piece it could not read, which may be the password.
        pq.PQfreemem(message);
        throw IoError(QStringLiteral(
            "the [shop] database setting cannot be read: write it as "
            "postgresql://user:password@host/database, with any %, @, : or / in the password written "
            "as %25, %40, %3A or %2F, or as key=value pairs with a value that holds blanks in single "
            "quotes"));
    }
    PgConnectOptions read;
    for (const PQconninfoOption *option = options; option->keyword; ++option) {
        if (option->val && *option->val)
            read.m_options.append({QByteArray(option->keyword), QByteArray(option->val)});
    }
    pq.PQconninfoFree(options);
    return read;
}

QCoro::Task<> PgConnectOptions::lookUpHosts(std::chrono::milliseconds limit) {
    const QDeadlineTimer deadline(limit);
    const QList<QByteArray> hosts = value("host").split(',');
    const QList<QByteArray> ports = value("port").split(',');
    if (!value("hostaddr").isEmpty() || std::none_of(hosts.begin(), hosts.end(), needsLookup))
        co_return;
    // A port for each host is repeated for each of its addresses; one port serves them all.
    const bool portEach = hosts.size() > 1 && ports.size() == hosts.size();
    QList<QByteArray> names;
    QList<QByteArray> addresses;
    QList<QByteArray> portOfEach;
    QStringList failures;
    for (qsizetype i = 0; i < hosts.size(); ++i) {
        const QByteArray &host = hosts.at(i);
        QList<QByteArray> found;
        if (!needsLookup(host)) {
            found.append(QHostAddress(QString::fromUtf8(host)).isNull() ? QByteArray() : host);
        } else {
            HostLookup lookup(QString::fromUtf8(host),
                              std::chrono::milliseconds(std::max<qint64>(0, deadline.remainingTime())));
            if (!lookup.isDone())
                co_await qCoro(&lookup, &HostLookup::finished);
            for (const QHostAddress &address : lookup.addresses())
                found.append(address.toString().toUtf8());
            if (found.isEmpty())
                failures.append(QStringLiteral("cannot look up the host name \"%1\" (%2)")
                                    .arg(QString::fromUtf8(host), lookup.error()));
        }
        for (const QByteArray &address : std::as_const(found)) {
            names.append(host);
            addresses.append(address);
            portOfEach.append(portEach ? ports.at(i) : QByteArray());
        }
    }
    if (names.isEmpty())
        throw IoError(failures.join(QStringLiteral("; ")));
    set("host", names.join(','));
    set("hostaddr", addresses.join(','));
    if (portEach)
        set("port", portOfEach.join(','));
}

std::vector<const char *> PgConnectOptions::keywords() const {
    std::vector<const char *> list;
    for (const auto &[keyword, value] : m_options)
        list.push_back(keyword.constData());
    list.push_back(nullptr);
    return list;
}

std::vector<const char *> PgConnectOptions::values() const {
    std::vector<const char *> list;
    for (const auto &[keyword, value] : m_options)
        list.push_back(value.constData());
    list.push_back(nullptr);
    return list;
}

QByteArray PgConnectOptions::value(const QByteArray &keyword) const {
    for (const auto &[name, value] : m_options) {
        if (name == keyword)
            return value;
    }
    return {};
}

void PgConnectOptions::set(const QByteArray &keyword, const QByteArray &value) {
    for (auto &[name, old] : m_options) {
        if (name == keyword) {
            old = value;
            return;
        }
    }
    m_options.append({keyword, value});
}

} // namespace tarvo
