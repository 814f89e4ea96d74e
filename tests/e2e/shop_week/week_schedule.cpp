/*
 * Draws a test run's list of events from a seed, one after another in time with a gap between
 * them. The two predicates sort a kind by what it happens to, and the planner uses the server one
 * to choose the range its target is drawn from. One generator feeds each draw in turn, so adding,
 * removing or reordering a draw changes the events that follow for the same seed.
 */
#include "week_schedule.h"

#include <QRandomGenerator>

namespace tarvo::week {

const QStringList &WeekSchedule::kinds() {
    static const QStringList all{// the stations
                                 "restart-term", "restart-kill", "url-respelled", "odd-db-password",
                                 // the database
                                 "db-stop", "db-pause",
                                 // the printers
                                 "paper-out", "all-paper-out", "cover-open", "hangup-after-cut", "stray-byte",
                                 "printer-off", "printer-slow", "narrow-printer", "folder-gone",
                                 // the servers
                                 "long-order", "server-down", "server-slow", "token-refused",
                                 "server-garbage", "accepted-elsewhere", "cancelled-elsewhere"};
    return all;
}

// "all-paper-out" and "folder-gone" are not in this list, so they answer false.
bool WeekSchedule::isPrinterEvent(const QString &kind) {
    static const QStringList printerKinds{"paper-out",   "cover-open",   "hangup-after-cut", "stray-byte",
                                          "printer-off", "printer-slow", "narrow-printer"};
    return printerKinds.contains(kind);
}

bool WeekSchedule::isServerEvent(const QString &kind) {
    static const QStringList serverKinds{"long-order",         "server-down",    "server-slow",
                                         "token-refused",      "server-garbage", "accepted-elsewhere",
                                         "cancelled-elsewhere"};
    return serverKinds.contains(kind);
}

QList<WeekEvent> WeekSchedule::plan(quint32 seed, const QStringList &kinds, qint64 startMs, qint64 endMs,
                                    int stations, int servers) {
    static const QStringList instant{"long-order",      "accepted-elsewhere", "cancelled-elsewhere",
                                     "restart-term",    "restart-kill",       "url-respelled",
                                     "odd-db-password", "narrow-printer"};
    QRandomGenerator random(seed);
    QList<WeekEvent> events;
    qint64 at = startMs;
    // An empty `kinds` gives an empty plan, as `bounded` needs a range above zero.
    while (!kinds.isEmpty()) {
        WeekEvent event;
        event.atMs = at;
        event.kind = kinds.at(random.bounded(int(kinds.size())));
        event.target = random.bounded(isServerEvent(event.kind) ? servers : stations);
        // An instant kind skips the draw; the others last 4000 to 15999 ms.
        event.lastsMs = instant.contains(event.kind) ? 0 : 4000 + random.bounded(12000);
        // An event may end exactly at `endMs`; the first to run past it ends the plan, and no
        // shorter one is tried.
        if (event.atMs + event.lastsMs > endMs)
            break;
        events.append(event);
        at += event.lastsMs + 2000 + random.bounded(5000);
    }
    return events;
}

} // namespace tarvo::week
