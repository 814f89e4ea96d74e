/*
 * Tests that one station runs per data folder and that a later start hands its arguments to the
 * running one and ends. The first tests use SingleInstance objects within this process and check
 * the message itself, including messages from a stranger on the same socket. The others start the
 * real executable, whose path comes from TARVO_STATION, and follow it through its error output,
 * exit code and files. In those the first process must have reported that it listens before the
 * second is started, or the two would race for the role of the first.
 */
#include <QDir>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "config/data_directory.h"
#include "platform/single_instance.h"
#include "scratch_data_dir.h"

using namespace tarvo;

namespace {

// Waits, turning the event loop, until the process has printed `text` on its error output.
bool waitForOutput(QProcess &process, QByteArray &seen, const QByteArray &text) {
    // The caller keeps `seen` from call to call, so a text that came along with an earlier one is
    // found at once and without waiting.
    QDeadlineTimer deadline(30000);
    // Ends on whichever comes first: the text, 30 seconds, or the end of the process. A station
    // that dies early therefore does not cost the full wait.
    while (!seen.contains(text) && !deadline.hasExpired() && process.state() != QProcess::NotRunning) {
        // Waits in short slices so that the three conditions are looked at again even when nothing
        // is printed.
        process.waitForReadyRead(200);
        seen += process.readAllStandardError();
    }
    // Picks up what was printed just before the process ended or the loop was left.
    seen += process.readAllStandardError();
    return seen.contains(text);
}

} // namespace

class SingleInstanceTest : public QObject {
    Q_OBJECT

private slots:
    void init() { test::resetDataDirectory(); }
    void laterStartHandsOverItsArguments();
    void foreignMessagesAreIgnored_data();
    void foreignMessagesAreIgnored();
    void secondStartRaisesTheFirstAndExits();
    void oneStationPerDataFolder_data();
    void oneStationPerDataFolder();
    void failingStartExitsWithAnError();

private:
    // The environment for a station process; `home` takes its settings file and config folder, and
    // must outlive the process.
    QProcessEnvironment stationEnvironment(const QTemporaryDir &home) const;
};

void SingleInstanceTest::laterStartHandsOverItsArguments() {
    SingleInstance first;
    QVERIFY(first.ensureSingle({QStringLiteral("tarvo")}));
    QSignalSpy handed(&first, &SingleInstance::secondStart);

    SingleInstance second;
    // The blank, the quotes and the letter beyond ASCII show that arguments arrive unchanged,
    // neither split nor wrongly encoded.
    const QStringList arguments{QStringLiteral("tarvo"), QStringLiteral("--open"),
                                QStringLiteral("Zoë \"x\"")};
    // False means that another instance already holds the name and has been given the arguments.
    QVERIFY(!second.ensureSingle(arguments));
    // wait() counts only signals from now on, so the message has to be read when the first
    // instance's event loop runs, here in this same thread.
    QVERIFY(handed.wait());
    QCOMPARE(handed.first().first().toStringList(), arguments);
}

void SingleInstanceTest::foreignMessagesAreIgnored_data() {
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("not JSON") << QByteArray("hello");
    QTest::newRow("not a list") << QByteArray("{\"a\":\"b\"}");
    // A list with one proper string is still refused as a whole because of the number in it.
    QTest::newRow("not strings") << QByteArray("[\"a\",1]");
    // Valid JSON of maxMessageBytes + 14 bytes: the ten more in the string and four for brackets
    // and quotes. Its size is thus the one reason to refuse it.
    QTest::newRow("oversized") << QByteArray("[\"") + QByteArray(SingleInstance::maxMessageBytes + 10, 'a') +
                                      QByteArray("\"]");
}

void SingleInstanceTest::foreignMessagesAreIgnored() {
    QFETCH(QByteArray, message);
    SingleInstance first;
    QVERIFY(first.ensureSingle({}));
    QSignalSpy handed(&first, &SingleInstance::secondStart);

    QLocalSocket stranger;
#ifdef Q_OS_LINUX
    // Abstract socket names are separate from those in the file system, so the client must use the
    // same kind as the listener to find it.
    stranger.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
#endif
    stranger.connectToServer(first.pipeName());
    QVERIFY(stranger.waitForConnected());
    stranger.write(message);
    // Sender and receiver share this thread. When the socket's buffer is full, nothing moves until
    // the first instance reads, so events are processed whenever a wait brings no progress.
    while (stranger.bytesToWrite() > 0) {
        if (!stranger.waitForBytesWritten(1000))
            QCoreApplication::processEvents();
    }
    stranger.disconnectFromServer();

    // A real start after it still gets through, and it is the only one reported.
    SingleInstance later;
    QVERIFY(!later.ensureSingle({QStringLiteral("after")}));
    QVERIFY(handed.wait());
    // Exactly one report, and its content is that of the real start; the stranger's message has
    // left no trace.
    QTRY_COMPARE(handed.size(), 1);
    QCOMPARE(handed.first().first().toStringList(), QStringList{QStringLiteral("after")});
}

QProcessEnvironment SingleInstanceTest::stationEnvironment(const QTemporaryDir &home) const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Lets the station create its window on a machine without a display.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    // The file is not created here, so a station starts with no settings unless the test writes
    // one at this path.
    environment.insert(QStringLiteral("TARVO_CONFIG"), home.filePath(QStringLiteral("tarvo.ini")));
    // The tests follow the station through what it prints, so the info messages of its categories
    // are switched on.
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("tarvo.*.info=true"));
    return environment;
}

