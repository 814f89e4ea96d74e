/*
 * Parses date-time texts and formats dates and times for display or storage. parseDateTime() is
 * the centre: a Reader walks the text once and fills Fields, which are then checked against
 * calendar and clock and, when a zone was given, moved to local time. The two display functions go
 * through it, so they too throw FormatError on bad text. A Reader step that returns false leaves
 * the position where it was, which lets optional parts be tried in turn.
 */
#include "system/date_time.h"

#include <array>

#include "errors.h"
#include "system/ascii.h"

namespace tarvo {
namespace {

constexpr std::array<const char *, 7> weekdayNames = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
constexpr std::array<const char *, 12> monthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

[[noreturn]] void notADateTime(const QString &text) {
    throw FormatError(QStringLiteral("not a date-time: \"%1\"").arg(text.left(60)));
}

// Reads a date-time text from left to right. Every order carries a few of them, so they are read
// by hand rather than by a regular expression: a poll reads hundreds, and the start no longer
// loads a pattern engine for them.
class Reader {
public:
    explicit Reader(QStringView text)
        : m_text(text) {}

    [[nodiscard]] bool atEnd() const { return m_at == m_text.size(); }

    bool take(char c) {
        if (atEnd() || m_text[m_at] != QLatin1Char(c))
            return false;
        ++m_at;
        return true;
    }

    bool takeOneOf(const char *choices) {
        for (const char *c = choices; *c != '\0'; ++c) {
            if (take(*c))
                return true;
        }
        return false;
    }

    // Exactly `count` ASCII digits.
    bool digits(int count, int &value) {
        if (m_text.size() - m_at < count)
            return false;
        // Gathered in a local so that `value` and the position change only when all digits match:
        // "1a" read as two digits alters neither.
        int read = 0;
        for (int i = 0; i < count; ++i) {
            const QChar c = m_text[m_at + i];
            if (!Ascii::isDigit(c))
                return false;
            read = read * 10 + (c.unicode() - u'0');
        }
        m_at += count;
        value = read;
        return true;
    }

