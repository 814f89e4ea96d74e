// tarvo-bench-startup: the station's time to its first frame and its resident memory with 500 listed
// orders, each as a ratio to a bare Qt Quick window (500-row list of buttons) started the same way
// in the same run. Budget: at most 1.5x for both.
//
// Needs a display; under Xvfb:
//   xvfb-run -a -s "-screen 0 1600x1000x24" build/bench/startup/tarvo-bench-startup [rounds]
#include <algorithm>
#include <cstdlib>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include "bench_files.h"

namespace {

using tarvo::bench::fail;
using tarvo::bench::writeFile;

// Starts the bare window and the station in turn, each as a process of its own, and compares the
// medians of their first frame times and resident memory. Bench keeps one simulator running for
// all rounds and must have started it before environment() is called, since the port it announces
// goes into every data folder. measure() waits for the first frame message in a program's output,
// lets its memory settle and kills it. main collects the samples and returns 0 only if both ratios
// are within budget.
constexpr int listedOrders = 500;
constexpr double budget = 1.5;

// A firstFrameMs of 0 means that no frame was seen, which measure() treats as a failure.
struct Sample {
    double firstFrameMs = 0;
    double residentMb = 0;
};

// Takes the VmRSS line the kernel reports for the process and turns its kB into MB: 153600 kB
// gives 150. An unreadable status file or a missing line gives 0.
double residentMb(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    static const QRegularExpression rss(QStringLiteral("VmRSS:\\s+(\\d+) kB"));
    const QRegularExpressionMatch match = rss.match(QString::fromLatin1(status.readAll()));
    return match.hasMatch() ? match.captured(1).toDouble() / 1024.0 : 0;
}

// Resident memory once it has stopped moving: the same 1 % over 2 s rule for both programs, after
// at least 3 s, so that the station has logged in, listed its orders and drawn them.
double settledResidentMb(const QProcess &process) {
    // Keeps the last ten readings, taken 200 ms apart, and returns the newest once they lie close
    // enough together.
    QElapsedTimer clock;
    clock.start();
    QList<double> recent;
    while (clock.elapsed() < 30000) {
        QThread::msleep(200);
        const double now = residentMb(process.processId());
        recent.append(now);
        if (recent.size() > 10)
            recent.removeFirst();
        const auto [low, high] = std::minmax_element(recent.begin(), recent.end());
        // With a highest reading of 200 MB the lowest may be 198 MB at least. The window is full
        // after about 2 s, so for a program that is steady from the start the 3 s limit decides.
        if (clock.elapsed() >= 3000 && recent.size() == 10 && *high - *low <= *high * 0.01)
            return now;
    }
    // Memory still moving after 30 s does not fail the run; the latest reading stands.
    return recent.isEmpty() ? 0 : recent.last();
}

Sample measure(const QString &program, const QProcessEnvironment &environment) {
    QProcess process;
    process.setProcessEnvironment(environment);
    // qInfo writes to standard error by default, so both channels are merged to find the frame
    // message on either.
    process.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer clock;
    // Started before the process, so that creating and loading it counts towards the first frame.
    clock.start();
    process.start(program, {});
    QByteArray output;
    Sample sample;
    const QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired() && process.state() != QProcess::NotRunning) {
        // Returns as soon as output arrives, and after 5 ms at the latest, so the deadline and the
        // process state are checked again even when the program is silent.
        process.waitForReadyRead(5);
        // Output is gathered because the message may arrive split over two reads, and because the
        // failure below shows all of it.
        output += process.readAll();
        if (output.contains("first frame shown")) {
            sample.firstFrameMs = double(clock.nsecsElapsed()) / 1e6;
            break;
        }
    }
    // Reached without a frame when the program ended early or 60 s went by.
    if (sample.firstFrameMs == 0)
        fail(QStringLiteral("%1 drew no frame:\n%2").arg(program, QString::fromUtf8(output)));
    sample.residentMb = settledResidentMb(process);
    // For a look at what is resident: TARVO_BENCH_SMAPS names a folder that gets each start's map.
    if (const QString folder = qEnvironmentVariable("TARVO_BENCH_SMAPS"); !folder.isEmpty()) {
        // Must be read before the kill below, as the entry in /proc goes away with the process. It
        // comes after both measurements, so copying the map does not disturb them.
        QFile smaps(QStringLiteral("/proc/%1/smaps").arg(process.processId()));
        if (smaps.open(QIODevice::ReadOnly))
            writeFile(QStringLiteral("%1/%2-%3.smaps")
                          .arg(folder, QFileInfo(program).fileName())
                          .arg(process.processId()),
                      smaps.readAll());
    }
    process.kill();
    // Waiting for the end keeps this program from competing with the next start.
    process.waitForFinished();
    return sample;
}

