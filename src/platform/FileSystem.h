// The file-system half of the platform layer: directory enumeration with the find first / find
// next / find close contract, and a move that never replaces an existing entry.
//
// Paths and names are bytes, exactly as the file system gives and takes them.
//
// Callers are handed the FileSystem to use (the real one talks to Linux; tests hand in the
// scripted double of platform/testing), so nothing here is process-wide state and a walk can run
// on any thread.
#pragma once

#include <cerrno>
#include <cstdint>
#include <memory>
#include <string>

namespace tavrix {

// Attribute bits of a directory entry.
inline constexpr int32_t faReadOnly = 0x01;   // the owner may not write the entry
inline constexpr int32_t faHidden = 0x02;     // the name begins with "." (but is not "." or "..")
inline constexpr int32_t faSysFile = 0x04;    // never set on Linux
inline constexpr int32_t faVolumeID = 0x08;   // never set on Linux
inline constexpr int32_t faDirectory = 0x10;  // a folder; never set for a symbolic link
inline constexpr int32_t faArchive = 0x20;    // never set on Linux
inline constexpr int32_t faAnyFile = 0x3F;

// One directory entry.
struct TSearchRec {
    std::string Name;  // the entry's name, bytes as stored
    int32_t Attr = 0;  // the bits above
    int64_t Size = 0;  // bytes; filled only when details were asked for
    int64_t Time = 0;  // last write, seconds since 1970 UTC; filled only with details
};

// Result codes of the enumeration and the move: 0 is success, anything else an errno value.
inline constexpr int kNoMoreFiles = ENODATA;  // the listing is complete

// The mask rule: an entry that is hidden, a system entry or a folder is left out when the mask
// lacks that bit; the other bits of the mask change nothing.
inline bool PassesAttrMask(int32_t attr, int32_t mask) {
    constexpr int32_t kFiltered = faHidden | faSysFile | faDirectory;
    return (attr & kFiltered & ~mask) == 0;
}

// An open listing of one folder. Destroying it is find close.
class DirectoryListing {
  public:
    virtual ~DirectoryListing() = default;
    // Fills F with the next entry that passes the mask. Returns 0, kNoMoreFiles at the end, or
    // the errno of a failed read.
    virtual int FindNext(TSearchRec& F) = 0;
};

class FileSystem {
  public:
    virtual ~FileSystem() = default;

    // Opens the listing selected by PathPattern: a folder path ending in "/" followed by "*.*" or
    // "*" lists every entry of that folder; "<folder>/<prefix>*.*" (or "<prefix>*") lists the
    // entries whose names begin with prefix. Fills F with the first entry that passes Attr (the
    // mask). Details: also fill Size, Time and the faReadOnly bit, which cost one lstat an entry;
    // without them, the folder and hidden bits come from the listing alone.
    // Error receives 0, kNoMoreFiles or the errno of the failure (ENOENT, EACCES, ...). A
    // listing object comes back in every case; destroying it is find close.
    virtual std::unique_ptr<DirectoryListing> FindFirst(const std::string& PathPattern,
                                                        int32_t Attr, bool Details, TSearchRec& F,
                                                        int& Error) = 0;

    // Renames From to To, never replacing an existing entry at To. Returns 0 or an errno value
    // (EEXIST when To exists). From equal to To succeeds without a change when From exists.
    virtual int MoveFile(const std::string& From, const std::string& To) = 0;

    // What MoveFile(From, To) would answer now, without changing anything: 0, or the errno it
    // would most likely fail with (EEXIST, ENAMETOOLONG, ENOENT, EACCES, ...).
    virtual int CheckMove(const std::string& From, const std::string& To) = 0;

    // Fills F (Name = the last component, Attr, Size, Time) for the entry at Path, without
    // following a final symbolic link. Returns 0 or an errno value.
    virtual int StatEntry(const std::string& Path, TSearchRec& F) = 0;
};

// The real file system of this machine. It keeps no state: any thread may use it.
FileSystem& RealFileSystem();

}  // namespace tavrix
