// Starting a program of ours from a test and collecting what it prints.
#pragma once

#include <sys/types.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace tavrix::test {

struct ProcessResult {
    int exitCode = -1;  // the exit status, or 128 + signal number
    std::string out;
    std::string err;
};

// Runs Argv[0] with the arguments and waits for it.
ProcessResult RunProcess(const std::vector<std::string>& Argv);

// Thrown when a program is to write to a terminal and no pseudo-terminal can be opened here.
class NoTerminal : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Where a started program's output goes.
struct ProcessOptions {
    // The program's stderr is a pseudo-terminal of TerminalColumns columns (what it writes there
    // is still collected as err); the constructor throws NoTerminal when none can be opened.
    bool StderrOnTerminal = false;
    int TerminalColumns = 80;
    // Non-empty: stdout is this file (say /dev/full) instead of a pipe that is collected.
    std::string StdoutPath;
    // The reading end of the stdout pipe is closed at once: the program's writes fail (EPIPE).
    bool CloseStdout = false;
};

// A started program whose stdout and stderr are read while it runs.
class RunningProcess {
  public:
    explicit RunningProcess(const std::vector<std::string>& Argv,
                            const ProcessOptions& Options = {});
    ~RunningProcess();
    // Reads until stdout holds at least Lines lines (or the program ends).
    void WaitForLines(size_t Lines);
    void Signal(int Sig);
    // Waits (up to 10 s) until the program sits in a write() that cannot go on: its output pipe
    // is full and nobody reads it. False when that did not happen.
    bool WaitUntilBlockedInWrite();
    // Resizes the program's terminal (with StderrOnTerminal).
    void SetTerminalColumns(int Columns);
    ProcessResult Wait();

  private:
    void Pump(bool block);
    pid_t pid_ = -1;
    int outFd_ = -1;
    int errFd_ = -1;
    bool errIsTerminal_ = false;
    ProcessResult result_;
};

}  // namespace tavrix::test
