// SPDX-License-Identifier: MIT
// Termination signals become a close request: the handler only writes a byte to a pipe, and
// the window's own thread turns it into WM_CLOSE, where everything else is safe to do.
#include <QSocketNotifier>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#include "pmwin.h"
#include "window.h"

namespace {

int wakeFds[2] = {-1, -1};

void onTerminationSignal(int)
{
    const int savedErrno = errno;
    const char byte = 1;
    [[maybe_unused]] const auto written = write(wakeFds[1], &byte, 1);
    errno = savedErrno;
}

} // namespace

void closeOnTerminationSignals(HWND hwnd)
{
    if (wakeFds[0] >= 0 || pipe2(wakeFds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto *notifier = new QSocketNotifier(wakeFds[0], QSocketNotifier::Read);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [hwnd] {
        char drained[64];
        while (read(wakeFds[0], drained, sizeof drained) > 0) {
        }
        WinPostMsg(hwnd, WM_CLOSE, MPVOID(), MPVOID());
    });

    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaction(signal, &action, nullptr);
}
