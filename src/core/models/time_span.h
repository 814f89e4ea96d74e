#pragma once

#include <chrono>

#include <QHashFunctions>
#include <QList>
#include <QString>

namespace tarvo {

/// One span of the due-time picker. Spans are equal when their labels are.
struct TimeSpanModel {
    QString label;
    std::chrono::seconds duration{0};

    /// The picker's fixed spans, in order; there is no "1 hour".
    [[nodiscard]] static const QList<TimeSpanModel> &all();

    friend bool operator==(const TimeSpanModel &a, const TimeSpanModel &b) { return a.label == b.label; }
};

inline size_t qHash(const TimeSpanModel &span, size_t seed = 0) noexcept {
    return qHash(span.label, seed);
}

} // namespace tarvo