    // One or more ASCII digits, of which only the first three count: the clock keeps milliseconds.
    bool milliseconds(int &value) {
        int read = 0;
        int count = 0;
        while (!atEnd() && Ascii::isDigit(m_text[m_at])) {
            // Later digits are consumed but dropped, so the fraction is cut, not rounded: "123987"
            // gives 123.
            if (count < 3)
                read = read * 10 + (m_text[m_at].unicode() - u'0');
            ++count;
            ++m_at;
        }
        // Scales a short fraction to milliseconds: "5" becomes 500 and "05" becomes 50.
        for (int padding = count; padding < 3; ++padding)
            read *= 10;
        value = read;
        return count > 0;
    }

private:
    QStringView m_text;
    qsizetype m_at = 0;
};

// The numbers as read, with date and time not yet range-checked. Parts the text leaves out stay 0,
// so a date alone means midnight.
struct Fields {
    int year = 0, month = 0, day = 0;
    int hour = 0, minute = 0, second = 0, millisecond = 0;
    bool hasZone = false;
    int zoneSeconds = 0; ///< east of UTC
};

// "[( |T)HH:MM[:SS[(.|,)fraction]]]": nothing, or a whole time.
bool readTime(Reader &reader, Fields &fields) {
    // Without a separator nothing is consumed, and the rest goes to readZone(): "2024-03-01Z" is
    // accepted.
    if (!reader.takeOneOf("T "))
        return true;
    if (!reader.digits(2, fields.hour) || !reader.take(':') || !reader.digits(2, fields.minute))
        return false;
    if (!reader.take(':'))
        return true;
    if (!reader.digits(2, fields.second))
        return false;
    if (!reader.takeOneOf(".,"))
        return true;
    return reader.milliseconds(fields.millisecond);
}

// "[Z|±HH[[:]MM]]": nothing, or a whole zone designator.
bool readZone(Reader &reader, Fields &fields) {
    if (reader.takeOneOf("Zz")) {
        fields.hasZone = true;
        return true;
    }
    const bool west = reader.take('-');
    if (!west && !reader.take('+'))
        return true;
    int hours = 0;
    int minutes = 0;
    if (!reader.digits(2, hours))
        return false;
    // A colon or any further character calls for two minute digits: "+05" ends with 0 minutes,
    // "+0530" and "+05:30" both give 30, and "+05:" fails.
    if ((reader.take(':') || !reader.atEnd()) && !reader.digits(2, minutes))
        return false;
    if (hours > 23 || minutes > 59)
        return false;
    fields.hasZone = true;
    // "-03:30" gives -(10800 + 1800) = -12600.
    fields.zoneSeconds = (west ? -1 : 1) * (hours * 3600 + minutes * 60);
    return true;
}

Fields readFields(const QString &text) {
    Reader reader(text);
    Fields fields;
    // Reads strictly left to right and stops at the first mismatch; the closing atEnd() rejects
    // trailing text.
    const bool read = reader.digits(4, fields.year) && reader.take('-') && reader.digits(2, fields.month) &&
                      reader.take('-') && reader.digits(2, fields.day) && readTime(reader, fields) &&
                      readZone(reader, fields) && reader.atEnd();
    if (!read)
        notADateTime(text);
    return fields;
}

} // namespace

QDateTime ParsedDateTime::toDateTime() const {
    return instant.isValid() ? instant : QDateTime(date, time, Qt::LocalTime);
}

ParsedDateTime parseDateTime(const QString &text) {
    const Fields fields = readFields(text);
    const QDate date(fields.year, fields.month, fields.day);
    const QTime time(fields.hour, fields.minute, fields.second, fields.millisecond);
    // The digits alone let "2023-02-29" or "24:00" through; both are refused here.
    if (!date.isValid() || !time.isValid())
        notADateTime(text);
    if (!fields.hasZone)
        return {date, time, {}};
    // A time sent with its zone is a moment: the counter reads it on its own clock, so a due time
    // sent in UTC is not an hour off all summer.
    const QDateTime instant = QDateTime(date, time, Qt::UTC).addSecs(-fields.zoneSeconds);
    // "12:00+02:00" is 10:00 UTC, shown as 11:00 on a clock one hour east of UTC. The date must
    // come from the local value too, since the shift can cross midnight.
    const QDateTime local = instant.toLocalTime();
    return {local.date(), local.time(), instant};
}

QString getDaySuffix(int day) {
    QString suffix = QStringLiteral("th");
    // 11, 12 and 13 keep "th" although their last digits are 1, 2 and 3; 21 and 31 go by the last
    // digit.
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
    // Qt counts weekdays from Monday as 1 and months from January as 1, the arrays from 0. The
    // date is valid after parsing, so both indexes are in range.
    return QStringLiteral("%1 %2 %3")
        .arg(QLatin1String(weekdayNames.at(value.date.dayOfWeek() - 1)), getDaySuffix(value.date.day()),
             QLatin1String(monthNames.at(value.date.month() - 1)));
}

QString convertToFormattedTime(const QString &text) {
    const QTime time = parseDateTime(text).time;
    // Hours 0 and 12 both show as 12: 00:05 is "12:05 AM", and 14:05 is "2:05 PM".
    const int hour12 = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
    return QStringLiteral("%1:%2 %3")
        .arg(hour12)
        .arg(time.minute(), 2, 10, QLatin1Char('0'))
        .arg(time.hour() < 12 ? QLatin1String("AM") : QLatin1String("PM"));
}

QString formatLocalDueTime(const QDateTime &instant, int microseconds) {
    const QDateTime local = instant.toLocalTime();
    QString text = local.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    // The milliseconds come from `instant`, so only the part below them is added: 123007 appends
    // "007", 123000 nothing.
    if (microseconds % 1000 != 0)
        text += QStringLiteral("%1").arg(microseconds % 1000, 3, 10, QLatin1Char('0'));
    return text;
}

} // namespace tarvo
