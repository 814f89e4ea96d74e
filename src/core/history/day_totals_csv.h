#pragma once

#include <QByteArray>
#include <QString>

#include "history/day_totals.h"

namespace tarvo {

/// A day's totals as a CSV file that a spreadsheet opens: UTF-8 with a byte-order mark, comma
/// separated, CRLF line ends, amounts as plain decimals ("61.50").
///
/// Text that came from an order server is quoted where needed, and a text that a spreadsheet would
/// take for a formula ("=", "+", "-", "@", a tab or a carriage return first) is led by "'".
class DayTotalsCsv {
public:
    [[nodiscard]] static QByteArray write(const DayTotals &totals);
    /// One text cell, guarded and quoted.
    [[nodiscard]] static QString textCell(const QString &text);
    /// The name of the file for the day: "day-totals-2024-03-01.csv".
    [[nodiscard]] static QString fileName(QDate day);
};

} // namespace tarvo
