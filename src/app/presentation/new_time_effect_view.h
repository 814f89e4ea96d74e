#pragma once

#include <QObject>
#include <QString>
#include <QtQmlIntegration>

namespace tarvo {

/// What a new due time would do to an order, as the time dialog tells it before the operator
/// chooses: "ready at 1:43 PM, was 2:04 PM". Empty for an order that is not listed.
struct NewTimeEffectView {
    Q_GADGET
    QML_VALUE_TYPE(newTimeEffectView)
    Q_PROPERTY(QString text MEMBER text CONSTANT)
    /// True when the new time comes before the one the order is due at.
    Q_PROPERTY(bool earlier MEMBER earlier CONSTANT)

public:
    QString text;
    bool earlier = false;

    bool operator==(const NewTimeEffectView &) const = default;
};

} // namespace tarvo
