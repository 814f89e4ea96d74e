/*
 * Carries a termination signal from its handler through a pipe to the event loop, where request()
 * starts the finishing work and the application quits after it. The pipe and its notifier are set
 * up before the handlers, so a signal finds somewhere to write.
 */
#include "system/orderly_quit.h"

#include <csignal>
#include <exception>
#include <fcntl.h>
#include <tuple>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

namespace tarvo {
namespace {

// Written by the handler, read on the event loop: a handler may do nothing but write().
int signalPipe[2] = {-1, -1};
OrderlyQuit::Finishing finishingWork;
bool quitting = false;

void onSignal(int) {
    const char byte = 1;
    std::ignore = ::write(signalPipe[1], &byte, 1);
}

// Taken by value so that the coroutine's frame keeps the function's captures alive while it is
// suspended.
QCoro::Task<> finishThenQuit(OrderlyQuit::Finishing finishing) {
    try {
        co_await finishing();
    } catch (const std::exception &) {
        // Whatever went wrong was told where it happened; the station still ends.
    }
    QCoreApplication::quit();
}

} // namespace

void OrderlyQuit::onTerminationSignal(Finishing finishing) {
    QCoreApplication *app = QCoreApplication::instance();
    finishingWork = std::move(finishing);
    // With the pipe already open, a further call only swaps the finishing work.
    if (!app || signalPipe[0] >= 0 || ::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, app);
    QObject::connect(notifier, &QSocketNotifier::activated, app, [] {
        char drained[16];
        // The pipe does not block, so read() fails once it is empty and the loop ends; signals
        // queued together make one request.
        while (::read(signalPipe[0], drained, sizeof drained) > 0) {
        }
        request();
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

void OrderlyQuit::request() {
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    if (quitting || !finishingWork) {
        QCoreApplication::quit();
        return;
    }
    quitting = true;
    QTimer::singleShot(longestFinish, app, &QCoreApplication::quit);
    std::ignore = finishThenQuit(finishingWork);
}

} // namespace tarvo
