// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/TerminationSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// These are the two ends of a socket pair: the handler writes to [0] and the event loop reads [1].
// Both are -1 until quitOnTerminationSignals has set them up.
int signalPipe[2] = {-1, -1};

void onSignal(int number)
{
    // The handler only calls write(), which is async-signal-safe. The signal number travels as one
    // byte, which holds SIGTERM, SIGINT and SIGHUP.
    const char byte = char(number);
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[0], &byte, 1);
}

} // namespace

void quitOnTerminationSignals()
{
    // A second call finds the pair already made and returns, so the handlers and the notifier are
    // installed once.
    if (signalPipe[0] >= 0)
        return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) {
        std::fprintf(stderr, "%s: no socket pair; a signal ends the process without its quit path\n", qPrintable(QCoreApplication::applicationName()));
        return;
    }
    // The notifier turns the byte into work on the main thread's event loop, where
    // QCoreApplication::quit may be called.
    auto* notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        char byte = 0;
        if (::read(signalPipe[1], &byte, 1) == 1)
            std::fprintf(stderr, "%s: received signal %d, quitting\n", qPrintable(QCoreApplication::applicationName()), int(byte));
        QCoreApplication::quit();
    });

    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // With SA_RESTART, system calls that the signal interrupts resume instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    for (const int number : {SIGTERM, SIGINT, SIGHUP})
        sigaction(number, &action, nullptr);
}