// Sorts its own copy, so the caller's samples keep their order. An even count gives the upper of
// the two middle values: 10, 20, 30, 40 gives 30. The list must not be empty, which main ensures
// by running at least one round.
double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Owns the simulator process and hands out the environment for each start. The scratch folder
// belongs to the caller and must outlive this object, because the simulator's certificates and
// configuration lie in it.
class Bench {
public:
    explicit Bench(QString scratch)
        : m_scratch(std::move(scratch)) {}

    void startSimulator();
    [[nodiscard]] QProcessEnvironment environment(const QString &name, int round) const;
    ~Bench() {
        m_simulator.kill();
        m_simulator.waitForFinished();
    }

private:
    QString m_scratch;
    QProcess m_simulator;
    // Stays 0 until the simulator has announced its port, which is how startSimulator() knows
    // whether to go on reading.
    int m_port = 0;
};

void Bench::startSimulator() {
    const QString certs = m_scratch + QStringLiteral("/certs");
    if (QProcess::execute(QStringLiteral(TARVO_MAKE_CERTS), {certs}) != 0)
        fail(QStringLiteral("make-certs failed"));
    // The simulator gets this file through --config and the station through TARVO_CONFIG, so both
    // hold the same login, and the station finds the CA file made above.
    writeFile(m_scratch + QStringLiteral("/tarvo.ini"),
              "[login]\nname = bench\nsecret = bench-secret\n[server]\ncaFile = " + certs.toUtf8() +
                  "/ca.pem\n[printing]\nbackend = folder\nfolder = " + m_scratch.toUtf8() + "/receipts\n");
    m_simulator.start(QStringLiteral(TARVO_SIMULATOR),
                      {QStringLiteral("--cert"), certs + QStringLiteral("/server.pem"),
                       QStringLiteral("--key"), certs + QStringLiteral("/server.key"),
                       QStringLiteral("--config"), m_scratch + QStringLiteral("/tarvo.ini"),
                       QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--interval"),
                       QStringLiteral("3600"), QStringLiteral("--initial-orders"),
                       QString::number(listedOrders)});
    static const QRegularExpression listening(QStringLiteral("listening on https://127\\.0\\.0\\.1:(\\d+)"));
    QByteArray output;
    const QDeadlineTimer deadline(30000);
    while (m_port == 0 && !deadline.hasExpired() && m_simulator.waitForReadyRead(1000)) {
        output += m_simulator.readAllStandardOutput();
        const QRegularExpressionMatch match = listening.match(QString::fromUtf8(output));
        if (match.hasMatch())
            m_port = match.captured(1).toInt();
    }
    if (m_port == 0)
        fail(QStringLiteral("the order server simulator did not start"));
}

