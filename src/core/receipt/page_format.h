#pragma once

#include <QString>

namespace tarvo {

/// A receipt page's size in points, and the content area inside its inset.
struct PageFormat {
    static constexpr double contentInset = 8.0;

    double width = 0;
    double height = 0;

    /// "Page size 52mm" exactly gives the narrow roll; any other text the 80 mm one.
    [[nodiscard]] static PageFormat fromSetting(const QString &pageFormat);

    [[nodiscard]] double contentWidth() const { return width - 2 * contentInset; }
    [[nodiscard]] double contentBottom() const { return height - contentInset; }
};

} // namespace tarvo
