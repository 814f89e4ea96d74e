#include "system/date_time.h"

#include <array>

#include <QRegularExpression>

#include "errors.h"

namespace tarvo {
namespace {

constexpr std::array<const char *, 7> weekdayNames = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
constexpr std::array<const char *, 12> monthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

[[noreturn]] void notADateTime(const QString &text) {
    throw FormatError(QStringLiteral("not a date-time: \"%1\"").arg(text.left(60)));
}

int milliseconds(const QString &fraction) {
    // Only the first three digits matter for the clock; further digits are truncated.
    return fraction.isEmpty() ? 0 : fraction.left(3).leftJustified(3, QLatin1Char('0')).toInt();
}

int zoneOffsetSeconds(const QString &zone, const QString &text) {
    if (zone.isEmpty() || zone == QLatin1String("Z") || zone == QLatin1String("z"))
        return 0;
    const int sign = zone.startsWith(QLatin1Char('-')) ? -1 : 1;
    const QString digits = zone.mid(1).remove(QLatin1Char(':'));
    const int hours = digits.left(2).toInt();
    const int minutes = digits.size() > 2 ? digits.mid(2).toInt() : 0;
    if (hours > 23 || minutes > 59)
        notADateTime(text);
    return sign * (hours * 3600 + minutes * 60);
}

} // namespace

QDateTime ParsedDateTime::toDateTime() const {
    return instant.isValid() ? instant : QDateTime(date, time, Qt::LocalTime);
}

ParsedDateTime parseDateTime(const QString &text) {
    static const QRegularExpression form(
        QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})"
                       "(?:[T ](\\d{2}):(\\d{2})(?::(\\d{2})(?:[.,](\\d+))?)?)?"
                       "(Z|z|[+-]\\d{2}(?::?\\d{2})?)?$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        notADateTime(text);

    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    const QTime time(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt(),
                     milliseconds(match.captured(7)));
    if (!date.isValid() || !time.isValid())
        notADateTime(text);

    const QString zone = match.captured(8);
    if (zone.isEmpty())
        return {date, time, {}};
    // A time sent with its zone is a moment: the counter reads it on its own clock, so a due time
    // sent in UTC is not an hour off all summer.
    const QDateTime instant = QDateTime(date, time, Qt::UTC).addSecs(-zoneOffsetSeconds(zone, text));
    const QDateTime local = instant.toLocalTime();
    return {local.date(), local.time(), instant};
}

QString getDaySuffix(int day) {
    QString suffix = QStringLiteral("th");
    if (day < 11 || day > 13) {
        switch (day % 10) {
        case 1:
            suffix = QStringLiteral("st");
            break;
        case 2:
            suffix = QStringLiteral("nd");
            break;
        case 3:
            suffix = QStringLiteral("rd");
            break;
        default:
            break;
        }
    }
    return QString::number(day) + suffix;
}

QString convertToFormattedDate(const QString &text) {
    const ParsedDateTime value = parseDateTime(text);
    return QStringLiteral("%1 %2 %3")
        .arg(QLatin1String(weekdayNames.at(value.date.dayOfWeek() - 1)), getDaySuffix(value.date.day()),
             QLatin1String(monthNames.at(value.date.month() - 1)));
}

QString convertToFormattedTime(const QString &text) {
    const QTime time = parseDateTime(text).time;
    const int hour12 = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
    return QStringLiteral("%1:%2 %3")
        .arg(hour12)
        .arg(time.minute(), 2, 10, QLatin1Char('0'))
        .arg(time.hour() < 12 ? QLatin1String("AM") : QLatin1String("PM"));
}

QString formatLocalDueTime(const QDateTime &instant, int microseconds) {
    const QDateTime local = instant.toLocalTime();
    QString text = local.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    if (microseconds % 1000 != 0)
        text += QStringLiteral("%1").arg(microseconds % 1000, 3, 10, QLatin1Char('0'));
    return text;
}

} // namespace tarvo
