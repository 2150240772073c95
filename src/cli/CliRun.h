// The command-line front end, callable in-process for tests.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace tavrix {

inline constexpr int kExitOk = 0;                // every matching entry went through
inline constexpr int kExitBadFolder = 1;         // the folder cannot be used
inline constexpr int kExitNothingToUndo = 1;     // --undo: no run to undo, or no such run
inline constexpr int kExitAnswerNotWritten = 1;  // --help or --version could not be written
inline constexpr int kExitUsage = 2;             // wrong arguments
inline constexpr int kExitIncomplete = 3;        // some entries were skipped or folders not read
inline constexpr int kExitOutputFailed = 4;      // the list could not be written
// Stopped by a signal: 128 + its number (130 Ctrl-C, 129 SIGHUP, 143 SIGTERM).
inline constexpr int kExitSignalBase = 128;

// Runs tavrix-cli with Args (without the program name); writes to Out and Err.
int RunCli(const std::vector<std::string>& Args, std::FILE* Out, std::FILE* Err);

}  // namespace tavrix
