#pragma once

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

namespace tarvo {

/// The due-time picker's spans, in order, for a QML list: roles "label" and "seconds".
class TimeSpanListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT

public:
    enum Role { LabelRole = Qt::UserRole + 1, SecondsRole };

    using QAbstractListModel::QAbstractListModel;

    [[nodiscard]] int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    /// The duration of the span in `row`, or 0 for a row that does not exist.
    [[nodiscard]] Q_INVOKABLE int secondsAt(int row) const;
};

} // namespace tarvo
