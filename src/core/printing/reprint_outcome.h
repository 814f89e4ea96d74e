#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace tarvo {

/// What a reprint on the chosen printers did, printer by printer.
struct ReprintOutcome {
    struct Failure {
        QString printer;
        QString reason;

        friend bool operator==(const Failure &, const Failure &) = default;
    };

    QStringList printed;   ///< the printers whose ticket went out, in the order they printed
    QList<Failure> failed; ///< the printers that could not print theirs
    QStringList unknown;   ///< names chosen that the installation no longer has

    [[nodiscard]] bool anyPrinted() const { return !printed.isEmpty(); }
};

} // namespace tarvo
