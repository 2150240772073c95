#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>

#include "platform/Console.h"

namespace tavrix {
namespace {

// Runs Body in a child process (signal dispositions are the whole process's) and returns its
// exit code: 0 when every check held, else the number of the first that failed.
int InChild(const std::function<int()>& Body) {
    const pid_t pid = fork();
    if (pid == 0) _exit(Body());
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

// A signal that asks for a stop is only recorded, once; a write that it interrupts is restarted
// (no output is lost), and a closed pipe is an error to report, not the end of the program.
TEST(Console, StopSignalsAreRecordedAndInterruptedCallsRestarted) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        EXPECT_EQ(InChild([signal] {
                      InstallInterruptFlag();
                      struct sigaction sa {};
                      sigaction(signal, nullptr, &sa);
                      if ((sa.sa_flags & SA_RESTART) == 0) return 1;
                      if (InterruptRequested()) return 2;
                      raise(signal);
                      if (InterruptSignal() != signal) return 3;
                      struct sigaction pipe {};
                      sigaction(SIGPIPE, nullptr, &pipe);
                      if (pipe.sa_handler != SIG_IGN) return 4;
                      return 0;
                  }),
                  0)
            << "signal " << signal;
    }
}

TEST(Console, ASecondSignalEndsTheProgram) {
    EXPECT_EQ(InChild([] {
                  InstallInterruptFlag();
                  raise(SIGTERM);
                  raise(SIGTERM);
                  return 0;
              }),
              100 + SIGTERM);
}

}  // namespace
}  // namespace tavrix
