#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QTimer>

#include "history/history_entry.h"
#include "models/order_model.h"

namespace tarvo {

class SqliteDatabase;
class SqliteError;

/// The shift's record: every order the station lists, kept in an SQLite file in the data folder by
/// its server's canonical URL and its id, with its fields as last sent, when it was first and last
/// seen, its receipts (one per print, as the day counts them) and what each printer printed of it.
///
/// Losing the history never stops listing or printing: every failure is caught here and told once.
/// A damaged file is kept aside (numbered, as the other data files are) and a new one started; a
/// busy or locked one, or one that cannot be written, is tried again every retry interval while
/// what was to be recorded waits in memory. Orders last seen more than `keepDays` ago are removed
/// when the file is opened.
class OrderHistory : public QObject {
    Q_OBJECT

public:
    struct Options {
        QString path = defaultPath();
        int keepDays = 90;
        std::chrono::milliseconds retryInterval{10000};
        int busyWaitMs = 100; ///< how long one statement waits for another connection's lock
        QString station = stationName();
    };

    explicit OrderHistory(Options options, QObject *parent = nullptr);
    ~OrderHistory() override;

    /// "history.sqlite" in the data folder.
    [[nodiscard]] static QString defaultPath();
    /// This computer's name, recorded with each receipt.
    [[nodiscard]] static QString stationName();

    /// Opens the file (kept aside and started anew when damaged) and prunes it. Never throws.
    void open();
    [[nodiscard]] bool isAvailable() const { return m_available; }
    /// Why the file cannot be used now ("database is locked"); empty while it can.
    [[nodiscard]] const QString &problem() const { return m_problem; }
    /// Records one server's answer: the orders it listed now, in one transaction.
    void recordAnswer(const QList<OrderModel> &orders);
    /// Records a receipt of `order` that went out now.
    void recordReceipt(const OrderModel &order, bool automatic);
    /// Records that `printer` printed `copies` of its ticket of `order` now; `batch` as HistoryTicket's.
    void recordTicket(const OrderModel &order, const QString &printer, int copies, bool automatic,
                      qint64 batch);

    /// Orders newest first whose name, telephone, address or id hold every typed word; all orders
    /// for no words. At most `limit`.
    [[nodiscard]] QList<HistoryEntry> search(const QString &typed, int limit = 200);
    /// Every kept order placed on the local date `day`, in the order they were placed; none when
    /// the file cannot be read (problem() says why), which is not a day without orders.
    [[nodiscard]] std::optional<QList<HistoryEntry>> day(QDate day);
    /// The kept order `orderId` of the server (any spelling of its URL).
    [[nodiscard]] std::optional<HistoryEntry> find(const QString &server, const QString &orderId);

    /// Where "now" comes from (tests fix it).
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }
    [[nodiscard]] const QString &path() const { return m_options.path; }

signals:
    /// Something was written: views that show the history read it again.
    void recorded();
    /// The file became usable again, or stopped being usable.
    void availabilityChanged();

private:
    struct Pending {
        OrderModel order;
        QDateTime seen;
        QString fields; ///< the order as kept in the file
    };
    /// What the file holds of an order, as far as this run wrote or read it.
    struct Written {
        size_t fields = 0; ///< a hash of the fields kept
        qint64 lastSeenMs = 0;
    };
    struct PendingReceipt {
        OrderModel order;
        bool automatic = true;
        QDateTime printedAt;
        std::optional<HistoryTicket> ticket; ///< a printer's ticket; none for the receipt the day counts
    };

    struct Statements;

    void openOrThrow();
    void close();
    void prune();
    /// Writes what waits in memory; true when it all went in.
    bool flush();
    /// Writes the order unless the file has it as it is; returns when the file now has it last seen.
    qint64 upsert(const OrderModel &order, const QString &fields, const QDateTime &seen,
                  bool onlyWhenMissing);
    /// Whether the file already has the order with these fields, seen recently enough.
    [[nodiscard]] bool alreadyWritten(const QString &key, const QString &fields, const QDateTime &seen) const;
    void insertReceipt(const PendingReceipt &receipt);
    /// The entries found; none when the file could not be read.
    [[nodiscard]] std::optional<QList<HistoryEntry>>
    select(const QString &where, const QStringList &parameters, int limit, bool newestFirst = true);
    /// Handles a failure of the file: keeps a damaged one aside, closes, tells, and retries later.
    void failed(const std::exception &error, bool damaged);
    template <typename Work> bool attempt(Work &&work);
    void tellRecovered();
    void updateAvailability();

    Options m_options;
    std::unique_ptr<SqliteDatabase> m_db;
    std::unique_ptr<Statements> m_statements; ///< prepared once for each connection
    QHash<QString, Pending> m_pending;        ///< "server\nid" -> the order as last seen
    QHash<QString, Written> m_written;        ///< "server\nid" -> what the file has of it
    QList<PendingReceipt> m_pendingReceipts;
    qsizetype m_pendingCount = 0;
    QTimer m_retry;
    bool m_failing = false;
    QString m_problem;
    bool m_available = false;
    std::function<QDateTime()> m_clock = [] {
        return QDateTime::currentDateTime();
    };
};

} // namespace tarvo
