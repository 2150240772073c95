// What the command line needs of the terminal and the process: Ctrl-C as a stop request, whether
// a stream is a terminal, and a clock for rate-limiting status output.
#pragma once

#include <cstdint>

namespace tavrix {

// From now on SIGINT (Ctrl-C), SIGTERM and SIGHUP only record that a stop was asked for; a
// second one ends the program as usual. System calls that a signal interrupts are restarted, so
// no output is lost. SIGPIPE is ignored: a write to a closed pipe fails with EPIPE, which the
// writer can report, instead of ending the program silently.
void InstallInterruptFlag();
bool InterruptRequested();
// The signal that asked for the stop (SIGINT, SIGTERM or SIGHUP), or 0.
int InterruptSignal();

bool IsTerminal(int Fd);
// Whether Fd is a terminal on which a line can be redrawn in place ("\r\033[K"): not when TERM
// says "dumb" (Emacs' shell, some editors' and CI's consoles), which shows the codes as they are.
bool RedrawsLines(int Fd);
// Columns of the terminal on Fd, or 80 when unknown (asked anew at every call: a terminal can be
// resized at any time).
int TerminalColumns(int Fd);

// Milliseconds from an arbitrary start, never going back.
int64_t MonotonicMs();

}  // namespace tavrix
