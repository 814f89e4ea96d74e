#pragma once

#include <optional>

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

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
    };
    Q_ENUM(Role)

    using QAbstractListModel::QAbstractListModel;

    [[nodiscard]] int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    void replaceAll(const QList<OrderModel> &orders);
    [[nodiscard]] const QList<OrderModel> &orders() const { return m_orders; }
    /// The first order with this id, if any is listed.
    [[nodiscard]] std::optional<OrderModel> find(const QString &orderId) const;

signals:
    void countChanged();

private:
    void moveOrInsert(int row, const OrderModel &order);

    QList<OrderModel> m_orders;
};

} // namespace tarvo
