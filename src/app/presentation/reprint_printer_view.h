#pragma once

#include <QObject>
#include <QString>
#include <QtQmlIntegration>

namespace tarvo {

/// One printer in the reprint dialog: its name and kind of ticket, whether it is checked, and why
/// it cannot be chosen when it cannot.
struct ReprintPrinterView {
    Q_GADGET
    QML_VALUE_TYPE(reprintPrinterView)
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    /// "Customer receipt" or "Kitchen ticket".
    Q_PROPERTY(QString kind MEMBER kind CONSTANT)
    Q_PROPERTY(bool checked MEMBER checked CONSTANT)
    Q_PROPERTY(bool enabled MEMBER enabled CONSTANT)
    /// "No items of this order" for a printer that cannot be chosen; empty otherwise.
    Q_PROPERTY(QString reason MEMBER reason CONSTANT)

public:
    QString name;
    QString kind;
    bool checked = false;
    bool enabled = true;
    QString reason;

    bool operator==(const ReprintPrinterView &) const = default;
};

} // namespace tarvo
