#include "Console.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <initializer_list>

namespace tavrix {

namespace {
// Signals reach the whole process, so the flag is process-wide by nature.
volatile std::sig_atomic_t g_interruptSignal = 0;

extern "C" void OnInterrupt(int Signal) {
    if (g_interruptSignal == 0) g_interruptSignal = Signal;
}
}  // namespace

void InstallInterruptFlag() {
    struct sigaction sa {};
    sa.sa_handler = OnInterrupt;
    sigemptyset(&sa.sa_mask);
    // The next signal of the same kind ends the program; a blocked write goes on afterwards.
    sa.sa_flags = SA_RESETHAND | SA_RESTART;
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &sa, nullptr);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
}

bool InterruptRequested() {
    return g_interruptSignal != 0;
}

int InterruptSignal() {
    return g_interruptSignal;
}

bool IsTerminal(int Fd) {
    return isatty(Fd) == 1;
}

bool RedrawsLines(int Fd) {
    const char* term = std::getenv("TERM");
    return IsTerminal(Fd) && (term == nullptr || std::strcmp(term, "dumb") != 0);
}

int TerminalColumns(int Fd) {
    struct winsize ws {};
    if (ioctl(Fd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0) return ws.ws_col;
    return 80;
}

int64_t MonotonicMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1'000'000;
}

}  // namespace tavrix
