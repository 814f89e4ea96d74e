#pragma once

#include <optional>

#include <QString>
#include <QStringView>

namespace tarvo {

/// Amounts of money as whole pennies, so that sums are exact.
class PennyAmount {
public:
    /// A plain decimal text ("12", "12.5", "-3.20", ".5", blanks around it allowed) in pennies,
    /// rounded half up (away from zero) when it has more than two decimals. Nullopt for anything
    /// else: empty, "1,200.00", "1e2", "£12", or more than 15 whole digits.
    [[nodiscard]] static std::optional<qint64> parse(QStringView text);
    /// "12.50", "-0.05": pennies as a decimal text with two places, without a currency sign.
    [[nodiscard]] static QString decimal(qint64 pennies);
    /// "£12.50", "-£0.05".
    [[nodiscard]] static QString shown(qint64 pennies);
};

} // namespace tarvo
