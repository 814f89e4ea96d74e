#pragma once

#include <optional>

#include <QString>

namespace tarvo {

/// What an order's status word means to the station. Servers write their words in their own case
/// and sometimes with blanks around them, so words are compared trimmed and without regard to case.
class OrderStatus {
public:
    enum class Stage {
        Processing, ///< still to be taken in: alerts and prints ("processing", "Proc. online")
        Accepted,   ///< taken in, not ready yet
        Completed,  ///< ready for delivery or collection
        Ended,      ///< cancelled, refunded, failed or rejected: takes no action, neither alerts nor prints
        Other,      ///< a word the station does not know (or none)
    };

    [[nodiscard]] static Stage of(const std::optional<QString> &status);
    [[nodiscard]] static bool isProcessing(const std::optional<QString> &status) {
        return of(status) == Stage::Processing;
    }
    [[nodiscard]] static bool isEnded(const std::optional<QString> &status) {
        return of(status) == Stage::Ended;
    }
};

} // namespace tarvo
