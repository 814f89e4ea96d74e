#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include "history/history_entry.h"

namespace tarvo {

/// Kept orders as the History page lists them: newest first, each with the day it belongs to, so
/// that the view can head each day's orders.
class HistoryListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the history controller")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role {
        OrderKeyRole = Qt::UserRole + 1, ///< the order's server and id as one text
        OrderIdRole,
        DayRole, ///< "Fri 1st Mar 2024": the section the row stands in
        PlacedTimeRole,
        CustomerLineRole,
        SummaryLineRole,
        StatusRole,      ///< the status last sent
        ServerLabelRole, ///< the server named short (ServerLabel)
        ReprintsRole,
        EndedRole,
    };
    Q_ENUM(Role)

    explicit HistoryListModel(QObject *parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    /// Shows `entries`. The same orders in the same order are only changed in place, so a view's
    /// place is kept when the history is read again after a poll.
    void replaceAll(const QList<HistoryEntry> &entries);
    [[nodiscard]] const QList<HistoryEntry> &entries() const { return m_entries; }
    /// Every server whose orders this list has shown: the short server labels tell them apart.
    [[nodiscard]] const QStringList &servers() const { return m_servers; }

    /// "Fri 1st Mar 2024"
    [[nodiscard]] static QString dayLabel(QDate day);

signals:
    void countChanged();

private:
    QList<HistoryEntry> m_entries;
    /// Kept from one search to the next, so a row's label does not change as the operator types.
    QStringList m_servers;
};

} // namespace tarvo
