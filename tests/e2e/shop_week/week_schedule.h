#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace tarvo::week {

/// One event of the week: what happens, to which station, printer or server, and for how long.
struct WeekEvent {
    qint64 atMs = 0;
    QString kind;
    int target = 0;     ///< the station (and its printer) or the server it happens to
    qint64 lastsMs = 0; ///< 0: at once
};

/// The events of one run, drawn from the seed alone: the same seed plays the same week.
class WeekSchedule {
public:
    /// Every kind the harness plays.
    [[nodiscard]] static const QStringList &kinds();
    /// Events one after another from `startMs` until `endMs`, each of a kind in `kinds`.
    [[nodiscard]] static QList<WeekEvent> plan(quint32 seed, const QStringList &kinds, qint64 startMs,
                                               qint64 endMs, int stations, int servers);
    /// Whether an event of `kind` happens to a receipt printer.
    [[nodiscard]] static bool isPrinterEvent(const QString &kind);
    /// Whether an event of `kind` happens to a server rather than a station.
    [[nodiscard]] static bool isServerEvent(const QString &kind);
};

} // namespace tarvo::week
