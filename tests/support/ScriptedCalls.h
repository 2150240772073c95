// System calls for tests of the real file system: every call goes to the kernel unless the test
// planted a failure for it, and a hook can act as another process would just before any call.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/SysCalls.h"

namespace tavrix::test {

class ScriptedCalls : public SysCalls {
  public:
    // The kinds of call: "renameat2" (with RENAME_NOREPLACE), "rename" (renameat2 without
    // flags), "link", "unlink", "open", "mkdir", "stat", "statx", "access", "close", "getdents"
    // (a folder's next batch of entries), "statfs", "flags", "readlink", "mounts" (the mount
    // table).

    // The next calls of Kind fail with these errno values in turn; a 0 lets that call through.
    void Fail(const std::string& Kind, std::vector<int> Errors);
    // Every call of Kind fails with Error (after the planted ones above are used up).
    void FailAlways(const std::string& Kind, int Error);

    // Names that "stat" answers for with another name's entry, as a case-insensitive file system
    // finds "photo.JPEG" when "photo.jpeg" is there.
    std::map<std::string, std::string> StatAs;

    // True: listings give no entry types (DT_UNKNOWN), as some FUSE, NFS and older XFS mounts.
    bool HideEntryTypes = false;

    // When set, what "statfs" (the file system's type) and "flags" (a folder's inode flags)
    // answer instead of the kernel, as if the test's folder were on that file system. A folder
    // also folds case (FS_CASEFOLD_FL) whenever StatAs is not empty.
    std::optional<long> FileSystemTypeIs;
    std::optional<unsigned> FolderFlagsAre;
    // When set, the mount table that "mounts" answers (/proc/self/mountinfo's lines).
    std::optional<std::string> MountTableIs;
    // The processors the run sees: one, so that a walk whose calls a test counts in order keeps
    // to one folder at a time unless the test asks for more.
    int ProcessorsAre = 1;

    // Runs before every call with its kind and its (first) name, on the caller's thread (the
    // log and the planted failures are kept under a lock: workers of a run may call at once).
    std::function<void(const std::string& Kind, const std::string& Name)> Before;
    // "kind name" for every call, in order.
    std::vector<std::string> Log;

    int RenameAt2(int FromDir, const char* From, int ToDir, const char* To,
                  unsigned Flags) override;
    int LinkAt(int FromDir, const char* From, int ToDir, const char* To, int Flags) override;
    int UnlinkAt(int Dir, const char* Name, int Flags) override;
    int OpenAt(int Dir, const char* Name, int Flags, mode_t Mode) override;
    int MkdirAt(int Dir, const char* Name, mode_t Mode) override;
    int StatAt(int Dir, const char* Name, struct stat* St, int Flags) override;
    int StatxAt(int Dir, const char* Name, int Flags, unsigned Mask, struct statx* St) override;
    int AccessAt(int Dir, const char* Name, int Mode) override;
    int Close(int Fd) override;
    long ReadEntries(int Fd, void* Buffer, size_t Size) override;
    unsigned char EntryType(const struct dirent& Entry) override;
    int FileSystemType(int Dir, long* Type) override;
    int FolderFlags(int Dir, unsigned* Flags) override;
    long ReadLink(const char* Path, char* Buffer, size_t Size) override;
    int MountTable(std::string& Table) override;
    int Processors() override { return ProcessorsAre; }

  private:
    // 0 to go on with the real call, or the -errno to answer instead.
    int Enter(const std::string& Kind, const char* Name);

    std::mutex lock_;
    std::map<std::string, std::deque<int>> planted_;
    std::map<std::string, int> always_;
};

}  // namespace tavrix::test
