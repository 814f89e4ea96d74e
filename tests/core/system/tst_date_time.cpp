/*
 * Checks the conversion of date-time texts into the short day and 12-hour clock, the refusal of
 * malformed texts, and the writing of a due time. The tests are driven by tables and run with a
 * German default locale and London as the local zone, both set once before the first test. Texts
 * without a zone are shown as written, while those with Z or an offset are first moved to the
 * local clock.
 */
#include <QtTest>

#include "errors.h"
#include "system/date_time.h"

using namespace tarvo;

class TestDateTime : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // The names must stay English whatever the computer's language.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // The expected results of the rows with Z or an offset hold only in this zone, so it must
        // be set before any of them runs.
        qputenv("TZ", "Europe/London");
    }

    void forms_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("day");
        QTest::addColumn<QString>("clock");
        QTest::newRow("1st") << "2024-03-01 14:05:00"
                             << "Fri 1st Mar"
                             << "2:05 PM";
        QTest::newRow("2nd") << "2024-03-02 18:40:00"
                             << "Sat 2nd Mar"
                             << "6:40 PM";
        QTest::newRow("3rd") << "2024-03-03 10:00:00"
                             << "Sun 3rd Mar"
                             << "10:00 AM";
        // 11, 12 and 13 take "th" although they end in 1, 2 and 3; 21, 22 and 23 go back to "st",
        // "nd" and "rd". This row also has the T separator.
        QTest::newRow("11th, T separator") << "2024-03-11T09:30:00"
                                           << "Mon 11th Mar"
                                           << "9:30 AM";
        // The seconds may be left out.
        QTest::newRow("12th") << "2024-03-12 09:30"
                              << "Tue 12th Mar"
                              << "9:30 AM";
        QTest::newRow("13th") << "2024-03-13 07:05:00"
                              << "Wed 13th Mar"
                              << "7:05 AM";
        QTest::newRow("21st") << "2024-03-21 11:59:00"
                              << "Thu 21st Mar"
                              << "11:59 AM";
        // Hour 0 is shown as 12 AM and hour 12 as 12 PM; a plain remainder by 12 would show 0 for
        // both.
        QTest::newRow("22nd, midnight") << "2024-03-22 00:15:00"
                                        << "Fri 22nd Mar"
                                        << "12:15 AM";
        QTest::newRow("23rd, noon") << "2024-03-23 12:00:00"
                                    << "Sat 23rd Mar"
                                    << "12:00 PM";
        QTest::newRow("31st") << "2024-03-31 23:59:00"
                              << "Sun 31st Mar"
                              << "11:59 PM";
        // London's clocks jump from 01:00 to 02:00 on this day, so 01:30 never occurs there.
        // Passing the text through a local QDateTime could shift it by an hour.
        QTest::newRow("local time in a DST gap is shown as written") << "2024-03-31 01:30:00"
                                                                     << "Sun 31st Mar"
                                                                     << "1:30 AM";
        // A date without a time counts as midnight.
        QTest::newRow("date only") << "2024-12-25"
                                   << "Wed 25th Dec"
                                   << "12:00 AM";
        QTest::newRow("fraction") << "2024-07-04 16:20:30.123456"
                                  << "Thu 4th Jul"
                                  << "4:20 PM";
        // London's clock in winter is UTC; in summer it is an hour ahead.
        QTest::newRow("Z on the local clock in winter") << "2024-03-01T23:30:00Z"
                                                        << "Fri 1st Mar"
                                                        << "11:30 PM";
        // 23:30 UTC is 00:30 in London's summer time, so the day changes along with the clock,
        // from 1 to 2 July.
        QTest::newRow("Z on the local clock in summer, past midnight") << "2024-07-01T23:30:00Z"
                                                                       << "Tue 2nd Jul"
                                                                       << "12:30 AM";
        // 00:30 at +01:00 is 23:30 UTC on the day before, which is 29 February because 2024 is a
        // leap year.
        QTest::newRow("offset on the local clock across midnight") << "2024-03-01T00:30:00+01:00"
                                                                   << "Thu 29th Feb"
                                                                   << "11:30 PM";
        // A negative offset is added to reach UTC: 22:00 plus 2:30 is 00:30 on the next day.
        QTest::newRow("negative offset without colon") << "2024-03-01T22:00:00-0230"
                                                       << "Sat 2nd Mar"
                                                       << "12:30 AM";
        QTest::newRow("offset in hours alone") << "2024-03-01T22:00-02"
                                               << "Sat 2nd Mar"
                                               << "12:00 AM";
        // 16:20:30 UTC is 17:20:30 in summer; seconds and fraction are dropped, not rounded.
        QTest::newRow("comma before the fraction, lower-case z") << "2024-07-04T16:20:30,5z"
                                                                 << "Thu 4th Jul"
                                                                 << "5:20 PM";
    }

    void forms() {
        QFETCH(QString, text);
        QTEST(convertToFormattedDate(text), "day");
        QTEST(convertToFormattedTime(text), "clock");
    }

    void suffixes_data() {
        QTest::addColumn<int>("day");
        QTest::addColumn<QString>("text");
        const QList<std::pair<int, const char *>> rows = {
            {1, "1st"},   {2, "2nd"},   {3, "3rd"},   {4, "4th"},   {11, "11th"}, {12, "12th"},
            {13, "13th"}, {21, "21st"}, {22, "22nd"}, {23, "23rd"}, {30, "30th"}, {31, "31st"}};
        // The expected text also serves as the row's name.
        for (const auto &[day, text] : rows)
            QTest::newRow(text) << day << QString::fromLatin1(text);
    }

    void suffixes() {
        QFETCH(int, day);
        QTEST(getDaySuffix(day), "text");
    }

    // Near misses of the accepted forms: days and times out of range, a leading space, a trailing
    // separator with nothing after it, an hour without minutes, and offsets of three digits or
    // with 60 minutes. Both conversions must refuse each one, even when the bad part is not in
    // their own output.
    void notDateTimes_data() {
        QTest::addColumn<QString>("text");
        for (const char *text :
             {"", "yesterday", "2024-13-01 10:00", "2024-02-30", "2024-03-01 25:00", "2024-03-01 10:60",
              "24-03-01", "2024-03-01 10:00 PM", " 2024-03-01", "2024-03-01T10:00+25:00", "2024-03-01T10",
              "2024-03-01 10:00:", "2024-03-01 10:00:00.", "2024-03-01T10:00+05:", "2024-03-01T10:00+053",
              "2024-03-01T10:00Zx", "2024-03-01T10:00:00.5+01:60"})
            QTest::newRow(text) << QString::fromLatin1(text);
    }

    void notDateTimes() {
        QFETCH(QString, text);
        QVERIFY_THROWS_EXCEPTION(FormatError, std::ignore = convertToFormattedDate(text));
        QVERIFY_THROWS_EXCEPTION(FormatError, std::ignore = convertToFormattedTime(text));
    }

    void dueTimeText() {
        const QDateTime instant(QDate(2024, 3, 5), QTime(18, 45, 9, 123), Qt::LocalTime);
        // Without a second argument the fraction is the instant's milliseconds, .123. Passing
        // 123456 gives six digits, finer than QTime can hold.
        QCOMPARE(formatLocalDueTime(instant), QStringLiteral("2024-03-05 18:45:09.123"));
        QCOMPARE(formatLocalDueTime(instant, 123456), QStringLiteral("2024-03-05 18:45:09.123456"));
        // The written form must be readable by the parser above: 18:45:09.123456 comes back as
        // 6:45 PM.
        QCOMPARE(convertToFormattedTime(formatLocalDueTime(instant, 123456)), QStringLiteral("6:45 PM"));
    }
};

QTEST_GUILESS_MAIN(TestDateTime)
#include "tst_date_time.moc"
