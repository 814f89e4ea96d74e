#pragma once

#include <QString>

namespace tarvo {

/// What keeps a receipt printer that answers its status from printing, in the words the operator
/// reads: the health strip shows them as they are ("Printer: paper out").
class PrinterCondition {
public:
    [[nodiscard]] static QString paperOut() { return QStringLiteral("paper out"); }
    [[nodiscard]] static QString coverOpen() { return QStringLiteral("cover open"); }
    [[nodiscard]] static QString offline() { return QStringLiteral("offline"); }

    /// Whether a printing failure's reason is one of these conditions.
    [[nodiscard]] static bool names(const QString &reason) {
        return reason == paperOut() || reason == coverOpen() || reason == offline();
    }
};

} // namespace tarvo
