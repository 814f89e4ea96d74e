#pragma once

#include <chrono>
#include <memory>
#include <optional>

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <QCoroTask>

#include "config/data_directory.h"
#include "models/order_key.h"
#include "shop/pending_prints.h"
#include "shop/pg_connection.h"
#include "system/serial_gate.h"

namespace tarvo {

class StationConfig;

/// The register that the stations of one shop share, in PostgreSQL: which station prints which
/// order, and which stations are live.
///
/// A station claims an order right before printing it; one statement decides, so exactly one
/// station wins. The winner marks the claim sent once the receipt is out, or gives it back when it
/// could not print. A claim left unsent for longer than the lease (the winner died or hangs) goes
/// to the next station that asks. While the database does not answer, a station prints on its own
/// and writes what it printed once the database is back; the trouble is told once.
///
/// Orders are named by their server's canonical URL and their id, and each printer's ticket of an
/// order is claimed on its own under the printer's shop name: the customer receipt of the shop under
/// none (""), every other printer under its name, so that a printer of one name at several stations
/// prints each order once. All times are the database's.
class ShopRegister : public QObject {
    Q_OBJECT

public:
    struct Settings {
        QString database; ///< the connection string; may hold a password
        QString station;
        std::chrono::milliseconds deadline{20000}; ///< for each connection and statement
        std::chrono::milliseconds lease{80000};
        std::chrono::milliseconds heartbeat{30000}; ///< how often the station says it is live
        /// Where receipts printed while the database is away wait for it; empty: in memory only.
        QString pendingFile;
        /// Where the station keeps the id of its runs; empty: a fresh id for each register.
        QString identityFile;
        /// The station's server register: the shop is told which servers the station polls.
        QString serversFile = DataDirectory::urlsFile();
    };
    enum class Outcome {
        Won,         ///< print it, then markSent()
        Lost,        ///< another station prints it or printed it
        Unreachable, ///< print it alone, then printedAlone()
    };
    struct Claim {
        Outcome outcome = Outcome::Unreachable;
        QString takenFrom; ///< the station whose stale claim this one took over
        /// Copies of the receipt that went out whole at a station that gave the order back.
        int copiesOut = 0;
    };
    struct Peer {
        QString name;
        QDateTime lastSeen; ///< on this station's clock, for showing
        qint64 ageMs = 0;   ///< since it was last seen, by the database's clock, when it was asked
    };
    struct PrintedAt {
        QString station;
        QDateTime at;
    };

    explicit ShopRegister(Settings settings, QObject *parent = nullptr);
    ~ShopRegister() override;

    /// The settings of `config`: its database and name, a lease of two poll intervals plus the
    /// network deadline, a heartbeat each poll interval, its files in the data folder.
    [[nodiscard]] static Settings settingsOf(const StationConfig &config);
    /// The register of this process, made from StationConfig::current() on first use; null when the
    /// installation names no shop database.
    [[nodiscard]] static std::shared_ptr<ShopRegister> shared();

    /// Connects if it may, then registers the station and starts its heartbeat. When the application
    /// quits, the station frees its name in the shop.
    void start();

    /// Claims `printer`'s ticket of `order` (printer "": the shop's customer receipt); the calls
    /// below take the same printer.
    [[nodiscard]] QCoro::Task<Claim> claim(OrderKey order, QString printer = {});
    /// The receipt of a won claim went out in `copies` copies. Returns the station that took the
    /// claim over when this one's ran out before the mark (the receipt may then print twice).
    [[nodiscard]] QCoro::Task<std::optional<QString>> markSent(OrderKey order, int copies,
                                                               QString printer = {});
    /// The receipt of a won claim could not be printed, or only its first `copiesOut` copies:
    /// another station may print it, and then prints only the copies still missing.
    [[nodiscard]] QCoro::Task<> giveBack(OrderKey order, int copiesOut = 0, QString printer = {});
    /// The claim holds for a whole lease again from now, and its first `copiesOut` copies went out
    /// whole: asked before each further copy of a receipt, so that a long job is not taken over while
    /// it prints, and a station that takes over a claim left behind (its station died, or could not
    /// give it back) prints only the copies still missing. A claim that cannot be renewed is left as
    /// it is.
    [[nodiscard]] QCoro::Task<> renew(OrderKey order, int copiesOut, QString printer = {});
    /// Frees the station's name in the shop, so that it is not held for a lease by a station that
    /// closed. Gives up after the deadline.
    [[nodiscard]] QCoro::Task<> freeName();
    /// Printed while the database did not answer; written once it answers again.
    void printedAlone(const OrderKey &order, int copies, const QString &printer = {});

