#pragma once

#include <QString>

#include "models/printer_definition.h"

namespace tarvo {

/// One printer as a reprint of one order offers it to the operator.
struct ReprintOption {
    QString printer; ///< the printer's name (PrinterDefinition::name)
    PrinterDefinition::Kind kind = PrinterDefinition::Kind::Receipt;
    bool checked = false; ///< chosen unless the operator changes it
    /// Why it cannot print this order ("No items of this order"); empty when it can.
    QString unavailable;

    [[nodiscard]] bool offered() const { return unavailable.isEmpty(); }

    friend bool operator==(const ReprintOption &, const ReprintOption &) = default;
};

} // namespace tarvo
