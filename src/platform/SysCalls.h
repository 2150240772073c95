// The system calls through which the real file system reaches the disk. The real file system
// uses the kernel's; a test hands in a subclass that fails a chosen call, or acts as another
// process would between two calls, to reach every branch of the move on a real folder.
//
// Each call answers 0 (or, for OpenAt, a descriptor) on success and -errno on failure, so no
// caller depends on errno surviving between two calls.
#pragma once

#include <dirent.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <memory>

#include "FileSystem.h"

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
    virtual int Close(int Fd);
    // The type a listing gives for an entry (DT_DIR, DT_REG, ...): DT_UNKNOWN where the file
    // system does not fill it in (some FUSE, NFS and older XFS mounts).
    virtual unsigned char EntryType(const struct dirent& Entry);
    // The file system's type (statfs's f_type) of the folder open as Dir.
    virtual int FileSystemType(int Dir, long* Type);
    // The folder's inode flags (FS_IOC_GETFLAGS: FS_CASEFOLD_FL for a folder that folds case).
    virtual int FolderFlags(int Dir, unsigned* Flags);
};

// The kernel's calls.
SysCalls& RealSysCalls();

// A file system on this machine's disks that makes its calls through Calls, which must outlive
// it. RealFileSystem() is one made with RealSysCalls().
std::unique_ptr<FileSystem> MakeLinuxFileSystem(SysCalls& Calls);

}  // namespace tavrix
