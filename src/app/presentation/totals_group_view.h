#pragma once

#include <QObject>
#include <QString>
#include <QtQmlIntegration>

namespace tarvo {

/// One group of a day's figures as the day totals panel shows it: its name, its orders and their
/// sum with the pound sign.
struct TotalsGroupView {
    Q_GADGET
    QML_VALUE_TYPE(totalsGroupView)
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    Q_PROPERTY(int orders MEMBER orders CONSTANT)
    Q_PROPERTY(QString amount MEMBER amount CONSTANT)

public:
    QString name;
    int orders = 0;
    QString amount;

    bool operator==(const TotalsGroupView &) const = default;
};

} // namespace tarvo
