// Starting a program of ours from a test and collecting what it prints.
#pragma once

#include <sys/types.h>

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

// A started program whose stdout and stderr are read while it runs.
class RunningProcess {
  public:
    explicit RunningProcess(const std::vector<std::string>& Argv);
    ~RunningProcess();
    // Reads until stdout holds at least Lines lines (or the program ends).
    void WaitForLines(size_t Lines);
    void Signal(int Sig);
    ProcessResult Wait();

  private:
    void Pump(bool block);
    pid_t pid_ = -1;
    int outFd_ = -1;
    int errFd_ = -1;
    ProcessResult result_;
};

}  // namespace tavrix::test
