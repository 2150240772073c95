// Starting the built tavrix-cli from a test, and reading what it printed.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "support/Subprocess.h"

namespace tavrix::test {

// Runs tavrix-cli with Args and waits for it.
inline ProcessResult Cli(std::vector<std::string> Args) {
    Args.insert(Args.begin(), TAVRIX_CLI);
    return RunProcess(Args);
}

// Text cut into its lines, without the newlines.
inline std::vector<std::string> Lines(const std::string& Text) {
    std::vector<std::string> out;
    std::istringstream in(Text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

}  // namespace tavrix::test
