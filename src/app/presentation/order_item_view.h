#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQmlIntegration>

namespace tarvo {

/// One item of an order as the details panel shows it: "2 x  Burger", its price with the pound
/// sign, and what the customer chose for it, a line each.
struct OrderItemView {
    Q_GADGET
    QML_VALUE_TYPE(orderItemView)
    Q_PROPERTY(QString left MEMBER left CONSTANT)
    Q_PROPERTY(QString price MEMBER price CONSTANT)
    Q_PROPERTY(QStringList options MEMBER options CONSTANT)

public:
    QString left;
    QString price;
    QStringList options;

    bool operator==(const OrderItemView &) const = default;
};

} // namespace tarvo
