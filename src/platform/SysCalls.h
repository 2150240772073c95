// The system calls through which the real file system reaches the disk. The real file system
// uses the kernel's; a test hands in a subclass that fails a chosen call, or acts as another
// process would between two calls, to reach every branch of the listing, the dry run's checks
// and the move on a real folder.
//
// Every kernel call that the real file system (LinuxFileSystem.cpp and the units it is made of:
// EntryStream, LinuxFolder, Mounts, MoveNoReplace) makes goes through here. Beside it, and not
// through here: the capture date's reading of a file's bytes (Metadata.cpp, given a descriptor
// opened here), and the platform's other parts (StateFiles, Console, Desktop), which are no part
// of a walk or a move.
//
// Each call answers 0 (or, for OpenAt, a descriptor; for ReadEntries and ReadLink, a length) on
// success and -errno on failure, so no caller depends on errno surviving between two calls.
#pragma once

#include <dirent.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <memory>
#include <string>

#include "FileSystem.h"

struct statx;

namespace tavrix {

class SysCalls {
  public:
    virtual ~SysCalls() = default;
    virtual int RenameAt2(int FromDir, const char* From, int ToDir, const char* To, unsigned Flags);
    virtual int LinkAt(int FromDir, const char* From, int ToDir, const char* To, int Flags);
    virtual int UnlinkAt(int Dir, const char* Name, int Flags);
    virtual int OpenAt(int Dir, const char* Name, int Flags, mode_t Mode);
    virtual int MkdirAt(int Dir, const char* Name, mode_t Mode);
    virtual int StatAt(int Dir, const char* Name, struct stat* St, int Flags);
    // statx: Mask the fields wanted (STATX_TYPE, ...).
    virtual int StatxAt(int Dir, const char* Name, int Flags, unsigned Mask, struct statx* St);
    // faccessat: whether the caller may Mode (W_OK, X_OK, ...) Name of Dir.
    virtual int AccessAt(int Dir, const char* Name, int Mode);
    virtual int Close(int Fd);
    // getdents64: the folder open as Fd's next records into Buffer; the bytes filled, 0 at the
    // end of the folder.
    virtual long ReadEntries(int Fd, void* Buffer, size_t Size);
    // The type a listing gives for an entry (DT_DIR, DT_REG, ...): DT_UNKNOWN where the file
    // system does not fill it in (some FUSE, NFS and older XFS mounts).
    virtual unsigned char EntryType(const struct dirent& Entry);
    // The file system's type (statfs's f_type) of the folder open as Dir.
    virtual int FileSystemType(int Dir, long* Type);
    // The folder's inode flags (FS_IOC_GETFLAGS: FS_CASEFOLD_FL for a folder that folds case).
    virtual int FolderFlags(int Dir, unsigned* Flags);
    // readlink: the link's text into Buffer (no NUL added); its length.
    virtual long ReadLink(const char* Path, char* Buffer, size_t Size);
    // The process's mount table (/proc/self/mountinfo), whole.
    virtual int MountTable(std::string& Table);
    // The processors this process may run on (sched_getaffinity's count, else the machine's),
    // at least one.
    virtual int Processors();
};

// The kernel's calls.
SysCalls& RealSysCalls();

// A file system on this machine's disks that makes its calls through Calls, which must outlive
// it. RealFileSystem() is one made with RealSysCalls().
std::unique_ptr<FileSystem> MakeLinuxFileSystem(SysCalls& Calls);

}  // namespace tavrix
