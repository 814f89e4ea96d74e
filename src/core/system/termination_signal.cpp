/*
 * Turns SIGTERM and SIGINT into an ordinary quit: the handler puts a byte into a pipe, and a
 * notifier on the event loop drains it and ends the loop.
 */
#include "system/termination_signal.h"

#include <csignal>
#include <fcntl.h>
#include <tuple>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>

namespace tarvo {
namespace {

// Written by the handler, read on the event loop: a handler may do nothing but write().
int signalPipe[2] = {-1, -1};

void onSignal(int) {
    const char byte = 1;
    std::ignore = ::write(signalPipe[1], &byte, 1);
}

} // namespace

void TerminationSignal::quitOnIt() {
    QCoreApplication *app = QCoreApplication::instance();
    // A repeated call returns here, as the pipe is already open. O_NONBLOCK lets the drain loop
    // end at an empty pipe and keeps the handler from hanging on a full one.
    if (!app || signalPipe[0] >= 0 || ::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, app);
    QObject::connect(notifier, &QSocketNotifier::activated, app, [] {
        char drained[16];
        while (::read(signalPipe[0], drained, sizeof drained) > 0) {
        }
        QCoreApplication::quit();
    });
    // Installed last, so the handler never runs without an open pipe.
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

} // namespace tarvo
