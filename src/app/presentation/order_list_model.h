#pragma once

#include <optional>

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include "models/order_key.h"
#include "models/order_model.h"

namespace tarvo {

/// The listed orders, newest first. A new list is merged in place (rows inserted, moved, removed
/// and changed), so a poll that brings the same orders changes nothing a view can see.
class OrderListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the order controller")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role {
        OrderIdRole = Qt::UserRole + 1,
        OrderStatusRole,
        PlacedTimeRole,
        DueTimeRole,
        DeliveryCollectionRole,
        SummaryLineRole,
        CustomerLineRole,
        CustomerNameRole,
        CustomerTelRole,
        OrderKeyRole, ///< the order's server and id as one text: what the views hand back
        StageRole,    ///< a Stage: what the order's action button offers
        StatusLabelRole,
        ServerLabelRole,   ///< the order's server named short (see OrderPresenter::serverLabel)
        PrintNoteRole,     ///< what the operator should know of its receipt (PrintFailure::note)
        ActionFailureRole, ///< why the operator's last action on the order failed; empty when it did not
        WaitNoteRole,      ///< how long an order waiting too long has waited ("Waiting 5 min"); else empty
        AcceptNoteRole,    ///< "Accepted automatically" for an order the station accepted by itself
    };
    Q_ENUM(Role)

    /// OrderStatus::Stage for the views.
    enum Stage {
        Processing,
        Accepted,
        Completed,
        Ended,
        Other,
    };
    Q_ENUM(Stage)

    explicit OrderListModel(QObject *parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    void replaceAll(const QList<OrderModel> &orders);
    [[nodiscard]] const QList<OrderModel> &orders() const { return m_orders; }
    /// The listed order of that server with that id, if any.
    [[nodiscard]] std::optional<OrderModel> find(const OrderKey &key) const;

    /// Tells on the order's card why the operator's action on it failed ("Accept failed: ..."), until
    /// another action clears it (an empty text) or a fetch lists the order changed or not at all.
    void setActionFailure(const OrderKey &key, const QString &text);

    /// Marks the cards of the orders waiting too long, by key text, with how long they waited; the
    /// cards of all others lose their mark.
    void setWaitNotes(const QHash<QString, QString> &notes);
    /// Tells on the order's card that the station accepted it by itself, for as long as it is listed.
    void setAcceptedAutomatically(const OrderKey &key);

    /// The registered servers' base URLs, which the short server labels tell apart.
    void setServers(const QStringList &baseUrls);
    [[nodiscard]] const QStringList &servers() const { return m_servers; }

signals:
    void countChanged();
    /// Around each merge of a new list, so that a view can keep the cards in view where they are
    /// however many rows the merge inserts, moves or removes above them.
    void aboutToMerge();
    void merged();

private:
    /// Removes the rows whose key is not among `wanted`'s.
    void removeRowsNotIn(const QHash<QString, int> &wanted);
    /// Puts `order` at `row`: moved up from below when it is `waiting` there, inserted otherwise.
    void moveOrInsert(int row, const OrderModel &order, const QString &key,
                      const QHash<QString, int> &waiting);
    /// Redraws the print note of the order whose receipt the failure key `key` is about.
    void onPrintNoteChanged(const QString &key);
    void replaceRow(int row, const OrderModel &order);

    void redrawKey(const QString &key, int role);

    /// Failed actions' texts by order key text.
    QHash<QString, QString> m_actionFailures;
    QHash<QString, QString> m_waitNotes;
    QSet<QString> m_acceptedAutomatically;

    QList<OrderModel> m_orders;
    QStringList m_keys; ///< each row's OrderKey text, kept beside it
    QStringList m_servers;
};

} // namespace tarvo
