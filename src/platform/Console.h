// What the command line needs of the terminal and the process: Ctrl-C as a stop request, whether
// a stream is a terminal, and a clock for rate-limiting status output.
#pragma once

#include <cstdint>

namespace tavrix {

// From now on SIGINT (Ctrl-C) only sets a flag; a second SIGINT ends the program as usual.
void InstallInterruptFlag();
bool InterruptRequested();

bool IsTerminal(int Fd);
// Columns of the terminal on Fd, or 80 when unknown.
int TerminalColumns(int Fd);

// Milliseconds from an arbitrary start, never going back.
int64_t MonotonicMs();

}  // namespace tavrix
