/*
 * Holds the fixed list of labelled spans and shares it by reference.
 */
#include "models/time_span.h"

namespace tarvo {

const QList<TimeSpanModel> &TimeSpanModel::all() {
    using std::chrono::minutes;
    // Built on the first call and kept until the program ends, so the reference stays valid.
    // Minutes convert to seconds without loss: 75 becomes 4500.
    static const QList<TimeSpanModel> spans = {
        {QStringLiteral("15 minutes"), minutes(15)},
        {QStringLiteral("30 minutes"), minutes(30)},
        {QStringLiteral("45 minutes"), minutes(45)},
        {QStringLiteral("1 hour 15 minutes"), minutes(75)},
        {QStringLiteral("1 hour 30 minutes"), minutes(90)},
        {QStringLiteral("1 hour 45 minutes"), minutes(105)},
        {QStringLiteral("2 hour"), minutes(120)},
    };
    return spans;
}

} // namespace tarvo
