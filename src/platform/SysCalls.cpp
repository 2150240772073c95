// The kernel's side of SysCalls: each call as the kernel answers it, errno turned into the
// negative answer.
#include "SysCalls.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sched.h>
#include <stdio.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <thread>

namespace tavrix {

namespace {

// Takes the raw answer as its argument, so errno is read before another call can change it: -1
// with ENOENT becomes -2, while a descriptor such as 5 passes through unchanged.
int Result(int Answer) {
    return Answer < 0 ? -errno : Answer;
}

// For calls that answer a length; the casts at its callers choose this overload whatever the width
// of ssize_t.
long Result(long Answer) {
    return Answer < 0 ? -errno : Answer;
}

}  // namespace

int SysCalls::RenameAt2(int FromDir, const char* From, int ToDir, const char* To, unsigned Flags) {
#ifdef SYS_renameat2
    return Result(static_cast<int>(syscall(SYS_renameat2, FromDir, From, ToDir, To, Flags)));
#else
    (void)FromDir, (void)From, (void)ToDir, (void)To, (void)Flags;
    // The same answer as from a kernel that lacks the call, so callers need only one fallback.
    return -ENOSYS;
#endif
}
int SysCalls::LinkAt(int FromDir, const char* From, int ToDir, const char* To, int Flags) {
    return Result(linkat(FromDir, From, ToDir, To, Flags));
}
int SysCalls::UnlinkAt(int Dir, const char* Name, int Flags) {
    return Result(unlinkat(Dir, Name, Flags));
}
int SysCalls::OpenAt(int Dir, const char* Name, int Flags, mode_t Mode) {
    return Result(openat(Dir, Name, Flags, Mode));
}
int SysCalls::MkdirAt(int Dir, const char* Name, mode_t Mode) {
    return Result(mkdirat(Dir, Name, Mode));
}
int SysCalls::StatAt(int Dir, const char* Name, struct stat* St, int Flags) {
    return Result(fstatat(Dir, Name, St, Flags));
}
int SysCalls::StatxAt(int Dir, const char* Name, int Flags, unsigned Mask, struct statx* St) {
    return Result(statx(Dir, Name, Flags, Mask, St));
}
int SysCalls::AccessAt(int Dir, const char* Name, int Mode) {
    // With flags 0 the check uses the real user and group IDs, not the effective ones, and follows
    // a link at Name.
    return Result(faccessat(Dir, Name, Mode, 0));
}
int SysCalls::Close(int Fd) {
    // Not to be repeated on -EINTR: Linux has already released the descriptor, and its number may
    // be in use again.
    return Result(close(Fd));
}
long SysCalls::ReadEntries(int Fd, void* Buffer, size_t Size) {
    return Result(static_cast<long>(getdents64(Fd, Buffer, Size)));
}
unsigned char SysCalls::EntryType(const struct dirent& Entry) {
    return Entry.d_type;
}
int SysCalls::FileSystemType(int Dir, long* Type) {
    struct statfs fs;
    if (fstatfs(Dir, &fs) != 0) return -errno;
    *Type = static_cast<long>(fs.f_type);
    return 0;
}
int SysCalls::FolderFlags(int Dir, unsigned* Flags) {
    int flags = 0;  // the kernel reads and writes an int, whatever the request's type says
    // Fails with -EBADF on a descriptor opened with O_PATH; Flags is written only on success.
    if (ioctl(Dir, FS_IOC_GETFLAGS, &flags) != 0) return -errno;
    *Flags = static_cast<unsigned>(flags);
    return 0;
}
long SysCalls::ReadLink(const char* Path, char* Buffer, size_t Size) {
    // An answer equal to Size may mean that the text was cut short.
    return Result(static_cast<long>(readlink(Path, Buffer, Size)));
}
int SysCalls::MountTable(std::string& Table) {
    std::ifstream file("/proc/self/mountinfo");
    // The stream does not tell why opening failed, so every cause becomes -ENOENT.
    if (!file) return -ENOENT;
    std::ostringstream text;
    text << file.rdbuf();
    Table = std::move(text).str();
    return 0;
}

int SysCalls::Processors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    // Fails with EINVAL when the kernel's mask is larger than cpu_set_t; the machine's count then
    // serves.
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        if (const int count = CPU_COUNT(&set); count > 0) return count;
    }
    const unsigned machine = std::thread::hardware_concurrency();
    // hardware_concurrency may answer 0 when it cannot tell.
    return machine > 0 ? static_cast<int>(machine) : 1;
}

SysCalls& RealSysCalls() {
    static SysCalls calls;
    return calls;
}

}  // namespace tavrix
