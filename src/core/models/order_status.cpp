/*
 * Sorts an order's status word into one of five stages: the word is trimmed and lowered once, then
 * tested against exact words before a looser substring.
 */
#include "models/order_status.h"

#include <array>

namespace tarvo {

OrderStatus::Stage OrderStatus::of(const std::optional<QString> &status) {
    static const std::array<QLatin1String, 5> endings{QLatin1String("cancelled"), QLatin1String("canceled"),
                                                      QLatin1String("refunded"), QLatin1String("failed"),
                                                      QLatin1String("rejected")};
    // No status becomes an empty word, which matches nothing below and ends as Other.
    const QString word = status.value_or(QString()).trimmed().toLower();
    for (const QLatin1String ending : endings) {
        if (word == ending)
            return Stage::Ended;
    }
    if (word == QLatin1String("accepted"))
        return Stage::Accepted;
    if (word == QLatin1String("completed"))
        return Stage::Completed;
    // A substring test, so "Proc. online", by now "proc. online", matches.
    if (word.contains(QLatin1String("proc")))
        return Stage::Processing;
    return Stage::Other;
}

} // namespace tarvo
