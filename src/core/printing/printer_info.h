#pragma once

#include <QString>

namespace tarvo {

/// One printer as the system lists it.
struct PrinterInfo {
    QString id;          ///< what a print request names it by
    QString displayName; ///< what a person calls it
    bool isDefault = false;

    friend bool operator==(const PrinterInfo &, const PrinterInfo &) = default;
};

} // namespace tarvo
