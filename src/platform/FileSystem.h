// The file-system half of the platform layer: directory enumeration with the find first / find
// next / find close contract, and a move that never replaces an existing entry.
//
// Paths and names are bytes, exactly as the file system gives and takes them.
//
// Callers are handed the FileSystem to use (the real one talks to Linux; tests hand in the
// scripted double of platform/testing), so nothing here is process-wide state and a walk can run
// on any thread.
//
// Errors, here and in the whole program: a function that can fail says so with a
// std::error_code, returned, or through a std::error_code& Error argument when it returns what it
// made (a handle, a listing); no error is an empty code. The system's answers are errno values in
// std::generic_category(). What the program itself refuses or finds wrong has a category of its
// own, so that a refusal is never taken for a system error: TRefusal (a new name a run will not
// use, a move an undo leaves alone; rename/Outcome.h), TMoveFault (a move gone wrong halfway,
// below), TStateFault (a state folder that is not private; StateFiles.h) and TJournalFault (a
// journal refused, a run that cannot be undone now; rename/JournalFormat.h). Words for people are
// made from the code where it is shown (its message(), RefusalReason), with the facts a code
// cannot hold (a path, a line number) passed beside it. Only SysCalls, the platform's thin layer
// over the kernel, keeps the kernel's own convention (a negative errno).
#pragma once

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <memory>
#include <stop_token>
#include <string>
#include <system_error>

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

// The names a file system can hold: any bytes but "/" and NUL, or also none of < > : " \ | ? *
// and control characters, no trailing dot or space, and no device name (CON, NUL.txt, ...).
enum class TNameRules { Posix, Windows };

// The code of a system error: Error in std::generic_category(); no error for 0.
inline std::error_code ErrnoCode(int Error) {
    return Error == 0 ? std::error_code() : std::error_code(Error, std::generic_category());
}

// The end of a listing: no more entries, which is no failure.
inline constexpr int kNoMoreFiles = ENODATA;
inline std::error_code NoMoreFiles() {
    return ErrnoCode(kNoMoreFiles);
}
inline bool AtEnd(const std::error_code& Result) {
    return Result == NoMoreFiles();
}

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
    // Fills F with the next entry that passes the mask. Returns no error, NoMoreFiles() at the
    // end, or the errno of a failed read.
    virtual std::error_code FindNext(TSearchRec& F) = 0;
};

// An open folder. A walk lists a folder, opens its subfolders and moves its entries through its
// handle, so no path is looked up again from the root while the walk goes on: a folder swapped
// for a link behind the walk's back cannot lead it elsewhere, and paths longer than PATH_MAX are
// no obstacle. Destroying it closes the folder.
class FolderHandle {
  public:
    virtual ~FolderHandle() = default;
};

// Moves that went wrong halfway, beyond what an errno can say.
enum class TMoveFault {
    BothNames = 1,  // a hard link was made and neither name could be removed again
    TemporaryName,  // a two-step rename could not finish nor go back
    NoSafeRename,   // the file system can rename only by replacing: refused
};
const std::error_category& MoveFaultCategory();
std::error_code make_error_code(TMoveFault Fault);

// The name prefix of the temporary names that a two-step rename uses.
inline constexpr const char* kTemporaryPrefix = ".tavrix-move-";

// What identifies a folder while it exists: its device and inode numbers.
struct TFolderId {
    uint64_t Device = 0;
    uint64_t Inode = 0;
    bool operator==(const TFolderId&) const = default;
};

// What a move tells before it makes a name of its own in the folder, so that a journal can
// record the name first and an undo after a kill knows where to look: a temporary name (the
// first step of a two-step rename) and a reservation (an empty entry made under the target name
// to rename onto, where the file system cannot rename without replacing).
class TMoveNotes {
  public:
    virtual ~TMoveNotes() = default;
    virtual void Temporary(const std::string& Name) = 0;
    virtual void Reservation(const std::string& Name) = 0;
};

// An entry as a look-up finds it.
struct TEntryInfo {
    bool Folder = false;
    bool Placeholder = false;  // an empty regular file or an empty folder
    bool Exact = false;        // listed under exactly the name looked up (only when asked)
    bool Link = false;         // a symbolic link (never followed)
    // What the entry is, to tell two names of one file (a hard link) from two files.
    uint64_t Device = 0;
    uint64_t Inode = 0;
    uint64_t Links = 0;  // its number of names (hard links)
};

class FileSystem {
  public:
    virtual ~FileSystem() = default;

    // Opens the folder at Path, following links (it is the folder a user named). Error receives
    // the failure; the handle is null then.
    virtual std::unique_ptr<FolderHandle> OpenFolder(const std::string& Path,
                                                     std::error_code& Error) = 0;
    // Opens the subfolder Name of Parent, never through a link: a link, or anything that is not
    // a folder, fails with ELOOP or ENOTDIR.
    virtual std::unique_ptr<FolderHandle> OpenSubFolder(FolderHandle& Parent,
                                                        const std::string& Name,
                                                        std::error_code& Error) = 0;

