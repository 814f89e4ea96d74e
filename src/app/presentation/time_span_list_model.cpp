/*
 * Exposes the fixed order of TimeSpanModel::all() as a flat, read-only list. Row count, role data
 * and the direct lookup by row all draw on that same list, so a row number means the same span in
 * each.
 */
#include "presentation/time_span_list_model.h"

#include "models/time_span.h"

namespace tarvo {

int TimeSpanListModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : static_cast<int>(TimeSpanModel::all().size());
}

QVariant TimeSpanListModel::data(const QModelIndex &index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const TimeSpanModel &span = TimeSpanModel::all().at(index.row());
    switch (role) {
    case LabelRole:
        return span.label;
    case SecondsRole:
        return static_cast<int>(span.duration.count());
    default:
        return {};
    }
}

QHash<int, QByteArray> TimeSpanListModel::roleNames() const {
    return {{LabelRole, "label"}, {SecondsRole, "seconds"}};
}

int TimeSpanListModel::secondsAt(int row) const {
    // A row out of range gives an invalid index, for which data() returns an empty QVariant, and
    // that converts to 0.
    return data(index(row), SecondsRole).toInt();
}

} // namespace tarvo
