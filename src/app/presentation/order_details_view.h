#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQmlIntegration>

#include "presentation/order_item_view.h"

namespace tarvo {

/// Everything the details panel shows of one order, as texts ready to show. Empty while no order
/// is selected; a field the order lacks is an empty text.
struct OrderDetailsView {
    Q_GADGET
    QML_VALUE_TYPE(orderDetailsView)
    Q_PROPERTY(QString orderId MEMBER orderId CONSTANT)
    /// The order's key text, as the list's `orderKey` role gives it.
    Q_PROPERTY(QString orderKey MEMBER orderKey CONSTANT)
    Q_PROPERTY(QString serverLabel MEMBER serverLabel CONSTANT)
    /// What the order's status allows (OrderStatus::Stage).
    Q_PROPERTY(int stage MEMBER stage CONSTANT)
    /// The status as the server sent it; the history's panel names it.
    Q_PROPERTY(QString status MEMBER status CONSTANT)
    Q_PROPERTY(QString dateLine MEMBER dateLine CONSTANT)
    Q_PROPERTY(QString placedLine MEMBER placedLine CONSTANT)
    Q_PROPERTY(QString dueLine MEMBER dueLine CONSTANT)
    Q_PROPERTY(QString customerLine MEMBER customerLine CONSTANT)
    Q_PROPERTY(QStringList addressLines MEMBER addressLines CONSTANT)
    Q_PROPERTY(QString note MEMBER note CONSTANT)
    /// A list of `OrderItemView`.
    Q_PROPERTY(QVariantList items READ itemsView CONSTANT)
    Q_PROPERTY(QString deliveryCollection MEMBER deliveryCollection CONSTANT)
    Q_PROPERTY(QString deliveryCharge MEMBER deliveryCharge CONSTANT)
    Q_PROPERTY(QString discount MEMBER discount CONSTANT)
    Q_PROPERTY(QString totalLabel MEMBER totalLabel CONSTANT)
    Q_PROPERTY(QString total MEMBER total CONSTANT)
    Q_PROPERTY(QString printedElsewhere MEMBER printedElsewhere CONSTANT)
    Q_PROPERTY(QString printNote MEMBER printNote CONSTANT)

public:
    QString orderId;
    QString orderKey;
    QString serverLabel;
    int stage = 0;
    QString status;
    QString dateLine;
    QString placedLine;
    QString dueLine;
    QString customerLine;
    QStringList addressLines;
    QString note;
    QList<OrderItemView> items;
    QString deliveryCollection;
    QString deliveryCharge;
    QString discount;
    QString totalLabel;
    QString total;
    QString printedElsewhere;
    QString printNote;

    [[nodiscard]] QVariantList itemsView() const {
        QVariantList list;
        for (const OrderItemView &item : items)
            list.append(QVariant::fromValue(item));
        return list;
    }

    bool operator==(const OrderDetailsView &) const = default;
};

} // namespace tarvo
