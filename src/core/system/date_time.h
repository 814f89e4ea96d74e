#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

namespace tarvo {

/// A date-time text as read, as the station's clock shows it: the fields exactly as written when
/// the text names no zone (a local time, shown as written even in an hour that a clock change
/// skips), or the instant a zone designator fixes, in the station's own zone.
struct ParsedDateTime {
    QDate date;
    QTime time;
    QDateTime instant; ///< the moment a zone designator fixes; invalid without one

    [[nodiscard]] QDateTime toDateTime() const;
};

/// Reads "YYYY-MM-DD[( |T)HH:MM[:SS[.fraction]]][Z|±HH[:MM]]". Throws FormatError otherwise.
[[nodiscard]] ParsedDateTime parseDateTime(const QString &text);

/// "Fri 1st Mar": English names whatever the computer's language.
[[nodiscard]] QString convertToFormattedDate(const QString &text);
/// "2:05 PM".
[[nodiscard]] QString convertToFormattedTime(const QString &text);
/// The day with its English ordinal suffix: 1st, 2nd, 3rd, 11th, 22nd.
[[nodiscard]] QString getDaySuffix(int day);

/// A due time written by this station: local "YYYY-MM-DD HH:MM:SS.mmm", three more digits of
/// microseconds only when they are not zero.
[[nodiscard]] QString formatLocalDueTime(const QDateTime &instant, int microseconds = 0);

} // namespace tarvo