// A fresh data folder for every start, with the simulator registered: every start logs in, lists the
// 500 orders and prints the receipts of those still being processed, as a first start of the day does.
QProcessEnvironment Bench::environment(const QString &name, int round) const {
    // Name and round make the folder unique: the station's second round uses station-2/data, so
    // nothing stored by an earlier start is found again.
    const QString data = QStringLiteral("%1/%2-%3/data").arg(m_scratch, name).arg(round);
    writeFile(data + QStringLiteral("/urls.json"),
              QStringLiteral("[{\"id\":1,\"baseUrl\":\"https://127.0.0.1:%1\",\"jwt\":\"\",\"expireAt\":0}]")
                  .arg(m_port)
                  .toUtf8());
    // Builds on the caller's environment, so the display settings reach both programs.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TARVO_CONFIG"), m_scratch + QStringLiteral("/tarvo.ini"));
    environment.insert(QStringLiteral("TARVO_DATA_DIR"), data);
    // The auto-start entry of the station goes to the scratch folder, not the user's.
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_scratch + QStringLiteral("/config"));
    // A backend chosen by the caller is kept. Either way both programs get the same one, so the
    // ratio does not compare two renderers.
    if (!environment.contains(QStringLiteral("QT_QUICK_BACKEND")))
        environment.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    return environment;
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    // An argument that is not a number reads as 0 and is raised to 1, since a median needs at
    // least one sample.
    const int rounds = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 5;
    // Any one of the three is enough: an X or Wayland display, or a Qt platform named by the
    // caller.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        fail(QStringLiteral("no display: run under xvfb-run (see the top of bench/startup/main.cpp)"));
    // Declared before bench so that it is destroyed after it: the simulator has ended by the time
    // its folder is removed.
    QTemporaryDir scratch;
    Bench bench(scratch.path());
    bench.startSimulator();

    QList<double> bareFrame, bareMemory, stationFrame, stationMemory;
    QTextStream out(stdout);
    // Alternating rounds, so that a busy moment of the machine hits both alike.
    for (int round = 1; round <= rounds; ++round) {
        const Sample bare =
            measure(QStringLiteral(TARVO_BARE_WINDOW), bench.environment(QStringLiteral("bare"), round));
        const Sample station =
            measure(QStringLiteral(TARVO_STATION), bench.environment(QStringLiteral("station"), round));
        bareFrame.append(bare.firstFrameMs);
        bareMemory.append(bare.residentMb);
        stationFrame.append(station.firstFrameMs);
        stationMemory.append(station.residentMb);
        out << QStringLiteral("round %1: bare %2 ms %3 MB, station %4 ms %5 MB")
                   .arg(round)
                   .arg(bare.firstFrameMs, 0, 'f', 0)
                   .arg(bare.residentMb, 0, 'f', 1)
                   .arg(station.firstFrameMs, 0, 'f', 0)
                   .arg(station.residentMb, 0, 'f', 1)
            << Qt::endl;
    }

    // Prints one comparison and tells whether it is within budget, the limit included. A floor of
    // 200 and a measured 290 give 1.45 and pass; 310 gives 1.55 and is marked. The unit fills both
    // places of %4 in one step.
    const auto line = [&out](const char *what, double floor, double measured, const char *unit) {
        const double ratio = measured / floor;
        out << QStringLiteral("%1: floor %2 %4, station %3 %4, ratio %5x (budget %6x)%7")
                   .arg(QLatin1String(what))
                   .arg(floor, 0, 'f', 1)
                   .arg(measured, 0, 'f', 1)
                   .arg(QLatin1String(unit))
                   .arg(ratio, 0, 'f', 2)
                   .arg(budget, 0, 'f', 1)
                   .arg(ratio <= budget ? QString() : QStringLiteral(" OVER BUDGET"))
            << Qt::endl;
        return ratio <= budget;
    };
    out << QStringLiteral("medians of %1 rounds, %2 listed orders:").arg(rounds).arg(listedOrders)
        << Qt::endl;
    // Both results are stored before they are combined, because && on the calls themselves would
    // skip the memory line once the frame time is over budget.
    const bool frameOk = line("time to first frame", median(bareFrame), median(stationFrame), "ms");
    const bool memoryOk = line("resident memory", median(bareMemory), median(stationMemory), "MB");
    return frameOk && memoryOk ? 0 : 1;
}
