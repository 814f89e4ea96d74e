#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQmlIntegration>

#include "presentation/totals_group_view.h"

namespace tarvo {

/// A day's figures as the day totals panel shows them: counts, and sums with the pound sign. Empty
/// while the day cannot be read, since no figure is better than a zero that is not true.
struct DayTotalsView {
    Q_GADGET
    QML_VALUE_TYPE(dayTotalsView)
    Q_PROPERTY(int orders MEMBER orders CONSTANT)
    Q_PROPERTY(QString total MEMBER total CONSTANT)
    Q_PROPERTY(QString paid MEMBER paid CONSTANT)
    Q_PROPERTY(QString toPay MEMBER toPay CONSTANT)
    /// Lists of `TotalsGroupView`.
    Q_PROPERTY(QVariantList byPayment READ byPaymentView CONSTANT)
    Q_PROPERTY(QVariantList byFulfilment READ byFulfilmentView CONSTANT)
    Q_PROPERTY(QVariantList byServer READ byServerView CONSTANT)
    Q_PROPERTY(QString discounts MEMBER discounts CONSTANT)
    Q_PROPERTY(QString deliveryCharges MEMBER deliveryCharges CONSTANT)
    Q_PROPERTY(int receipts MEMBER receipts CONSTANT)
    Q_PROPERTY(int reprints MEMBER reprints CONSTANT)
    Q_PROPERTY(int ended MEMBER ended CONSTANT)
    /// One line per order field that could not be read: the order, the field and its text.
    Q_PROPERTY(QStringList unreadable MEMBER unreadable CONSTANT)

public:
    int orders = 0;
    QString total;
    QString paid;
    QString toPay;
    QList<TotalsGroupView> byPayment;
    QList<TotalsGroupView> byFulfilment;
    QList<TotalsGroupView> byServer;
    QString discounts;
    QString deliveryCharges;
    int receipts = 0;
    int reprints = 0;
    int ended = 0;
    QStringList unreadable;

    [[nodiscard]] QVariantList byPaymentView() const { return listed(byPayment); }
    [[nodiscard]] QVariantList byFulfilmentView() const { return listed(byFulfilment); }
    [[nodiscard]] QVariantList byServerView() const { return listed(byServer); }

    bool operator==(const DayTotalsView &) const = default;

private:
    [[nodiscard]] static QVariantList listed(const QList<TotalsGroupView> &groups) {
        QVariantList list;
        for (const TotalsGroupView &group : groups)
            list.append(QVariant::fromValue(group));
        return list;
    }
};

} // namespace tarvo
