#pragma once

#include <QString>

#include "system/json.h"

namespace tarvo {

/// How a receipt looks and how often it is printed.
struct PrinterSetting {
    static constexpr int maxHeadDots = 2048;

    double fontSize = 10.0;
    bool fontBold = false;
    QString pageFormat = QStringLiteral("Page size 80mm"); ///< only "Page size 52mm" selects the narrow page
    double copies = 1.0;
    bool showUnderLine = false;
    /// The page ends where the receipt does, so a roll feeds no blank paper. Stored only when on, so
    /// a file saved with it off reads as before on any station.
    bool fitPageToReceipt = false;
    /// The dots a receipt printer driven directly prints across (576, 512, 384); 0 leaves it to the
    /// page size. Stored only when set.
    int headDots = 0;

    /// Reads the five keys and the optional "fitPageToReceipt" and "headDots"; throws TypeError naming the
    /// first missing or mistyped one. A plain integer literal ("fontSize":12) is not a real number.
    [[nodiscard]] static PrinterSetting fromMap(const Json &map);
    /// "fontSize", "pageFormat", "copies", "showUnderLine", "fontBold", in that order, then
    /// "fitPageToReceipt" only when it is on and "headDots" only when it is set.
    [[nodiscard]] Json toMap() const;

    friend bool operator==(const PrinterSetting &, const PrinterSetting &) = default;
};

} // namespace tarvo
