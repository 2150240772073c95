#include "Console.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <csignal>
#include <ctime>

namespace tavrix {

namespace {
volatile std::sig_atomic_t g_interrupted = 0;

extern "C" void OnInterrupt(int) {
    g_interrupted = 1;
}
}  // namespace

void InstallInterruptFlag() {
    struct sigaction sa {};
    sa.sa_handler = OnInterrupt;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESETHAND;  // the next Ctrl-C ends the program
    sigaction(SIGINT, &sa, nullptr);
}

bool InterruptRequested() {
    return g_interrupted != 0;
}

bool IsTerminal(int Fd) {
    return isatty(Fd) == 1;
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