    // Lists Folder from its first entry: every entry whose name begins with Prefix and that
    // passes Attr (the mask). Fills F with the first one. Details: also fill Size, Time and the
    // faReadOnly bit, which cost one lstat an entry; without them, the folder and hidden bits
    // come from the listing alone. Error receives no error, NoMoreFiles() or the failure.
    // A listing object comes back in every case and does not need Folder to stay open;
    // destroying it is find close.
    virtual std::unique_ptr<DirectoryListing> List(FolderHandle& Folder, const std::string& Prefix,
                                                   int32_t Attr, bool Details, TSearchRec& F,
                                                   std::error_code& Error) = 0;

    // Renames the entry From of Folder to To in the same folder, never replacing an existing
    // entry: an error (EEXIST when To is taken) leaves every entry as it was, or is a TMoveFault
    // that says what is left. From equal to To succeeds without a change when From exists. A
    // target that is From itself under another spelling (a case-only rename on a
    // case-insensitive file system) is renamed for real.
    // Notes, when given, hears of every name the move makes of its own before it is made.
    // A two-step rename is used only when To is From itself (the same device and inode, or on
    // a case-insensitive file system a spelling of From that no entry is listed under); any
    // other entry under To makes the move fail with EEXIST.
    virtual std::error_code MoveEntry(FolderHandle& Folder, const std::string& From,
                                      const std::string& To, TMoveNotes* Notes) = 0;
    std::error_code MoveEntry(FolderHandle& Folder, const std::string& From,
                              const std::string& To) {
        return MoveEntry(Folder, From, To, nullptr);
    }

    // MoveEntry from one folder into another of the same mount: the entry From of Folder
    // becomes To of Into, never replacing an existing entry, by the same tiers (a reservation
    // is made in Into). Notes hear the names made in Into. EXDEV for another mount.
    virtual std::error_code MoveEntryInto(FolderHandle& Folder, const std::string& From,
                                          FolderHandle& Into, const std::string& To,
                                          TMoveNotes* Notes) {
        (void)Folder, (void)From, (void)Into, (void)To, (void)Notes;
        return std::make_error_code(std::errc::not_supported);
    }
    // Makes the folder Name in Parent (mode 0777 less the umask): EEXIST when anything is
    // there, a link included, which is never followed.
    virtual std::error_code MakeFolder(FolderHandle& Parent, const std::string& Name) {
        (void)Parent, (void)Name;
        return std::make_error_code(std::errc::not_supported);
    }
    // Removes Name from Parent when it is an empty folder (never a link): ENOTEMPTY when it
    // holds anything, ENOTDIR when it is no folder, ENOENT when nothing is there.
    virtual std::error_code RemoveEmptyFolder(FolderHandle& Parent, const std::string& Name) {
        (void)Parent, (void)Name;
        return std::make_error_code(std::errc::not_supported);
    }

    // What MoveEntry(Folder, From, To) would answer now, without changing anything: no error,
    // or the errno it would most likely fail with (EEXIST, ENAMETOOLONG, ENOENT, EACCES, ...).
    virtual std::error_code CheckMoveEntry(FolderHandle& Folder, const std::string& From,
                                           const std::string& To) = 0;

    // CheckMoveEntry for an entry just listed, as the listing gave it (Entry), by a walk that
    // moves nothing (a dry run): where asking about the entry again costs a round trip and can
    // tell no more than its type, which the listing told, it is not asked about again; where a
    // name that the folder's listing does not show is surely free, the listing may answer for
    // To. The answer is CheckMoveEntry's otherwise.
    virtual std::error_code CheckListedMove(FolderHandle& Folder, const TSearchRec& Entry,
                                            const std::string& To) {
        return CheckMoveEntry(Folder, Entry.Name, To);
    }

    // Opens the folder at the absolute Path without following a link in any of its components:
    // a component that is a link fails with ELOOP, one that is not a folder with ENOTDIR.
    virtual std::unique_ptr<FolderHandle> OpenFolderExactly(const std::string& Path,
                                                            std::error_code& Error) = 0;
    // The identity of an open folder and, when Path is given, the absolute path (without links)
    // that reaches it now.
    virtual std::error_code Identify(FolderHandle& Folder, TFolderId& Id, std::string* Path) = 0;
    // What is at Name in Folder, not following a link. Exact: also tell whether Name is listed
    // under exactly that spelling (a listing of the folder). ENOENT when there is nothing.
    virtual std::error_code LookUp(FolderHandle& Folder, const std::string& Name, bool Exact,
                                   TEntryInfo& Info) = 0;
    // Removes Name from Folder when it is a placeholder (an empty regular file or an empty
    // folder); ENOTEMPTY when it is something else.
    virtual std::error_code RemovePlaceholder(FolderHandle& Folder, const std::string& Name) = 0;
    // Removes the name Name from Folder when it is a second name of the file Other of Folder
    // (a move by link and unlink cut short between the two): both a regular file with the same
    // device and inode. EINVAL when they are not one file (nothing is removed), ENOENT when
    // either is missing.
    virtual std::error_code RemoveSecondName(FolderHandle& Folder, const std::string& Name,
                                             const std::string& Other) = 0;

