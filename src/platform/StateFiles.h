// The program's own files under the user's state folder: the journals of its runs.
//
// The folders that hold them are trusted only as ssh and gpg trust theirs: each must be a real
// folder (not a link), owned by the user, and not writable by the group or others. Files in
// them are reached through the opened folder, never through a link, and opened without
// blocking: a planted link, FIFO or device is refused, never read.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "Problem.h"

namespace tavrix {

// Why a state folder is not used: it cannot be trusted to be the user's alone.
enum class TStateFault {
    NoHome = 1,    // no state folder can be told ($HOME is not set)
    NotAbsolute,   // a path that is not absolute
    Link,          // a symbolic link where a folder of its own belongs
    NotFolder,     // something else than a folder
    OtherOwner,    // a folder that belongs to another user
    OpenToOthers,  // a folder that others than its owner may write to
};
const std::error_category& StateFaultCategory();
std::error_code make_error_code(TStateFault Fault);

// The user's state folder: $XDG_STATE_HOME when that is set to an absolute path, else
// $HOME/.local/state; empty when neither can be told.
std::string StateBase();
// The user's settings folder: $XDG_CONFIG_HOME when that is set to an absolute path, else
// $HOME/.config; empty when neither can be told.
std::string ConfigBase();

// The program's own folder in it: StateBase() + "/tavrix".
std::string StateFolder();

// Creates Path and every missing folder above it with Mode (0700: private).
std::error_code MakeFolders(const std::string& Path, mode_t Mode);

// What tells one state of a file from another: a file written, cut or replaced since has
// another stamp (with the kernel's fine-grained timestamps, also one rewritten in place at once).
struct TFileStamp {
    uint64_t Inode = 0;
    uint64_t Size = 0;
    int64_t Modified = 0;  // nanoseconds since the epoch
    int64_t Changed = 0;
    bool operator==(const TFileStamp&) const = default;
};

// A file that only grows at its end. Appended bytes go straight into a shared memory map of the
// file, so they are in the kernel's hands the moment Append returns: a process killed at any
// point leaves every byte it appended in the file (the rest of the last block is zero bytes),
// and appending costs no system call. Space is claimed ahead in blocks, so a full disk is an
// error from Append, never a fault on a later write. While it is open, the file is locked as
// being written (IsBeingWritten); the lock goes with the process.
class AppendFile {
  public:
    virtual ~AppendFile() = default;
    // Adds Bytes at the end. The failure that made the file stop growing, when it did (nothing
    // more is appended after a failure).
    std::error_code Append(std::string_view Bytes) {
        char* const room = AppendRoom(Bytes.size());
        if (room == nullptr) return Failure();
        std::memcpy(room, Bytes.data(), Bytes.size());
        return {};
    }
    // Room for Size more bytes at the end, appended as the caller writes them there, at once and
    // in order (as Append copies them), before anything else is appended (the room may move
    // then). Null when the file cannot grow (Failure tells why). Room already claimed is handed
    // out here; MoreRoom claims more.
    char* AppendRoom(size_t Size) {
        if (Size > capacity_ - size_) return MoreRoom(Size);
        char* const room = bytes_ + size_;
        size_ += Size;
        return room;
    }
    // The failure that made the file stop growing, or none.
    virtual std::error_code Failure() const = 0;
    // Overwrites one byte already appended, at Offset.
    void Overwrite(size_t Offset, char Byte) {
        if (Offset < size_ && bytes_ != nullptr) bytes_[Offset] = Byte;
    }
    // Bytes appended so far.
    size_t Size() const { return size_; }
    // Keeps the last Size bytes of every claim back from AppendRoom (set before the first
    // append): they stay for KeptRoom, also once the file cannot grow.
    void KeepBack(size_t Size) { kept_ = Size; }
    // Room for Size bytes out of those kept back, even after a failure; null when fewer are left
    // or nothing was ever claimed. Nothing is appended with AppendRoom afterwards.
    char* KeptRoom(size_t Size) {
        if (bytes_ == nullptr || Size > kept_) return nullptr;
        char* const room = bytes_ + size_;
        size_ += Size;
        kept_ -= Size;
        capacity_ = size_;
        return room;
    }
    // Cuts the file to Size and closes it. Destroying an open file does it.
    virtual std::error_code Close() = 0;
    // The file's stamp as Close left it (all zero before Close, or when it could not be told).
    virtual TFileStamp Stamp() const = 0;

