#pragma once

#include <optional>

#include <QString>
#include <QStringView>

namespace tarvo {

/// Amounts and other decimal numbers as the order servers send them and the station shows them.
class DecimalText {
public:
    /// A decimal number such as "12", "12.50", ".5" or "1e2", blanks around it allowed; nullopt otherwise.
    [[nodiscard]] static std::optional<double> parse(QStringView text);
    /// The shortest text that reads back as the same number, always with a decimal: 20 -> "20.0".
    [[nodiscard]] static QString shortest(double value);
    /// Money as a customer reads it: "£" and two decimals, 12.5 -> "£12.50", 20 -> "£20.00",
    /// -3 -> "-£3.00"; more decimals are rounded half up (2.675 -> "£2.68").
    [[nodiscard]] static QString amount(double value);
};

} // namespace tarvo
