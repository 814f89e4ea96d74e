#include <QtTest>

#include "system/local_zone.h"

using namespace tarvo;

// The station reads the computer's time zone once a run: the zone it then works in must be the one
// the computer names, and a zone the user chose must stay.
class TestLocalZone : public QObject {
    Q_OBJECT

private slots:
    void keepsTheComputersZone() {
        qunsetenv("TZ");
        const QByteArray name = QTimeZone::systemTimeZoneId();
        const QDateTime summer(QDate(2024, 7, 1), QTime(12, 0), Qt::LocalTime);
        const QDateTime winter(QDate(2024, 1, 1), QTime(12, 0), Qt::LocalTime);
        const int summerOffset = summer.offsetFromUtc();
        const int winterOffset = winter.offsetFromUtc();

        LocalZone::pinToComputer();

        QVERIFY(qEnvironmentVariableIsSet("TZ"));
        QCOMPARE(QTimeZone::systemTimeZoneId(), name);
        QCOMPARE(QDateTime(summer.date(), summer.time(), Qt::LocalTime).offsetFromUtc(), summerOffset);
        QCOMPARE(QDateTime(winter.date(), winter.time(), Qt::LocalTime).offsetFromUtc(), winterOffset);
    }

    void leavesAChosenZone() {
        qputenv("TZ", "Asia/Tokyo");
        LocalZone::pinToComputer();
        QCOMPARE(qgetenv("TZ"), QByteArray("Asia/Tokyo"));
        QCOMPARE(QDateTime(QDate(2024, 7, 1), QTime(12, 0), Qt::LocalTime).offsetFromUtc(), 9 * 3600);
    }
};

QTEST_GUILESS_MAIN(TestLocalZone)
#include "tst_local_zone.moc"
