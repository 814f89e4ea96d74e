#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QStringList>
#include <QTemporaryDir>

#include "week_record.h"
#include "week_schedule.h"

namespace tarvo::test {
class FakeEscPosPrinter;
}

namespace tarvo::week {

class CounterStation;
class ShopDatabase;
class ShopOrderServer;

struct WeekOptions {
    quint32 seed = 1;
    double minutes = 1.0;
    int stations = 2;
    QStringList events = WeekSchedule::kinds();
    int paceMmPerSecond = 150; ///< how fast the printers take a receipt
    int clockOffMinutes = 0;   ///< the last station's clock, through libfaketime
    QString stationProgram;
    QString fixtureScript;
    bool keepFolder = false;
    /// With three stations, the last prints to a receipt folder rather than a receipt printer.
    [[nodiscard]] int folderStation() const { return stations >= 3 ? stations - 1 : -1; }
};

/// A shop's week on one machine: real station processes on one private PostgreSQL, two order
/// servers whose ids collide, a fake receipt printer for each station, and the week's events on a
/// schedule drawn from the seed. What the printers received is recorded for the verdict.
class ShopWeek {
public:
    explicit ShopWeek(WeekOptions options);
    ~ShopWeek();
    ShopWeek(const ShopWeek &) = delete;
    ShopWeek &operator=(const ShopWeek &) = delete;

    /// Plays the week, lets the shop settle with every fault mended, stops the stations.
    [[nodiscard]] WeekRecord play();

    static constexpr int pollMs = 2000;
    static constexpr int deadlineMs = 4000;
    static constexpr int leaseMs = 2 * pollMs + deadlineMs;

private:
    struct Action {
        qint64 atMs;
        std::function<void()> run;
    };

    void setUp();
    void plan();
    void begin(const WeekEvent &event);
    void end(const WeekEvent &event);
    void sample(qint64 stepMs);
    void tell(const QString &line);
    [[nodiscard]] QString settingsOf(int station, const QString &database) const;
    [[nodiscard]] QStringList urls(bool respelled) const;
    [[nodiscard]] bool printerWorks(int printer) const;
    void recordCut(int printer, const QByteArray &digest, int width, int rows);
    void onJobStarted(int printer);
    void playOddDatabasePasswords(int station);
    [[nodiscard]] QHash<QByteArray, QString> pictureOwners() const;
    [[nodiscard]] QString receiptFolder() const;
    void setFolderGone(bool gone);
    void collectFolderReceipts();
    [[nodiscard]] qint64 now() const { return m_clock.elapsed(); }
    /// The shop's kitchen printer among m_printers, after the stations' receipt printers.
    [[nodiscard]] int kitchen() const { return m_options.stations; }
    /// What an order's key is followed by for its kitchen ticket.
    [[nodiscard]] static QString kitchenSuffix() { return QStringLiteral(" kitchen"); }

    WeekOptions m_options;
    QTemporaryDir m_folder;
    QRandomGenerator m_random;
    QString m_loginSecret;
    QString m_databasePassword;
    QString m_urlPassword;
    std::unique_ptr<ShopDatabase> m_database;
    std::vector<std::unique_ptr<ShopOrderServer>> m_servers;
    std::vector<std::unique_ptr<test::FakeEscPosPrinter>> m_printers;
    std::vector<std::unique_ptr<CounterStation>> m_stations;
    std::vector<int> m_headDots;
    std::vector<bool> m_printerOn;
    std::vector<int> m_coverArmed;
    std::vector<bool> m_paperEnding; ///< the roll ends in the printer's next receipt
    QList<Action> m_actions;
    QHash<QString, qint64> m_printableMs;
    std::optional<qint64> m_awaySince;
    QElapsedTimer m_clock;
    qint64 m_startedAtMs = 0; ///< the wall clock when the week began, for the folder's file times
    WeekRecord m_record;
};

} // namespace tarvo::week
