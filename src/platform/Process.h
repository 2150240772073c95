// Which process is which: a process id with the process's start, so that a process that has
// ended is not taken for a later one that got the same id.
#pragma once

#include <cstdint>

namespace tavrix {

struct TProcessStamp {
    int64_t Pid = 0;
    uint64_t Start = 0;  // clock ticks from the machine's boot to the process's start
};

// This process.
TProcessStamp ThisProcess();

// Whether the process Stamp names is alive (a zombie is not): its id is taken, by a process that
// started at Stamp.Start.
bool ProcessAlive(const TProcessStamp& Stamp);

}  // namespace tavrix