void SingleInstanceTest::secondStartRaisesTheFirstAndExits() {
    const QString station = qEnvironmentVariable("TARVO_STATION");
    QVERIFY(QFile::exists(station));
    QTemporaryDir home;
    QProcess first;
    first.setProcessEnvironment(stationEnvironment(home));
    first.start(station, {});
    QByteArray firstOutput;
    // A failing check returns at once; the guard then still ends the process, which would
    // otherwise go on running.
    auto stop = qScopeGuard([&first] {
        first.kill();
        first.waitForFinished();
    });
    QVERIFY2(waitForOutput(first, firstOutput, "listening on"), firstOutput.constData());
    // One line names the settings file the start used (none here: the one TARVO_CONFIG names is absent).
    QVERIFY2(firstOutput.contains("installation settings: none found"), firstOutput.constData());

    QProcess second;
    second.setProcessEnvironment(stationEnvironment(home));
    second.start(station, {QStringLiteral("wörld"), QStringLiteral("zwei drei")});
    QVERIFY(second.waitForFinished(30000));
    // Handing over is a success for the second start, not an error: it ends by itself with code 0.
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);

    QVERIFY2(waitForOutput(first, firstOutput, "brought the window to the front"), firstOutput.constData());
    // The arguments are printed as a JSON list. Only its end is compared, so the element before
    // these two may be anything.
    QVERIFY2(firstOutput.contains("\"wörld\",\"zwei drei\"]"), firstOutput.constData());
    // The first start must survive the handover.
    QCOMPARE(first.state(), QProcess::Running);

    // The first start registered itself to start at log-on, pointing at this executable.
    const QByteArray entry = test::readRaw(home.filePath(QStringLiteral("config/autostart/Tarvo.desktop")));
    QVERIFY2(entry.contains("\nExec=" + QFileInfo(station).absoluteFilePath().toUtf8() + "\n"),
             entry.constData());
}

void SingleInstanceTest::oneStationPerDataFolder_data() {
    // TARVO_DATA_DIR of the first and the second start, below a scratch folder that holds the
    // folder "D" and the link "L" to it.
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("handsOver");
    QTest::newRow("trailing slash") << "D"
                                    << "D/" << true;
    QTest::newRow("dot") << "D"
                         << "D/." << true;
    QTest::newRow("symbolic link") << "D"
                                   << "L" << true;
    // Only D and the link exist beforehand, so "new" is made by the first station through L. The
    // second spelling can be resolved to the same folder only after that.
    QTest::newRow("folder made by the first start, reached through the link") << "L/new"
                                                                              << "D/new" << true;
    QTest::newRow("another folder is another station") << "D"
                                                       << "E" << false;
}

// Two stations on one data folder would both print every order, however the folder is spelled.
void SingleInstanceTest::oneStationPerDataFolder() {
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, handsOver);
    QTemporaryDir home;
    QVERIFY(QDir(home.path()).mkdir(QStringLiteral("D")));
    // The first argument is the target and the second the new link, so L leads to D.
    QVERIFY(QFile::link(home.filePath(QStringLiteral("D")), home.filePath(QStringLiteral("L"))));
    const auto start = [&](QProcess &station, const QString &folder, const QStringList &arguments) {
        QProcessEnvironment environment = stationEnvironment(home);
        // Joined as plain text, so that "D/" and "D/." reach the station exactly as the row spells
        // them.
        environment.insert(QStringLiteral("TARVO_DATA_DIR"), home.path() + QLatin1Char('/') + folder);
        station.setProcessEnvironment(environment);
        station.start(qEnvironmentVariable("TARVO_STATION"), arguments);
    };
    QProcess running;
    QProcess later;
    // Covers both processes, whichever of them is still running when a check fails or the test
    // ends.
    auto stop = qScopeGuard([&] {
        for (QProcess *station : {&running, &later}) {
            station->kill();
            station->waitForFinished();
        }
    });
    QByteArray runningOutput;
    start(running, first, {});
    QVERIFY2(waitForOutput(running, runningOutput, "listening on"), runningOutput.constData());

    // The argument names the row's second folder, so the running station's output shows that it
    // was this start that arrived.
    start(later, second, {QStringLiteral("from-") + second});
    if (handsOver) {
        QVERIFY(later.waitForFinished(30000));
        QCOMPARE(later.exitStatus(), QProcess::NormalExit);
        QCOMPARE(later.exitCode(), 0);
        QVERIFY2(waitForOutput(running, runningOutput, "brought the window to the front"),
                 runningOutput.constData());
        QVERIFY2(runningOutput.contains("from-" + second.toUtf8()), runningOutput.constData());
    } else {
        // With a folder of its own the later start has to become a full station, listening while
        // the first one still runs.
        QByteArray laterOutput;
        QVERIFY2(waitForOutput(later, laterOutput, "listening on"), laterOutput.constData());
        QCOMPARE(later.state(), QProcess::Running);
    }
    QCOMPARE(running.state(), QProcess::Running);
}

void SingleInstanceTest::failingStartExitsWithAnError() {
    QTemporaryDir home;
    // Written to the path that TARVO_CONFIG names, with a backend the station does not know, so
    // the start fails while reading its settings.
    test::writeRaw(home.filePath(QStringLiteral("tarvo.ini")), "[printing]\nbackend=telex\n");
    QProcess station;
    station.setProcessEnvironment(stationEnvironment(home));
    station.start(qEnvironmentVariable("TARVO_STATION"), {});
    QVERIFY(station.waitForFinished(30000));
    // The station has to end by itself with code 1, rather than crash or stay up without a working
    // printer setting.
    QCOMPARE(station.exitStatus(), QProcess::NormalExit);
    QCOMPARE(station.exitCode(), 1);
    QVERIFY(test::readRaw(DataDirectory::logFile()).contains("backend must be cups, folder or escpos"));
}

// No window is made in this process, only in the stations it starts, so an application object
// without a GUI is enough.
QTEST_GUILESS_MAIN(SingleInstanceTest)
#include "tst_single_instance.moc"
