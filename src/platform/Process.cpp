#include "Process.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace tavrix {

namespace {

// The state letter and the start (field 22) of /proc/PID/stat; false when there is no such
// process. The second field, the command in parentheses, may hold spaces and parentheses: the
// fields after it are counted from its last ')'.
bool ReadStat(int64_t Pid, char& State, uint64_t& Start) {
    const std::string path = "/proc/" + std::to_string(Pid) + "/stat";
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char buffer[1024];
    const ssize_t n = read(fd, buffer, sizeof buffer - 1);
    close(fd);
    if (n <= 0) return false;
    buffer[n] = '\0';
    const char* at = std::strrchr(buffer, ')');
    if (at == nullptr || at[1] != ' ') return false;
    at += 2;
    State = *at;
    // After ')' come field 3 (the state) to field 22 (the start): 19 spaces to pass.
    for (int field = 3; field < 22; ++field) {
        at = std::strchr(at, ' ');
        if (at == nullptr) return false;
        ++at;
    }
    char* end = nullptr;
    Start = std::strtoull(at, &end, 10);
    return end != at;
}

}  // namespace

TProcessStamp ThisProcess() {
    TProcessStamp stamp;
    stamp.Pid = getpid();
    char state = 0;
    if (!ReadStat(stamp.Pid, state, stamp.Start)) stamp.Start = 0;
    return stamp;
}

bool ProcessAlive(const TProcessStamp& Stamp) {
    if (Stamp.Pid <= 0) return false;
    char state = 0;
    uint64_t start = 0;
    if (!ReadStat(Stamp.Pid, state, start)) return false;
    // Z: ended, waiting for its parent; X: being removed.
    return start == Stamp.Start && state != 'Z' && state != 'X';
}

}  // namespace tavrix
