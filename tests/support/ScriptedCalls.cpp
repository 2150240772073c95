/*
 * Stands between the code under test and the real system calls, so that a test can log calls, run
 * a hook before them, make them fail or change their answers. Nearly every override first passes
 * its kind and name to Enter; a nonzero result goes straight back as the call's own and the disk
 * is left untouched, while zero lets the call go on to SysCalls or to an answer the test has set.
 * The lock covers the log and the planted errors, so calls may come from several threads.
 */
#include "ScriptedCalls.h"

#include <linux/fs.h>

namespace tavrix::test {

// Each call of Kind uses up one entry from the front, and a 0 lets that call through: {0, 0, EIO}
// fails only the third. Repeated calls append to what is still queued.
void ScriptedCalls::Fail(const std::string& Kind, std::vector<int> Errors) {
    const std::lock_guard<std::mutex> held(lock_);
    auto& queue = planted_[Kind];
    queue.insert(queue.end(), Errors.begin(), Errors.end());
}

// Applies only once the queue from Fail is empty; a queued 0 still lets its call through.
void ScriptedCalls::FailAlways(const std::string& Kind, int Error) {
    const std::lock_guard<std::mutex> held(lock_);
    always_[Kind] = Error;
}

// Returns 0 to go on, or the error negated, as in -EIO. A null Name is logged as empty.
int ScriptedCalls::Enter(const std::string& Kind, const char* Name) {
    const std::string name = Name != nullptr ? Name : "";
    {
        const std::lock_guard<std::mutex> held(lock_);
        Log.push_back(Kind + " " + name);
    }
    // Runs with the lock released, so the hook may itself call Fail or make scripted calls without
    // deadlock.
    if (Before) Before(Kind, name);
    const std::lock_guard<std::mutex> held(lock_);
    if (auto& queue = planted_[Kind]; !queue.empty()) {
        const int error = queue.front();
        queue.pop_front();
        return -error;
    }
    const auto it = always_.find(Kind);
    return it != always_.end() ? -it->second : 0;
}

int ScriptedCalls::RenameAt2(int FromDir, const char* From, int ToDir, const char* To,
                             unsigned Flags) {
    // Two kinds, so a test can refuse renames with flags while plain ones still work.
    if (const int r = Enter(Flags != 0 ? "renameat2" : "rename", From)) return r;
    return SysCalls::RenameAt2(FromDir, From, ToDir, To, Flags);
}

int ScriptedCalls::LinkAt(int FromDir, const char* From, int ToDir, const char* To, int Flags) {
    if (const int r = Enter("link", From)) return r;
    return SysCalls::LinkAt(FromDir, From, ToDir, To, Flags);
}

int ScriptedCalls::UnlinkAt(int Dir, const char* Name, int Flags) {
    if (const int r = Enter("unlink", Name)) return r;
    return SysCalls::UnlinkAt(Dir, Name, Flags);
}

int ScriptedCalls::OpenAt(int Dir, const char* Name, int Flags, mode_t Mode) {
    if (const int r = Enter("open", Name)) return r;
    return SysCalls::OpenAt(Dir, Name, Flags, Mode);
}

int ScriptedCalls::MkdirAt(int Dir, const char* Name, mode_t Mode) {
    if (const int r = Enter("mkdir", Name)) return r;
    return SysCalls::MkdirAt(Dir, Name, Mode);
}

int ScriptedCalls::StatAt(int Dir, const char* Name, struct stat* St, int Flags) {
    if (const int r = Enter("stat", Name)) return r;
    // The log and the hook have already seen the name asked for; only the lookup on disk uses the
    // substitute.
    if (const auto as = StatAs.find(Name != nullptr ? Name : ""); as != StatAs.end())
        return SysCalls::StatAt(Dir, as->second.c_str(), St, Flags);
    return SysCalls::StatAt(Dir, Name, St, Flags);
}

int ScriptedCalls::StatxAt(int Dir, const char* Name, int Flags, unsigned Mask, struct statx* St) {
    if (const int r = Enter("statx", Name)) return r;
    return SysCalls::StatxAt(Dir, Name, Flags, Mask, St);
}

int ScriptedCalls::AccessAt(int Dir, const char* Name, int Mode) {
    if (const int r = Enter("access", Name)) return r;
    return SysCalls::AccessAt(Dir, Name, Mode);
}

long ScriptedCalls::ReadEntries(int Fd, void* Buffer, size_t Size) {
    if (const int r = Enter("getdents", nullptr)) return r;
    return SysCalls::ReadEntries(Fd, Buffer, Size);
}

long ScriptedCalls::ReadLink(const char* Path, char* Buffer, size_t Size) {
    if (const int r = Enter("readlink", Path)) return r;
    return SysCalls::ReadLink(Path, Buffer, Size);
}

int ScriptedCalls::MountTable(std::string& Table) {
    if (const int r = Enter("mounts", nullptr)) return r;
    if (!MountTableIs) return SysCalls::MountTable(Table);
    Table = *MountTableIs;
    return 0;
}

int ScriptedCalls::Close(int Fd) {
    if (const int r = Enter("close", nullptr)) return r;
    return SysCalls::Close(Fd);
}

// Bypasses Enter, so it is neither logged nor able to fail.
unsigned char ScriptedCalls::EntryType(const struct dirent& Entry) {
    return HideEntryTypes ? static_cast<unsigned char>(DT_UNKNOWN) : SysCalls::EntryType(Entry);
}

int ScriptedCalls::FileSystemType(int Dir, long* Type) {
    if (const int r = Enter("statfs", nullptr)) return r;
    if (!FileSystemTypeIs) return SysCalls::FileSystemType(Dir, Type);
    *Type = *FileSystemTypeIs;
    return 0;
}

int ScriptedCalls::FolderFlags(int Dir, unsigned* Flags) {
    if (const int r = Enter("flags", nullptr)) return r;
    if (!FolderFlagsAre) {
        if (const int r = SysCalls::FolderFlags(Dir, Flags)) return r;
    } else {
        *Flags = *FolderFlagsAre;
    }
    // Added to real and preset flags alike: with StatAs one file answers to two names, as in a
    // folder that folds case.
    if (!StatAs.empty()) *Flags |= FS_CASEFOLD_FL;
    return 0;
}

}  // namespace tavrix::test
