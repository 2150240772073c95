/*
 * Starts a program with its stdout and stderr redirected and gathers both in result_. Pump does
 * all the reading; WaitForLines and Wait call it until they have enough or the streams end. A
 * descriptor of -1 means that stream is closed or not collected, and a pid_ of -1 that there is no
 * process left to reap.
 */
#include "Subprocess.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/syscall.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace tavrix::test {

// Argv must hold at least the program, given as a path, since posix_spawn does not search PATH.
RunningProcess::RunningProcess(const std::vector<std::string>& Argv,
                               const ProcessOptions& Options) {
    int out[2];
    int err[2];  // read end, write end; or a terminal's master and slave side
    if (Options.StderrOnTerminal) {
        winsize size{};
        size.ws_row = 24;
        size.ws_col = static_cast<unsigned short>(Options.TerminalColumns);
        if (openpty(&err[0], &err[1], nullptr, nullptr, &size) != 0)
            throw NoTerminal("no pseudo-terminal can be opened here");
        errIsTerminal_ = true;
    } else if (pipe(err) != 0) {
        throw std::runtime_error("pipe failed");
    }
    if (!Options.StdoutPath.empty()) {
        out[0] = -1;
        out[1] = open(Options.StdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (out[1] < 0) throw std::runtime_error("cannot open " + Options.StdoutPath);
    } else if (pipe(out) != 0) {
        throw std::runtime_error("pipe failed");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    // The program must not inherit our reading ends. If it held one itself, its writes would not
    // fail with EPIPE after we close ours.
    if (out[0] >= 0) posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, err[0]);
    std::vector<char*> argv;
    for (const auto& a : Argv) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // Our copies of the writing ends have to go, or reading would not reach the end of the output
    // after the program exits and Wait would not return.
    close(out[1]);
    close(err[1]);
    outFd_ = out[0];
    errFd_ = err[0];
    if (Options.CloseStdout && outFd_ >= 0) {
        close(outFd_);
        outFd_ = -1;
    }
    if (rc != 0) throw std::runtime_error("cannot start " + Argv[0]);
}

// For a test that leaves before Wait: the program is killed and reaped. After Wait pid_ is -1 and
// this step is skipped.
RunningProcess::~RunningProcess() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (outFd_ >= 0) close(outFd_);
    if (errFd_ >= 0) close(errFd_);
}

// One round: reads at most one buffer from each stream that is ready. Blocking lasts up to 10
// seconds and may end with nothing read, so callers loop. Polling both streams together keeps a
// program from getting stuck on one full pipe while we wait for the other.
void RunningProcess::Pump(bool block) {
    // poll ignores a closed (negative) descriptor.
    pollfd fds[2] = {{outFd_, POLLIN, 0}, {errFd_, POLLIN, 0}};
    if (poll(fds, 2, block ? 10000 : 0) <= 0) return;
    char buf[65536];
    for (int i = 0; i < 2; ++i) {
        // Any event counts, not just POLLIN: a hang-up has to reach read as well, whose 0 or error
        // then closes the stream.
        if (fds[i].revents == 0) continue;
        // A terminal's master side answers EIO once the program has ended.
        const ssize_t n = read(fds[i].fd, buf, sizeof buf);
        if (n > 0) {
            (i == 0 ? result_.out : result_.err).append(buf, static_cast<size_t>(n));
        } else {
            close(fds[i].fd);
            (i == 0 ? outFd_ : errFd_) = -1;
        }
    }
}

// Counts from the start of the output, not from the last call: after waiting for 2 lines, waiting
// for 3 needs one more.
void RunningProcess::WaitForLines(size_t Lines) {
    while (outFd_ >= 0 &&
           static_cast<size_t>(std::count(result_.out.begin(), result_.out.end(), '\n')) < Lines)
        Pump(true);
}

void RunningProcess::Signal(int Sig) {
    kill(pid_, Sig);
}

// Reads none of the output meanwhile, since draining the pipe would release the very write it
// looks for.
bool RunningProcess::WaitUntilBlockedInWrite() {
    const std::string file = "/proc/" + std::to_string(pid_) + "/syscall";
    const auto inWrite = [&file] {
        // The number of the system call the program waits in comes first; write is 1.
        std::ifstream in(file);
        std::string number;
        // A file that cannot be read, or one that says "running" in place of a number, counts as
        // not in a write.
        return static_cast<bool>(in >> number) && number == std::to_string(SYS_write);
    };
    for (int i = 0; i < 1000; ++i) {
        // Blocked, and still blocked a while later: not a write that is merely under way.
        if (inWrite()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (inWrite()) return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

void RunningProcess::SetTerminalColumns(int Columns) {
    if (!errIsTerminal_ || errFd_ < 0) return;
    winsize size{};
    size.ws_row = 24;
    size.ws_col = static_cast<unsigned short>(Columns);
    ioctl(errFd_, TIOCSWINSZ, &size);
}

ProcessResult RunningProcess::Wait() {
    // Drained before waitpid: a program blocked on a full pipe would not exit.
    while (outFd_ >= 0 || errFd_ >= 0) {
        Pump(true);
    }
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    // A program ended by SIGKILL, signal 9, gives 137.
    result_.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result_;
}

ProcessResult RunProcess(const std::vector<std::string>& Argv) {
    RunningProcess p(Argv);
    return p.Wait();
}

}  // namespace tavrix::test
