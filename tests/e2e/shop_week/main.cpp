// tarvo-shop-week: a shop's week on one machine. Real station processes share a private PostgreSQL
// register, poll two order servers whose ids collide and print to fake receipt printers, while the
// week's events play on a schedule drawn from the seed. The verdict comes from what the printers cut.
//
//   tarvo-shop-week --seed N --minutes M --stations K [--events a,b,...] [--pace MM] [--clock-off MIN]
//
// Exit status 0 only when every invariant held; the same seed plays the same schedule again.
#include <QCommandLineParser>
#include <QGuiApplication>
#include <QTextStream>

#include "shop_week.h"
#include "week_verdict.h"

using namespace tarvo::week;

int main(int argc, char *argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Plays a shop's week against real stations and judges it by "
                       "what the receipt printers cut."));
    parser.addHelpOption();
    parser.addOptions({
        {"seed", "The schedule's seed.", "N", "1"},
        {"minutes", "How long the week's events play (then the shop settles).", "M", "1"},
        {"stations", "Station processes, 2 or 3.", "K", "2"},
        {"events", "The kinds of event to play, comma separated; \"list\" names them all.", "kinds", "all"},
        {"pace", "The printers' pace in mm of paper a second (50-250).", "MM", "150"},
        {"clock-off", "The last station's clock, minutes off (libfaketime).", "MIN", "0"},
        {"keep", "Keep the run's folder (stations' data, logs, outputs)."},
    });
    parser.process(app);
    QTextStream out(stdout);
    WeekOptions options;
    options.seed = parser.value("seed").toUInt();
    options.minutes = parser.value("minutes").toDouble();
    options.stations = qBound(2, parser.value("stations").toInt(), 3);
    options.paceMmPerSecond = qBound(50, parser.value("pace").toInt(), 250);
    options.clockOffMinutes = parser.value("clock-off").toInt();
    options.keepFolder = parser.isSet("keep");
    options.stationProgram = QStringLiteral(TARVO_STATION);
    options.fixtureScript = QStringLiteral(TARVO_PG_FIXTURE);
    const QString events = parser.value("events");
    if (events == QStringLiteral("list")) {
        out << WeekSchedule::kinds().join(QLatin1Char('\n')) << Qt::endl;
        return 0;
    }
    if (events != QStringLiteral("all")) {
        options.events = events.split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (const QString &kind : std::as_const(options.events)) {
            if (!WeekSchedule::kinds().contains(kind)) {
                out << "unknown event kind: " << kind << " (--events list names them)" << Qt::endl;
                return 2;
            }
        }
    }
    ShopWeek week(options);
    const WeekVerdict verdict(week.play());
    out << QStringLiteral("verdict, seed %1: %2")
               .arg(options.seed)
               .arg(verdict.held() ? "every invariant held" : "FAILED")
        << Qt::endl;
    for (const QString &line : verdict.lines())
        out << line << Qt::endl;
    return verdict.held() ? 0 : 1;
}
