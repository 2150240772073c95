// The command-line front end, callable in-process for tests.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace tavrix {

inline constexpr int kExitOk = 0;
inline constexpr int kExitBadFolder = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitInterrupted = 130;

// Runs tavrix-cli with Args (without the program name); writes to Out and Err.
int RunCli(const std::vector<std::string>& Args, std::FILE* Out, std::FILE* Err);

}  // namespace tavrix