    // RemoveSecondName where the two names are in two folders: Name of Folder goes when it is
    // a second name of the file Other of OtherFolder (a move between folders by link and
    // unlink cut short between the two).
    virtual std::error_code RemoveSecondNameIn(FolderHandle& Folder, const std::string& Name,
                                               FolderHandle& OtherFolder,
                                               const std::string& Other) {
        (void)Folder, (void)Name, (void)OtherFolder, (void)Other;
        return std::make_error_code(std::errc::not_supported);
    }
    // Fills F (Name = the last component, Attr, Size, Time) for the entry at Path, without
    // following a final symbolic link.
    virtual std::error_code StatEntry(const std::string& Path, TSearchRec& F) = 0;

    // Which names the file system that holds Folder can store: Windows's rules on vfat, exFAT,
    // NTFS and SMB/CIFS mounts (kernel or FUSE), found from the mount's type.
    virtual TNameRules NameRules(FolderHandle& Folder) = 0;

    // Whether every look-up and move in Folder is a round trip to somewhere else (a FUSE mount,
    // a network share), found from the mount's type: there, moves in different folders are
    // worth keeping in flight together. False for the local file systems.
    virtual bool RoundTrips(FolderHandle& Folder) {
        (void)Folder;
        return false;
    }

    // How many folders a run may work on at once on a local file system, where the kernel moves
    // entries of different folders in parallel: LocalInFlightFor this machine's processors. One
    // here: a file system that does not say works one folder at a time.
    virtual int LocalInFlight() { return 1; }

    // The capture date that the file Name in Folder (a photo, a video) holds in its metadata,
    // not following a link (platform/Metadata.h). ENODATA when it has none or is no file.
    virtual std::error_code CaptureTime(FolderHandle& Folder, const std::string& Name,
                                        std::tm& Out) = 0;
    // A value that the file Name in Folder holds inside ("exif:KEY", "tag:FIELD", "pdf:FIELD"),
    // its content's hash ("hash:ALGO"), or a random id made for it ("uuid"), not following a
    // link (platform/Metadata.h); a long read gives up with ECANCELED once Stop is asked for.
    // ENODATA when it has none or is no file.
    virtual std::error_code ContentValue(FolderHandle& Folder, const std::string& Name,
                                         const std::string& Key, std::string& Out,
                                         std::stop_token Stop) = 0;

    // By path, for callers that hold no handle. FindFirst opens the listing selected by
    // PathPattern: a folder path ending in "/" followed by "*.*" or "*" lists every entry of that
    // folder; "<folder>/<prefix>*.*" (or "<prefix>*") the entries whose names begin with prefix.
    std::unique_ptr<DirectoryListing> FindFirst(const std::string& PathPattern, int32_t Attr,
                                                bool Details, TSearchRec& F,
                                                std::error_code& Error);
    // MoveEntry and CheckMoveEntry for two paths in one folder (EXDEV for two folders).
    std::error_code MoveFile(const std::string& From, const std::string& To);
    std::error_code CheckMove(const std::string& From, const std::string& To);
};

// How many moves a run may keep in flight, in different folders, where moves are round trips.
inline constexpr int kMaxInFlight = 16;
// The setting $TAVRIX_IN_FLIGHT: moves in flight whatever the file system (1: one at a time; at
// most kMaxInFlight), or 0 when it is not set (or not a number): the run decides.
int MovesInFlightSetting();
// Folders in flight together on a local file system with Processors processors: one on one or
// two (a second thread only takes the first one's time), else one a processor, at most
// kMaxLocalInFlight. Past four the time gained is small and the processor time is not: the
// kernel's own locks make even a bare loop of eight threads cost some 1.3 times the processor
// time of one on an idle machine (bench/RESULTS.md), where four take a third of the time.
inline constexpr int kMaxLocalInFlight = 4;
int LocalInFlightFor(int Processors);

// The real file system of this machine. It keeps no state: any thread may use it.
FileSystem& RealFileSystem();

}  // namespace tavrix

template <>
struct std::is_error_code_enum<tavrix::TMoveFault> : std::true_type {};
