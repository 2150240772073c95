// The command line's arguments, read into a run's options.
#pragma once

#include <string>
#include <vector>

#include "rename/RunOptions.h"

namespace tavrix {

struct TCliOptions {
    bool Help = false;  // -h / --help: print the help and do nothing else
    TRunOptions Run;
};

// The usage line and the help text that follows it on --help.
extern const char* const kCliUsage;
extern const char* const kCliHelp;

// Reads Args (without the program name) into Options. Returns an empty text, or the message
// that says what is wrong with the arguments (the caller adds the usage line).
std::string ParseCliArgs(const std::vector<std::string>& Args, TCliOptions& Options);

}  // namespace tavrix
