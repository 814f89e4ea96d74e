#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQmlIntegration>

#include "presentation/reprint_printer_view.h"

namespace tarvo {

/// The question a reprint asks: which of the installation's printers print the order again.
struct ReprintChoiceView {
    Q_GADGET
    QML_VALUE_TYPE(reprintChoiceView)
    /// The order's key text, handed back with the chosen printers.
    Q_PROPERTY(QString orderKey MEMBER orderKey CONSTANT)
    /// "Order 1045 · orders.example"
    Q_PROPERTY(QString orderLabel MEMBER orderLabel CONSTANT)
    /// A list of `ReprintPrinterView`, customer receipt printers first.
    Q_PROPERTY(QVariantList printers READ printersView CONSTANT)

public:
    QString orderKey;
    QString orderLabel;
    QList<ReprintPrinterView> printers;

    [[nodiscard]] QVariantList printersView() const {
        QVariantList list;
        for (const ReprintPrinterView &printer : printers)
            list.append(QVariant::fromValue(printer));
        return list;
    }

    bool operator==(const ReprintChoiceView &) const = default;
};

} // namespace tarvo