    /// The station and time of an order another station printed, as far as this station has seen.
    [[nodiscard]] std::optional<PrintedAt> printedElsewhere(const OrderKey &order,
                                                            const QString &printer = {}) const;

    /// Connects and reads the version of the tables (0: none yet), changing nothing: what
    /// --check-config reports. Throws IoError.
    [[nodiscard]] QCoro::Task<int> check();

    [[nodiscard]] const QString &station() const { return m_settings.station; }
    [[nodiscard]] std::chrono::milliseconds lease() const { return m_settings.lease; }
    /// The connection string without its password.
    [[nodiscard]] QString shownDatabase() const { return PgConnection::shown(m_settings.database); }
    [[nodiscard]] bool isAnswering() const { return !m_downSince.isValid(); }
    /// When the database last stopped answering; invalid while it answers.
    [[nodiscard]] const QDateTime &downSince() const { return m_downSince; }
    [[nodiscard]] const QString &downReason() const { return m_downReason; }
    /// The other stations, by name, with the time each was last seen.
    [[nodiscard]] const QList<Peer> &peers() const { return m_peers; }
    /// Another station was seen within the lease, by the database's clock.
    [[nodiscard]] bool hasLivePeer() const;

    /// The failure key under which the database's trouble is told.
    [[nodiscard]] static QString failureKey() { return QStringLiteral("shop-register"); }

signals:
    void answeringChanged();
    void peersChanged();

private:
    /// True when connected (connecting first if the last try is old enough).
    [[nodiscard]] QCoro::Task<bool> connected();
    [[nodiscard]] QCoro::Task<> connect();
    /// Brings the tables to the latest version unless a station of an earlier version is live.
    [[nodiscard]] QCoro::Task<> upgradeUnlessEarlierLive();
    /// Runs the statement `ticket` on `printer`'s ticket of `order` in the form of the register's
    /// version, with the parameters `more` after the order's.
    [[nodiscard]] QCoro::Task<PgConnection::Rows> execTicket(int ticket, OrderKey order, QString printer,
                                                             QList<QByteArray> more);
    [[nodiscard]] QCoro::Task<PgConnection::Rows> execTicketOnce(int ticket, OrderKey order, QString printer,
                                                                 QList<QByteArray> more);
    [[nodiscard]] QCoro::Task<> registerStation();
    [[nodiscard]] QCoro::Task<> writePending();
    [[nodiscard]] QCoro::Task<> beat();
    void wentDown(const QString &reason);
    /// Another station holds the order's claim and has not marked it sent.
    void heldElsewhere(const QString &ticket);
    /// What a claim of `ticket` (ticketOf) comes to while the database does not answer.
    [[nodiscard]] Claim unreachableClaim(const QString &ticket) const;
    /// One printer's ticket of an order as one text: the order's key for the customer receipt.
    [[nodiscard]] static QString ticketOf(const OrderKey &order, const QString &printer);
    void cameBack();
    [[nodiscard]] static QByteArray serverOf(const OrderKey &order);
    [[nodiscard]] QByteArray leaseMs() const;
    [[nodiscard]] bool isLive(const Peer &peer) const;
    [[nodiscard]] const QString &instance();
    void leaveOnQuit();
    /// The canonical URLs of the registered order servers.
    [[nodiscard]] QStringList ownServers() const;
    void tellUnknownServers(const QStringList &servers, const QHash<QString, QStringList> &ofPeers);

    Settings m_settings;
    QString m_instance; ///< the station behind the name, read when first needed
    int m_schema = 0;   ///< the version of the tables this station writes in, once connected
    PgConnection m_connection;
    SerialGate m_gate;
    QTimer m_heartbeat;
    QDateTime m_lastTry;
    QDateTime m_downSince;
    QString m_downReason;
    PendingPrints m_pending;
    QList<Peer> m_peers;
    QElapsedTimer m_peersAsked;                   ///< steady: peers age on it between heartbeats
    QHash<QString, PrintedAt> m_printedElsewhere; ///< by ticketOf()
    /// Tickets whose claim another station held when last asked, since then, by ticketOf().
    QHash<QString, QElapsedTimer> m_heldElsewhere;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace tarvo
