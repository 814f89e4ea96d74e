/*
 * Serves stored history entries as rows, working out each shown text when data() is asked for it.
 * replaceAll() is the only way rows enter: it first extends the server list that the labels depend
 * on, then either refreshes the rows in place or resets the whole model. Entries are swapped on
 * every call, while the servers only accumulate.
 */
#include "presentation/history_list_model.h"

#include <algorithm>

#include "models/order_key.h"
#include "models/order_status.h"
#include "models/server_label.h"
#include "presentation/order_presenter.h"
#include "system/date_time.h"

namespace tarvo {

HistoryListModel::HistoryListModel(QObject *parent)
    : QAbstractListModel(parent) {}

int HistoryListModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_entries.size());
}

QString HistoryListModel::dayLabel(QDate day) {
    if (!day.isValid())
        return {};
    // The helper is given the day in ISO form, such as 2024-03-01, and the year is appended here
    // after a space.
    return convertToFormattedDate(day.toString(Qt::ISODate)) + QLatin1Char(' ') + QString::number(day.year());
}

QVariant HistoryListModel::data(const QModelIndex &index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const HistoryEntry &entry = m_entries.at(index.row());
    const OrderModel &order = entry.order;
    switch (role) {
    case OrderKeyRole:
        return OrderKey::of(order).text();
    case OrderIdRole:
        return order.order_id.value_or(QString());
    case DayRole:
        return dayLabel(entry.placedAt.date());
    case PlacedTimeRole:
        return entry.placedAt.toString(QStringLiteral("h:mm AP"));
    case CustomerLineRole:
        return OrderPresenter::customerLine(order);
    case SummaryLineRole:
        return OrderPresenter::summaryLine(order);
    case StatusRole:
        return order.order_status.value_or(QString()).trimmed();
    case ServerLabelRole:
        return ServerLabel::of(entry.server(), m_servers);
    case ReprintsRole:
        // Only receipts not marked automatic count: three receipts of which one is automatic give
        // 2.
        return static_cast<int>(std::count_if(entry.receipts.begin(), entry.receipts.end(),
                                              [](const HistoryReceipt &r) { return !r.automatic; }));
    case EndedRole:
        return OrderStatus::isEnded(order.order_status);
    default:
        return {};
    }
}

QHash<int, QByteArray> HistoryListModel::roleNames() const {
    return {{OrderKeyRole, "orderKey"},
            {OrderIdRole, "orderId"},
            {DayRole, "day"},
            {PlacedTimeRole, "placedTime"},
            {CustomerLineRole, "customerLine"},
            {SummaryLineRole, "summaryLine"},
            {StatusRole, "status"},
            {ServerLabelRole, "serverLabel"},
            {ReprintsRole, "reprints"},
            {EndedRole, "ended"}};
}

void HistoryListModel::replaceAll(const QList<HistoryEntry> &entries) {
    // Runs before either branch below signals a change, so rows that are read again already get
    // labels worked out against the full server list.
    for (const HistoryEntry &entry : entries) {
        if (!m_servers.contains(entry.server()))
            m_servers.append(entry.server());
    }
    const auto sameOrders = [&] {
        // The size check comes first because the loop indexes both lists with the same i.
        if (entries.size() != m_entries.size())
            return false;
        for (qsizetype i = 0; i < entries.size(); ++i) {
            if (OrderKey::of(entries.at(i).order) != OrderKey::of(m_entries.at(i).order))
                return false;
        }
        return true;
    };
    // Keys decide this, not contents: an order whose status alone changed still takes this branch.
    // The entries are swapped regardless, and every role is refreshed. The count cannot differ
    // here, so countChanged is left out.
    if (sameOrders()) {
        m_entries = entries;
        if (!m_entries.isEmpty())
            emit dataChanged(index(0), index(rowCount() - 1));
        return;
    }
    beginResetModel();
    m_entries = entries;
    endResetModel();
    emit countChanged();
}

} // namespace tarvo
