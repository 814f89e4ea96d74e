#pragma once

#include <functional>

#include <QAbstractListModel>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QStringList>

#include "intake/order_server.h"
#include "models/printer_definition.h"
#include "presentation/health.h"

namespace tarvo {

class OrderFlow;
class ServerPoller;
class ShopRegister;

/// What works and what does not, for the health strip: one row per order server the poller
/// follows, then one per printer and the alert, then the shop register and its other stations. Each row
/// says its kind and its status (`Health`); the view chooses the words and the colours.
///
/// Server rows read their server's state from the poller, which is its one home, and the alert's
/// row reads the alert's; each printer's row follows the failure reporter's runs of that printer
/// (PrintFailure::printerKey). Until setPrinters(), one row stands for the one printer of an
/// installation that names none. Rows change in place.
class HealthModel : public QAbstractListModel {
    Q_OBJECT
    /// Nothing is failing; the side bar shows a dot on the orders entry while this is false.
    Q_PROPERTY(bool allOk READ allOk NOTIFY allOkChanged)
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role {
        /// The name shown: a server's short name, "Printer" (a named printer's own name), a station's
        LabelRole = Qt::UserRole + 1,
        KindRole,
        StatusRole,
        SinceRole,    ///< when the present failure began
        LastSeenRole, ///< a server's last good poll; another station's last sign of life
        ReasonRole,   ///< why it fails, as the failure said it
        NameRole,     ///< the printer's name; this station's name in the shop
        WaitingRole,  ///< the orders the alert rings for
        NoteRole,     ///< what the alert's sound choice came to, when the chosen sound cannot be used
    };
    Q_ENUM(Role)

    explicit HealthModel(QObject *parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;
    [[nodiscard]] bool allOk() const;

    /// Where failure times come from (tests fix it).
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

    /// Shows the servers `poller` follows, and follows their changes; rows of servers it no longer
    /// follows go.
    void followServers(const ServerPoller *poller);
    /// Adds the shop register's row and one row per other station of the shop, with the time each
    /// was last seen, and follows their changes.
    void followShop(const ShopRegister *shop);
    /// Shows what the alert does (ringing for how many orders, silent, or muted and why), and
    /// follows it.
    void followAlert(const OrderFlow *incoming);
    /// One row per printer, in their order, in place of the printer rows shown so far.
    void setPrinters(const QList<PrinterDefinition> &printers);

    /// The printer whose failure key (PrintFailure::printerKey) is `key` prints, on the system's
    /// printer `name` (empty when not known yet).
    void printerReady(const QString &key, const QString &name);
    void printerFailed(const QString &key, const QString &reason);
    void printerStatusKnown(const QString &key, bool known);

public slots:
    /// The default printer, by name (empty when not known yet), prints: the first printer's row.
    void printerReady(const QString &name);
    void printerFailed(const QString &reason);
    /// Whether the printer says when it cannot print; a receipt printer behind a plain device file
    /// does not, and its row says its status is not known while it prints.
    void printerStatusKnown(bool known);

signals:
    void allOkChanged();
    void countChanged();

private:
    struct Entry {
        explicit Entry(Health::Kind entryKind, int server = -1)
            : kind(entryKind)
            , serverId(server) {}

        Health::Kind kind;
        int serverId;         ///< a server row's register id
        bool failing = false; ///< the printer's
        QString reason;       ///< the printer's failure
        QDateTime since;      ///< the printer's first failure of the present run
        QDateTime lastSeen;   ///< another station's
        QString name;         ///< the printer's; another station's
        bool statusKnown = true;
        QString printerKey;   ///< a printer row's failure key
        QString printerLabel; ///< a named printer's name; empty: "Printer"
    };

    [[nodiscard]] Health::Status statusOf(const Entry &entry) const;
    [[nodiscard]] Health::Status serverStatus(const Entry &entry) const;
    [[nodiscard]] Health::Status printerStatus(const Entry &entry) const;
    [[nodiscard]] Health::Status alertStatus() const;
    [[nodiscard]] static bool isFine(Health::Status status);
    [[nodiscard]] QVariant since(const Entry &entry) const;
    [[nodiscard]] QVariant lastSeen(const Entry &entry) const;
    [[nodiscard]] QString reason(const Entry &entry) const;
    [[nodiscard]] QString name(const Entry &entry) const;
    [[nodiscard]] QString label(const Entry &entry) const;

    void onFailureStarted(const QString &key, const QString &reason);
    void onFailureCleared(const QString &key);
    void syncServers();
    void syncPeers();
    void serverChanged(int id);
    /// The server of a server row; null once the poller no longer follows it.
    [[nodiscard]] const OrderServer *serverOf(const Entry &entry) const;
    [[nodiscard]] int serverRow(int id) const;
    [[nodiscard]] int kindRow(Health::Kind kind) const;
    [[nodiscard]] int printerRow(const QString &key) const;
    [[nodiscard]] static Entry printerEntry(const PrinterDefinition &printer);
    void change(int row, const std::function<void(Entry &)> &edit);
    void updateAllOk();
    [[nodiscard]] QStringList serverUrls() const;

    QList<Entry> m_entries;
    QPointer<const ServerPoller> m_poller;
    QPointer<const ShopRegister> m_shop;
    QPointer<const OrderFlow> m_incoming;
    std::function<QDateTime()> m_clock = [] {
        return QDateTime::currentDateTime();
    };
    bool m_allOk = true;
};

} // namespace tarvo
