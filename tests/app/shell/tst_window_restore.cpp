/*
 * Drives two starts of the station against a private display and follows the first one's window
 * through its window manager states. The first start must show maximised and is then minimised; a
 * second start with the same environment must exit with code 0 and leave the first running, its
 * window maximised again. The window id found at the beginning serves all later steps, and each
 * state change is polled for because it happens in other processes.
 */
#include <functional>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include "virtual_display.h"

using namespace tarvo;

namespace {

constexpr int stepTimeoutMs = 30000;

// The condition is tested before the deadline, so even a timeout of 0 checks once.
bool waitUntil(const std::function<bool()> &condition, int timeoutMs = stepTimeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents();
        QThread::msleep(50);
    }
    return true;
}

// A minimised window may keep both maximised atoms, so the hidden one has to be absent too.
bool maximised(const QList<QByteArray> &states) {
    return states.contains("_NET_WM_STATE_MAXIMIZED_VERT") &&
           states.contains("_NET_WM_STATE_MAXIMIZED_HORZ") && !states.contains("_NET_WM_STATE_HIDDEN");
}

QByteArray joined(const QList<QByteArray> &states) {
    return states.join(' ');
}

} // namespace

// Runs the station under a real window manager: only one can minimise, maximise and restore a
// window, and the offscreen platform keeps no such state.
class WindowRestoreTest : public QObject {
    Q_OBJECT

private slots:
    void secondStartBringsTheMinimisedWindowBackMaximised();
};

void WindowRestoreTest::secondStartBringsTheMinimisedWindowBackMaximised() {
    if (!test::VirtualDisplay::available())
        QSKIP("needs Xvfb and openbox (scripts/install-deps installs both)");
    test::VirtualDisplay display;
    const QString failure = display.start(stepTimeoutMs);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));

    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DISPLAY"), display.name());
    environment.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("TARVO_CONFIG"), home.filePath(QStringLiteral("tarvo.ini")));
    const QString station = qEnvironmentVariable("TARVO_STATION");

    QProcess first;
    first.setProcessEnvironment(environment);
    first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    first.start(station, {});
    // Declared after the display, so it runs earlier on every exit from the test: the station is
    // gone before its X server stops.
    auto stop = qScopeGuard([&first] {
        first.kill();
        first.waitForFinished();
    });
    std::optional<xcb_window_t> window;
    QVERIFY2(waitUntil([&] {
                 window = display.windowOf(first.processId());
                 return window && maximised(display.states(*window));
             }),
             "the station's window never showed maximised");

    display.minimise(*window);
    // Minimising is only a request. Without this wait the final check could pass on the state from
    // before it.
    QVERIFY2(waitUntil([&] { return display.states(*window).contains("_NET_WM_STATE_HIDDEN"); }),
             joined(display.states(*window)).constData());

    QProcess second;
    second.setProcessEnvironment(environment);
    second.start(station, {});
    QVERIFY(second.waitForFinished(stepTimeoutMs));
    QCOMPARE(second.exitCode(), 0);

    QVERIFY2(waitUntil([&] { return maximised(display.states(*window)); }),
             joined(display.states(*window)).constData());
    QCOMPARE(first.state(), QProcess::Running);
}

QTEST_GUILESS_MAIN(WindowRestoreTest)
#include "tst_window_restore.moc"
