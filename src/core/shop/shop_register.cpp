#include "shop/shop_register.h"

#include <algorithm>

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QScopeGuard>
#include <QSysInfo>

#include "config/station_config.h"
#include "errors.h"
#include "models/remote_source.h"
#include "models/server_url.h"
#include "reporting/failure_reporter.h"
#include "reporting/log_service.h"
#include "shop/shop_schema.h"
#include "shop/station_identity.h"
#include "storage/url_service.h"

namespace tarvo {
namespace {

QString clock(const QDateTime &at) {
    return at.toLocalTime().toString(QStringLiteral("HH:mm"));
}

QDateTime fromEpochMs(const QString &text) {
    return QDateTime::fromMSecsSinceEpoch(text.toLongLong());
}

// Each statement on an order's ticket in two forms: the register's own, where a ticket is its order
// and printer, and that of the register before printers had names, which a shop keeps while a
// station of that version is live (a ticket of a named printer is then written as its order of the
// server "<server>\n<printer>", which that station never asks for). The register's own form takes
// the printer as its last parameter.
enum class Ticket { Claim, Holder, Sent, GiveBack, GiveBackPart, PrintedAlone, Renew };

// The claim wins when no station holds the order, when this station held it (a run that died
// before marking it), or when the holder's lease ran out; never once it was sent. ON CONFLICT
// waits for a concurrent claim of the same order to commit and then judges the row it left, so
// of two stations asking at once exactly one gets a row back.
const QByteArray claimStatement =
    "WITH previous AS (SELECT station FROM tarvo_orders WHERE server = $1 AND order_id = $2 AND printer = "
    "$5) "
    "INSERT INTO tarvo_orders AS o (server, order_id, printer, station, claimed_at) "
    "VALUES ($1, $2, $5, $3, now()) "
    "ON CONFLICT (server, order_id, printer) DO UPDATE SET station = EXCLUDED.station, claimed_at = now() "
    "WHERE o.sent_at IS NULL AND (o.station = EXCLUDED.station "
    "OR o.claimed_at < now() - $4::bigint * interval '1 millisecond') "
    "RETURNING coalesce((SELECT station FROM previous), ''), coalesce(o.copies, 0)";
const QByteArray earlierClaimStatement =
    "WITH previous AS (SELECT station FROM tarvo_orders WHERE server = $1 AND order_id = $2) "
    "INSERT INTO tarvo_orders AS o (server, order_id, station, claimed_at) VALUES ($1, $2, $3, now()) "
    "ON CONFLICT (server, order_id) DO UPDATE SET station = EXCLUDED.station, claimed_at = now() "
    "WHERE o.sent_at IS NULL AND (o.station = EXCLUDED.station "
    "OR o.claimed_at < now() - $4::bigint * interval '1 millisecond') "
    "RETURNING coalesce((SELECT station FROM previous), ''), coalesce(o.copies, 0)";

const QByteArray holderStatement =
    "SELECT station, coalesce((extract(epoch FROM sent_at) * 1000)::bigint, 0) "
    "FROM tarvo_orders WHERE server = $1 AND order_id = $2 AND printer = $3";
const QByteArray earlierHolderStatement =
    "SELECT station, coalesce((extract(epoch FROM sent_at) * 1000)::bigint, 0) "
    "FROM tarvo_orders WHERE server = $1 AND order_id = $2";

const QByteArray sentStatement =
    "UPDATE tarvo_orders SET sent_at = now(), copies = $4::integer "
    "WHERE server = $1 AND order_id = $2 AND station = $3 AND printer = $5 AND sent_at IS NULL RETURNING 1";
const QByteArray earlierSentStatement =
    "UPDATE tarvo_orders SET sent_at = now(), copies = $4::integer "
    "WHERE server = $1 AND order_id = $2 AND station = $3 AND sent_at IS NULL RETURNING 1";

const QByteArray giveBackStatement = "DELETE FROM tarvo_orders WHERE server = $1 AND order_id = $2 AND "
                                     "station = $3 AND printer = $4 AND sent_at IS NULL";
const QByteArray earlierGiveBackStatement =
    "DELETE FROM tarvo_orders WHERE server = $1 AND order_id = $2 AND station = $3 AND sent_at IS NULL";

// Given back with some copies out, the claim stays with what went out and may be taken at once:
// whoever prints the order next prints only the copies still missing. Until it is sent, `copies`
// counts the copies that went out whole.
const QByteArray giveBackPartStatement =
    "UPDATE tarvo_orders SET copies = $4::integer, claimed_at = '-infinity' "
    "WHERE server = $1 AND order_id = $2 AND station = $3 AND printer = $5 AND sent_at IS NULL";
const QByteArray earlierGiveBackPartStatement =
    "UPDATE tarvo_orders SET copies = $4::integer, claimed_at = '-infinity' "
    "WHERE server = $1 AND order_id = $2 AND station = $3 AND sent_at IS NULL";

// An order printed while the database was away: recorded as sent unless another station's receipt
// was recorded first.
const QByteArray printedAloneStatement =
    "INSERT INTO tarvo_orders AS o (server, order_id, printer, station, claimed_at, sent_at, copies) "
    "VALUES ($1, $2, $5, $3, now(), now(), $4::integer) "
    "ON CONFLICT (server, order_id, printer) DO UPDATE SET station = EXCLUDED.station, claimed_at = now(), "
    "sent_at = now(), copies = EXCLUDED.copies WHERE o.sent_at IS NULL";
const QByteArray earlierPrintedAloneStatement =
    "INSERT INTO tarvo_orders AS o (server, order_id, station, claimed_at, sent_at, copies) "
    "VALUES ($1, $2, $3, now(), now(), $4::integer) "
    "ON CONFLICT (server, order_id) DO UPDATE SET station = EXCLUDED.station, claimed_at = now(), "
    "sent_at = now(), copies = EXCLUDED.copies WHERE o.sent_at IS NULL";

// A claim renewed before each further copy of its receipt holds for a whole lease from then on, and
// counts the copies already out, as a partial give-back does.
const QByteArray renewStatement =
    "UPDATE tarvo_orders SET claimed_at = now(), copies = $4::integer "
    "WHERE server = $1 AND order_id = $2 AND station = $3 AND printer = $5 AND sent_at IS NULL";
const QByteArray earlierRenewStatement =
    "UPDATE tarvo_orders SET claimed_at = now(), copies = $4::integer "
    "WHERE server = $1 AND order_id = $2 AND station = $3 AND sent_at IS NULL";

const QByteArray &ticketStatement(Ticket ticket, bool earlier) {
    switch (ticket) {
    case Ticket::Claim:
        return earlier ? earlierClaimStatement : claimStatement;
    case Ticket::Holder:
        return earlier ? earlierHolderStatement : holderStatement;
    case Ticket::Sent:
        return earlier ? earlierSentStatement : sentStatement;
    case Ticket::GiveBack:
        return earlier ? earlierGiveBackStatement : giveBackStatement;
    case Ticket::GiveBackPart:
        return earlier ? earlierGiveBackPartStatement : giveBackPartStatement;
    case Ticket::PrintedAlone:
        return earlier ? earlierPrintedAloneStatement : printedAloneStatement;
    case Ticket::Renew:
        break;
    }
    return earlier ? earlierRenewStatement : renewStatement;
}

// What a station of this version writes first in its servers' list: a station whose list does not
// begin with it is of an earlier version, which knows orders but not printers.
const QByteArray versionMark = "tarvo-schema 2";

// Another station seen within the lease that is of an earlier version.
const QByteArray earlierStationStatement =
    "SELECT 1 FROM tarvo_stations WHERE name <> $1 AND last_seen > now() - $2::bigint * interval "
    "'1 millisecond' AND servers NOT LIKE 'tarvo-schema %' LIMIT 1";

// A name is this station's when it is free, held by this station before (a restart), or not seen
// from its holder within the lease.
const QByteArray stationStatement =
    "INSERT INTO tarvo_stations AS s (name, instance, last_seen) VALUES ($1, $2, now()) "
    "ON CONFLICT (name) DO UPDATE SET instance = EXCLUDED.instance, last_seen = now() "
    "WHERE s.instance = EXCLUDED.instance OR s.last_seen < now() - $3::bigint * interval '1 millisecond' "
    "RETURNING 1";

const QByteArray freeNameStatement = "DELETE FROM tarvo_stations WHERE name = $1 AND instance = $2";

// Ages by the database's clock alone: a station's own clock may be minutes off.
const QByteArray peersStatement =
    "SELECT name, greatest((extract(epoch FROM now() - last_seen) * 1000)::bigint, 0), servers "
    "FROM tarvo_stations WHERE name <> $1 ORDER BY name";

const QByteArray serversStatement =
    "UPDATE tarvo_stations SET servers = $3 WHERE name = $1 AND instance = $2";

} // namespace

ShopRegister::ShopRegister(Settings settings, QObject *parent)
    : QObject(parent)
    , m_settings(std::move(settings))
    , m_pending(m_settings.pendingFile) {
    if (m_settings.station.isEmpty())
        m_settings.station = QSysInfo::machineHostName();
    m_heartbeat.setInterval(m_settings.heartbeat);
    QObject::connect(&m_heartbeat, &QTimer::timeout, this, [this] { std::ignore = beat(); });
}

ShopRegister::~ShopRegister() {
    *m_alive = false;
}

ShopRegister::Settings ShopRegister::settingsOf(const StationConfig &config) {
    Settings settings;
    settings.database = config.shopDatabase;
    settings.station = config.shopStation;
    settings.deadline = config.requestDeadline;
    settings.lease = 2 * config.pollInterval + config.requestDeadline;
    settings.heartbeat = config.pollInterval;
    settings.pendingFile = PendingPrints::defaultPath();
    settings.identityFile = StationIdentity::defaultPath();
    return settings;
}

std::shared_ptr<ShopRegister> ShopRegister::shared() {
    static std::shared_ptr<ShopRegister> instance;
    static bool made = false;
    if (!made) {
        made = true;
        const StationConfig &config = StationConfig::current();
        if (!config.shopDatabase.isEmpty()) {
            instance = std::make_shared<ShopRegister>(settingsOf(config));
            instance->start();
        }
    }
    return instance;
}

void ShopRegister::start() {
    if (m_heartbeat.isActive())
        return;
    m_heartbeat.start();
    // The process-wide register outlives the application object: its timer stops while there is one.
    if (QCoreApplication *app = QCoreApplication::instance())
        QObject::connect(app, &QCoreApplication::aboutToQuit, this, &ShopRegister::leaveOnQuit);
    std::ignore = beat();
}

// The event loop has ended: the name is freed on a loop of its own, for at most the deadline.
void ShopRegister::leaveOnQuit() {
    m_heartbeat.stop();
    if (!m_connection.isOpen())
        return;
    QEventLoop loop;
    QTimer::singleShot(m_settings.deadline, &loop, &QEventLoop::quit);
    std::ignore = [](ShopRegister *shop, QPointer<QEventLoop> loop) -> QCoro::Task<> {
        co_await shop->freeName();
        if (loop)
            loop->quit();
    }(this, &loop);
    loop.exec();
}

bool ShopRegister::isLive(const Peer &peer) const {
    const qint64 sinceAsked = m_peersAsked.isValid() ? m_peersAsked.elapsed() : 0;
    return peer.ageMs + sinceAsked < m_settings.lease.count();
}

bool ShopRegister::hasLivePeer() const {
    return std::any_of(m_peers.begin(), m_peers.end(), [this](const Peer &peer) { return isLive(peer); });
}

const QString &ShopRegister::instance() {
    if (m_instance.isEmpty())
        m_instance = StationIdentity::at(m_settings.identityFile);
    return m_instance;
}

QByteArray ShopRegister::serverOf(const OrderKey &order) {
    const QString canonical = ServerUrl::canonical(order.baseUrl);
    return (canonical.isEmpty() ? order.baseUrl : canonical).toUtf8();
}

QByteArray ShopRegister::leaseMs() const {
    return QByteArray::number(static_cast<qint64>(m_settings.lease.count()));
}

QCoro::Task<> ShopRegister::connect() {
    co_await m_connection.open(m_settings.database, m_settings.deadline);
    co_await upgradeUnlessEarlierLive();
    co_await registerStation();
}

// A station of the version before printers had names refuses the register once it is upgraded, and
// would print every order on its own: while one is live, the register stays as that station knows it.
QCoro::Task<> ShopRegister::upgradeUnlessEarlierLive() {
    const int found = co_await ShopSchema::version(m_connection, m_settings.deadline);
    if (found == 1) {
        const PgConnection::Rows earlier = co_await m_connection.exec(
            earlierStationStatement, PgConnection::parameters(m_settings.station.toUtf8(), leaseMs()),
            m_settings.deadline);
        if (!earlier.isEmpty()) {
            m_schema = 1;
            co_return;
        }
    }
    if (found != ShopSchema::latest)
        co_await ShopSchema::upgrade(m_connection, m_settings.deadline);
    m_schema = ShopSchema::latest;
}

QCoro::Task<PgConnection::Rows> ShopRegister::execTicketOnce(int ticket, OrderKey order, QString printer,
                                                             QList<QByteArray> more) {
    const bool earlier = m_schema < ShopSchema::latest;
    QByteArray server = serverOf(order);
    if (earlier && !printer.isEmpty())
        server += '\n' + printer.toUtf8();
    QList<QByteArray> parameters{server, order.orderId.value_or(QString()).toUtf8()};
    parameters += more;
    if (!earlier)
        parameters.append(printer.toUtf8());
    co_return co_await m_connection.exec(ticketStatement(static_cast<Ticket>(ticket), earlier), parameters,
                                         m_settings.deadline);
}

QCoro::Task<PgConnection::Rows> ShopRegister::execTicket(int ticket, OrderKey order, QString printer,
                                                         QList<QByteArray> more) {
    if (m_schema >= ShopSchema::latest)
        co_return co_await execTicketOnce(ticket, order, printer, more);
    std::exception_ptr failed;
    try {
        co_return co_await execTicketOnce(ticket, order, printer, more);
    } catch (const TarvoError &) {
        failed = std::current_exception();
    }
    // Another station may have upgraded the register in between: the failed statement closed the
    // connection, and is asked again in the register's own form.
    int found = 0;
    try {
        co_await m_connection.open(m_settings.database, m_settings.deadline);
        found = co_await ShopSchema::version(m_connection, m_settings.deadline);
    } catch (const TarvoError &) {
        found = 0;
    }
    if (found < ShopSchema::latest) {
        m_connection.close();
        std::rethrow_exception(failed);
    }
    m_schema = found;
    co_return co_await execTicketOnce(ticket, order, printer, more);
}

QCoro::Task<> ShopRegister::registerStation() {
    const PgConnection::Rows registered = co_await m_connection.exec(
        stationStatement,
        PgConnection::parameters(m_settings.station.toUtf8(), instance().toUtf8(), leaseMs()),
        m_settings.deadline);
    if (registered.isEmpty()) {
        m_connection.close();
        throw IoError(QStringLiteral("shop register: another station named \"%1\" is live in the shop; give "
                                     "this one its own name ([shop] station in the installation settings)")
                          .arg(m_settings.station));
    }
}

QCoro::Task<bool> ShopRegister::connected() {
    if (m_connection.isOpen())
        co_return true;
    // While the database is away, one try per heartbeat: a poll of many orders must not wait a
    // deadline for each.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    if (m_lastTry.isValid() && m_lastTry.msecsTo(now) < m_settings.heartbeat.count() && !isAnswering())
        co_return false;
    m_lastTry = now;
    try {
        co_await connect();
    } catch (const TarvoError &error) {
        wentDown(error.text());
        co_return false;
    }
    cameBack();
    co_await writePending();
    co_return m_connection.isOpen();
}

void ShopRegister::wentDown(const QString &reason) {
    m_connection.close();
    m_downReason = reason;
    if (m_downSince.isValid())
        return;
    m_downSince = QDateTime::currentDateTime();
    const QString shown = shownDatabase();
    FailureReporter::instance().fail(
        {failureKey(), reason,
         QStringLiteral("Shop register %1: no answer (%2); this station prints on its own")
             .arg(shown, reason),
         QStringLiteral("The shop register (%1) does not answer since %2. This station prints every new "
                        "order on its own until it answers again, so an order may also print at another "
                        "station.")
             .arg(shown, clock(m_downSince))});
    emit answeringChanged();
}

void ShopRegister::cameBack() {
    if (!m_downSince.isValid())
        return;
    m_downSince = QDateTime();
    m_downReason.clear();
    FailureReporter::instance().recover(failureKey(), QStringLiteral("Shop register"));
    emit answeringChanged();
}

QCoro::Task<> ShopRegister::writePending() {
    while (!m_pending.isEmpty() && m_connection.isOpen()) {
        const PendingPrints::Print pending = m_pending.first();
        try {
            co_await execTicket(
                int(Ticket::PrintedAlone), pending.order, pending.printer,
                PgConnection::parameters(m_settings.station.toUtf8(), QByteArray::number(pending.copies)));
            m_pending.removeFirst();
        } catch (const TarvoError &error) {
            wentDown(error.text());
        }
    }
}

QCoro::Task<ShopRegister::Claim> ShopRegister::claim(OrderKey order, QString printer) {
    co_await m_gate.enter();
    const auto leave = qScopeGuard([this] { m_gate.leave(); });
    const QString ticket = ticketOf(order, printer);
    if (!co_await connected())
        co_return unreachableClaim(ticket);
    try {
        const PgConnection::Rows won =
            co_await execTicket(int(Ticket::Claim), order, printer,
                                PgConnection::parameters(m_settings.station.toUtf8(), leaseMs()));
        if (!won.isEmpty()) {
            const QString previous = won.first().value(0);
            co_return Claim{Outcome::Won, previous == m_settings.station ? QString() : previous,
                            won.first().value(1).toInt()};
        }
        const PgConnection::Rows holder =
            co_await execTicket(int(Ticket::Holder), order, printer, PgConnection::parameters());
        const QString sentAt = holder.value(0).value(1);
        if (!holder.isEmpty() && sentAt != QLatin1String("0"))
            m_printedElsewhere.insert(ticket, {holder.first().value(0), fromEpochMs(sentAt)});
        else
            heldElsewhere(ticket);
        co_return Claim{Outcome::Lost, {}};
    } catch (const TarvoError &error) {
        wentDown(error.text());
        co_return unreachableClaim(ticket);
    }
}

QString ShopRegister::ticketOf(const OrderKey &order, const QString &printer) {
    return printer.isEmpty() ? order.text() : order.text() + QLatin1Char('\n') + printer;
}

void ShopRegister::heldElsewhere(const QString &ticket) {
    // Orders stay held only for a lease; those of the leases gone by are dropped as new ones come.
    for (auto held = m_heldElsewhere.begin(); held != m_heldElsewhere.end();) {
        if (held->hasExpired(m_settings.lease.count()))
            held = m_heldElsewhere.erase(held);
        else
            ++held;
    }
    m_heldElsewhere[ticket].start();
}

ShopRegister::Claim ShopRegister::unreachableClaim(const QString &ticket) const {
    // Another station was printing it when the database was last heard: it is left to that station
    // for the rest of its lease, and printed here alone only once the lease would have run out.
    const auto held = m_heldElsewhere.constFind(ticket);
    if (held != m_heldElsewhere.cend() && !held->hasExpired(m_settings.lease.count()))
        return Claim{Outcome::Lost, {}};
    return Claim{Outcome::Unreachable, {}};
}

QCoro::Task<std::optional<QString>> ShopRegister::markSent(OrderKey order, int copies, QString printer) {
    co_await m_gate.enter();
    const auto leave = qScopeGuard([this] { m_gate.leave(); });
    if (!co_await connected()) {
        printedAlone(order, copies, printer);
        co_return std::nullopt;
    }
    try {
        const PgConnection::Rows marked = co_await execTicket(
            int(Ticket::Sent), order, printer,
            PgConnection::parameters(m_settings.station.toUtf8(), QByteArray::number(copies)));
        if (!marked.isEmpty())
            co_return std::nullopt;
        const PgConnection::Rows holder =
            co_await execTicket(int(Ticket::Holder), order, printer, PgConnection::parameters());
        const QString held = holder.value(0).value(0);
        const QString taker = held.isEmpty() ? QStringLiteral("another station") : held;
        LogService::save(
            QStringLiteral("Order %1 from %2 printed here after its claim ran out and %3 took it "
                           "over: it may have printed there too")
                .arg(order.orderId.value_or(QString()), ServerUrl::shown(order.baseUrl), taker));
        co_return taker;
    } catch (const TarvoError &error) {
        wentDown(error.text());
        printedAlone(order, copies, printer);
    }
    co_return std::nullopt;
}

QCoro::Task<> ShopRegister::giveBack(OrderKey order, int copiesOut, QString printer) {
    co_await m_gate.enter();
    const auto leave = qScopeGuard([this] { m_gate.leave(); });
    if (!co_await connected())
        co_return; // the claim runs out by itself
    try {
        const QByteArray station = m_settings.station.toUtf8();
        if (copiesOut > 0)
            co_await execTicket(int(Ticket::GiveBackPart), order, printer,
                                PgConnection::parameters(station, QByteArray::number(copiesOut)));
        else
            co_await execTicket(int(Ticket::GiveBack), order, printer, PgConnection::parameters(station));
    } catch (const TarvoError &error) {
        wentDown(error.text());
    }
}

QCoro::Task<> ShopRegister::renew(OrderKey order, int copiesOut, QString printer) {
    co_await m_gate.enter();
    const auto leave = qScopeGuard([this] { m_gate.leave(); });
    if (!co_await connected())
        co_return; // the station prints alone meanwhile
    try {
        co_await execTicket(
            int(Ticket::Renew), order, printer,
            PgConnection::parameters(m_settings.station.toUtf8(), QByteArray::number(copiesOut)));
    } catch (const TarvoError &error) {
        wentDown(error.text());
    }
}

QCoro::Task<> ShopRegister::freeName() {
    const std::shared_ptr<bool> alive = m_alive;
    try {
        co_await m_gate.enter();
        if (!*alive)
            co_return;
        const auto leaveGate = qScopeGuard([this, alive] {
            if (*alive)
                m_gate.leave();
        });
        if (!m_connection.isOpen())
            co_return; // the name runs out with the lease
        co_await m_connection.exec(freeNameStatement,
                                   PgConnection::parameters(m_settings.station.toUtf8(), instance().toUtf8()),
                                   m_settings.deadline);
        if (*alive)
            m_connection.close();
    } catch (const std::exception &error) {
        LogService::save(QStringLiteral("Shop register: the station's name could not be freed: ") +
                         QString::fromUtf8(error.what()));
    }
}

void ShopRegister::printedAlone(const OrderKey &order, int copies, const QString &printer) {
    // Kept under the shop's name of the server, which holds no password.
    m_pending.append(OrderKey{QString::fromUtf8(serverOf(order)), order.orderId}, copies, printer);
}

std::optional<ShopRegister::PrintedAt> ShopRegister::printedElsewhere(const OrderKey &order,
                                                                      const QString &printer) const {
    const auto found = m_printedElsewhere.find(ticketOf(order, printer));
    if (found == m_printedElsewhere.end())
        return std::nullopt;
    return *found;
}

QStringList ShopRegister::ownServers() const {
    QStringList servers;
    try {
        for (const RemoteSource &source : UrlService(m_settings.serversFile).sources()) {
            const QString server = source.server();
            if (!server.isEmpty() && !servers.contains(server))
                servers.append(server);
        }
    } catch (const TarvoError &) {
        // the poller tells what is wrong with the register
    }
    return servers;
}

// Orders are one in the shop only when every station names their server alike: a server that no
// other live station knows by this name is told once, and again only after it was fixed.
void ShopRegister::tellUnknownServers(const QStringList &servers,
                                      const QHash<QString, QStringList> &ofPeers) {
    QStringList livePeers;
    QStringList known;
    for (const Peer &peer : std::as_const(m_peers)) {
        if (!isLive(peer))
            continue;
        livePeers.append(peer.name);
        known += ofPeers.value(peer.name);
    }
    FailureReporter &reporter = FailureReporter::instance();
    for (const QString &server : servers) {
        const QString key = QStringLiteral("shop-server:") + server;
        if (livePeers.isEmpty() || known.contains(server)) {
            reporter.recover(key, QStringLiteral("The shop's name of %1").arg(server));
            continue;
        }
        const QString message =
            QStringLiteral("The order server %1 is not registered under this address at the "
                           "other stations of the shop (%2): register it by the same address "
                           "on every station, or its orders may print twice")
                .arg(server, livePeers.join(QStringLiteral(", ")));
        reporter.fail({key, QStringLiteral("unknown to the other stations"), message, message});
    }
}

QCoro::Task<int> ShopRegister::check() {
    co_await m_gate.enter();
    const auto leave = qScopeGuard([this] { m_gate.leave(); });
    PgConnection connection;
    co_await connection.open(m_settings.database, m_settings.deadline);
    const int version = co_await ShopSchema::version(connection, m_settings.deadline);
    connection.close();
    co_return version;
}

// Says the station is live, and learns which others are; a tick while the database is away tries
// it again.
QCoro::Task<> ShopRegister::beat() {
    const std::shared_ptr<bool> alive = m_alive;
    try {
        co_await m_gate.enter();
        if (!*alive)
            co_return;
        const auto leave = qScopeGuard([this, alive] {
            if (*alive)
                m_gate.leave();
        });
        const bool wasOpen = m_connection.isOpen();
        if (!co_await connected() || !*alive)
            co_return;
        try {
            if (wasOpen)
                co_await registerStation();
            const QStringList servers = ownServers();
            const QByteArray listed = versionMark + '\n' + servers.join(QLatin1Char('\n')).toUtf8();
            co_await m_connection.exec(
                serversStatement,
                PgConnection::parameters(m_settings.station.toUtf8(), instance().toUtf8(), listed),
                m_settings.deadline);
            if (m_schema < ShopSchema::latest)
                co_await upgradeUnlessEarlierLive();
            const PgConnection::Rows rows = co_await m_connection.exec(
                peersStatement, PgConnection::parameters(m_settings.station.toUtf8()), m_settings.deadline);
            if (!*alive)
                co_return;
            QList<Peer> peers;
            QHash<QString, QStringList> serversOfPeers;
            const QDateTime now = QDateTime::currentDateTime();
            for (const QStringList &row : rows) {
                const qint64 age = row.value(1).toLongLong();
                peers.append({row.value(0), now.addMSecs(-age), age});
                serversOfPeers.insert(row.value(0),
                                      row.value(2).split(QLatin1Char('\n'), Qt::SkipEmptyParts));
            }
            m_peers = peers;
            m_peersAsked.start();
            emit peersChanged();
            tellUnknownServers(servers, serversOfPeers);
        } catch (const TarvoError &error) {
            if (*alive)
                wentDown(error.text());
        }
    } catch (const std::exception &error) {
        LogService::save(QStringLiteral("Shop register: ") + QString::fromUtf8(error.what()));
    }
}

} // namespace tarvo