  protected:
    // AppendRoom when the room claimed is too small: claims more (Claimed), then appends, or
    // answers null, once the file cannot grow (Refuse), for this and every later append.
    virtual char* MoreRoom(size_t Size) = 0;
    // The file's bytes now lie at Bytes, Capacity of them claimed.
    void Claimed(char* Bytes, size_t Capacity) {
        bytes_ = Bytes;
        capacity_ = Capacity >= kept_ ? Capacity - kept_ : 0;
    }
    // No more room: every later AppendRoom goes to MoreRoom.
    void Refuse() { capacity_ = size_; }
    char* Bytes() const { return bytes_; }
    size_t Kept() const { return kept_; }

  private:
    char* bytes_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;  // claimed, less what is kept back
    size_t kept_ = 0;      // bytes beyond capacity_ kept back for KeptRoom
};

// A file of a private folder opened for reading, read a line at a time.
class LineFile {
  public:
    explicit LineFile(int Fd) : fd_(Fd) {}
    ~LineFile();
    LineFile(const LineFile&) = delete;
    LineFile& operator=(const LineFile&) = delete;

    // The next line without its "\n" into Line: true. False at the end of the file or at a zero
    // byte (what follows the last "\n" there, a line cut short, is not a line; Rest holds it),
    // and when the file cannot be read, with Error set (E2BIG: a line longer than MaxLine).
    bool NextLine(std::string& Line, size_t MaxLine, std::error_code& Error);
    // Bytes after the last whole line, when NextLine answered 0.
    const std::string& Rest() const { return rest_; }
    // The file's stamp now (all zero when it cannot be told).
    TFileStamp Stamp() const;

    // Whether another process holds this file as being written (an AppendFile is open on it).
    bool IsBeingWritten() const;
    // Holds the file as being read until it is closed: false when it is being written.
    bool HoldAgainstWriting();
    // Holds the file for this process alone among those that ask the same: false when another
    // one holds it.
    bool HoldAlone();

  private:
    int fd_;
    std::string buffer_;
    size_t at_ = 0;
    bool end_ = false;
    bool stopped_ = false;  // at a zero byte
    bool read_ = false;     // read from before
    std::string rest_;
};

// An opened private folder (see the top of this file).
class PrivateFolder {
  public:
    // Opens the folder Path: the folders Path names below Base (an absolute folder that the
    // user chose, made when missing with Create), each checked. Create: make each missing one
    // with mode 0700. Null, with Problem set, when one is missing (ENOENT) or cannot be trusted
    // (TStateFault).
    static std::unique_ptr<PrivateFolder> Open(const std::string& Base,
                                               const std::vector<std::string>& Below, bool Create,
                                               TProblem& Problem);
    // Opens Path (absolute) as a private folder whose last component alone is checked.
    static std::unique_ptr<PrivateFolder> OpenLast(const std::string& Path, bool Create,
                                                   TProblem& Problem);
    ~PrivateFolder();
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;

    const std::string& Path() const { return path_; }
    // The names of the entries in it but folders (as listed, unsorted): links and other
    // special files too, which OpenFile refuses.
    std::vector<std::string> FileNames() const;
    // Creates the file Name (it must not exist) with Mode. Null with Error set on failure.
    std::unique_ptr<AppendFile> Create(const std::string& Name, mode_t Mode,
                                       std::error_code& Error);
    // Opens the file Name for reading: never through a link, never blocking, a regular file
    // only (EINVAL otherwise). Null with Error set on failure.
    std::unique_ptr<LineFile> OpenFile(const std::string& Name, std::error_code& Error) const;
    // Removes the file Name.
    std::error_code Remove(const std::string& Name);
    // Replaces the file Name (made when missing, with mode 0600) by Bytes at once: a reader
    // finds the old bytes or the new ones, never a part, also when the process is killed.
    std::error_code Replace(const std::string& Name, std::string_view Bytes) const;
    // Appends Line (a few hundred bytes at most, written at once) to the regular file Name, which
    // must exist (ENOENT otherwise; never through a link, never blocking). With a MaxSize, a file
    // that Line would take past MaxSize bytes is left as it is (EFBIG).
    std::error_code AppendLine(const std::string& Name, std::string_view Line,
                               size_t MaxSize = 0) const;

  private:
    PrivateFolder(int Fd, std::string Path) : fd_(Fd), path_(std::move(Path)) {}
    int fd_;
    std::string path_;
};

}  // namespace tavrix

template <>
struct std::is_error_code_enum<tavrix::TStateFault> : std::true_type {};
