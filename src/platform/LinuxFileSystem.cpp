#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <stdio.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <vector>

#include "FileSystem.h"
#include "ListedNames.h"
#include "Metadata.h"
#include "Path.h"
#include "SysCalls.h"

// glibc names the flag in <stdio.h> from 2.28 on; the kernel's value, for older headers.
#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1u << 0)
#endif

namespace tavrix {

namespace {

int Result(int Answer) {
    return Answer < 0 ? -errno : Answer;
}

}  // namespace

int SysCalls::RenameAt2(int FromDir, const char* From, int ToDir, const char* To, unsigned Flags) {
#ifdef SYS_renameat2
    return Result(static_cast<int>(syscall(SYS_renameat2, FromDir, From, ToDir, To, Flags)));
#else
    (void)FromDir, (void)From, (void)ToDir, (void)To, (void)Flags;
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
int SysCalls::Close(int Fd) {
    return Result(close(Fd));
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
    if (ioctl(Dir, FS_IOC_GETFLAGS, &flags) != 0) return -errno;
    *Flags = static_cast<unsigned>(flags);
    return 0;
}

SysCalls& RealSysCalls() {
    static SysCalls calls;
    return calls;
}

namespace {

// A folder's entries as the kernel lists them (getdents64, a batch at a time), read in place
// from a buffer of the stream's own, through a descriptor of its own: no other reader of the
// folder moves its position (a duplicate of the folder's descriptor would share one), and a
// record costs no lock, no errno and no copy.
class EntryStream {
  public:
    // A stream from the folder's first entry. Null, with errno set, when it cannot be listed.
    static std::unique_ptr<EntryStream> Open(SysCalls& Calls, int Folder) {
        const int fd = Calls.OpenAt(Folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
        if (fd < 0) {
            errno = -fd;
            return nullptr;
        }
        return std::unique_ptr<EntryStream>(new EntryStream(Calls, fd));
    }
    ~EntryStream() { calls_.Close(fd_); }
    EntryStream(const EntryStream&) = delete;
    EntryStream& operator=(const EntryStream&) = delete;

    int Fd() const { return fd_; }

    // The next entry and its name, "." and ".." too; null at the end (Error 0) or when the
    // folder cannot be read on (Error: the errno).
    const dirent* Next(std::string_view& Name, int& Error) {
        if (at_ == end_) {
            const ssize_t n = getdents64(fd_, buffer_.get(), kBuffer);
            if (n <= 0) {
                Error = n < 0 ? errno : 0;
                return nullptr;
            }
            at_ = 0;
            end_ = static_cast<size_t>(n);
        }
        // The kernel's record is glibc's dirent on 64-bit systems: d_ino, d_off, d_reclen,
        // d_type, then the name and its NUL, padded to eight bytes.
        const auto* e = reinterpret_cast<const dirent*>(buffer_.get() + at_);
        at_ += e->d_reclen;
        Name = std::string_view(e->d_name, NameLength(*e));
        return e;
    }

  private:
    EntryStream(SysCalls& Calls, int Fd) : calls_(Calls), fd_(Fd) {}

    // The name ends within the record's last eight bytes (its NUL, then at most seven bytes of
    // padding, which need not be zero): the first zero byte there, found a word at a time.
    static size_t NameLength(const dirent& E) {
        constexpr size_t kNameAt = offsetof(dirent, d_name);
        const size_t record = E.d_reclen;
        if (record < kNameAt + 8) return std::strlen(E.d_name);
        const size_t from = record - 8 - kNameAt;  // the last word's place in the name
        uint64_t word;
        std::memcpy(&word, E.d_name + from, 8);
        constexpr uint64_t kOnes = ~uint64_t{0} / 255;
        const uint64_t zeros = (word - kOnes) & ~word & (kOnes * 0x80);
        return from + static_cast<size_t>(__builtin_ctzll(zeros)) / 8;
    }

    static constexpr size_t kBuffer = 32 * 1024;  // as glibc's readdir
    SysCalls& calls_;
    int fd_;
    std::unique_ptr<char[]> buffer_ = std::make_unique_for_overwrite<char[]>(kBuffer);
    size_t at_ = 0;
    size_t end_ = 0;
};

class LinuxFolder final : public FolderHandle {
  public:
    LinuxFolder(SysCalls& calls, int fd) : calls_(calls), fd_(fd) {}
    ~LinuxFolder() override { calls_.Close(fd_); }
    int Fd() const { return fd_; }
    // Whether the folder can take new names (write and search permission): asked once per
    // folder, as a dry run asks it for every entry of the folder alike.
    std::error_code Writable() {
        if (!writableAsked_) {
            writable_ =
                faccessat(fd_, ".", W_OK | X_OK, 0) != 0 ? ErrnoCode(errno) : std::error_code();
            writableAsked_ = true;
        }
        return writable_;
    }

    // The device of the file system that holds the folder (0 when it cannot be told): asked
    // once per folder.
    dev_t Device() {
        if (!deviceAsked_) {
            struct stat st;
            device_ = calls_.StatAt(fd_, "", &st, AT_EMPTY_PATH) == 0 ? st.st_dev : 0;
            deviceAsked_ = true;
        }
        return device_;
    }

    // Where the folder's listings count the entries they read: shared, as a listing may
    // outlive its folder's handle.
    std::shared_ptr<uint64_t> ListedCount() const { return listed_; }

    // Whether Name is surely not in the folder, for a check that would look it up: the folder
    // tells names apart byte for byte and its listing, read once, did not show it. That listing
    // is read when looking every name up would cost more: after a few look-ups, and only while
    // they come at least one for every four entries listed (a pattern that picks out a few
    // names of a large folder is cheaper looked up).
    // NameHash: TListedNames::Hash of the name.
    bool SurelyAbsent(uint32_t NameHash) {
        if (names_ == TNames::NotRead) {
            if (++lookUps_ < kLookUpsFirst || lookUps_ * 4 < *listed_) return false;
            names_ = ReadNames() ? TNames::Read : TNames::Unusable;
        }
        return names_ == TNames::Read && !listedNames_.Contains(NameHash);
    }
    // Starts fetching the memory that SurelyAbsent(NameHash) will read.
    void PrefetchAbsent(uint32_t NameHash) const { listedNames_.Prefetch(NameHash); }

  private:
    static constexpr uint64_t kLookUpsFirst = 32;

    // Whether the folder's file system compares names byte for byte: tmpfs, ext2 to ext4 and
    // btrfs, unless the folder folds case (chattr +F). XFS (ASCII case folding, chosen when it
    // was made), f2fs, FUSE and network mounts may fold or normalise names.
    bool NamesAreExact() {
        long type = 0;
        if (calls_.FileSystemType(fd_, &type) != 0) return false;
        switch (static_cast<uint64_t>(type)) {
            case 0x01021994:  // tmpfs
            case 0xEF53:      // ext2, ext3, ext4
            case 0x9123683E:  // btrfs
                break;
            default:
                return false;
        }
        unsigned flags = 0;
        if (calls_.FolderFlags(fd_, &flags) != 0) return false;
        return (flags & FS_CASEFOLD_FL) == 0;
    }

    // Reads the folder's names (beside the walk's own listing); false when they cannot all be
    // read or need not be exact.
    bool ReadNames() {
        if (!NamesAreExact()) return false;
        const auto stream = EntryStream::Open(calls_, fd_);
        if (!stream) return false;
        std::string_view name;
        int error = 0;
        while (stream->Next(name, error) != nullptr) listedNames_.Add(name);
        if (error != 0) listedNames_ = {};
        return error == 0;
    }

    enum class TNames { NotRead, Read, Unusable };

    SysCalls& calls_;
    int fd_;
    bool writableAsked_ = false;
    std::error_code writable_;
    bool deviceAsked_ = false;
    dev_t device_ = 0;
    std::shared_ptr<uint64_t> listed_ = std::make_shared<uint64_t>(0);
    uint64_t lookUps_ = 0;
    TNames names_ = TNames::NotRead;
    TListedNames listedNames_;
};

int FdOf(FolderHandle& Folder) {
    return static_cast<LinuxFolder&>(Folder).Fd();
}

class LinuxListing final : public DirectoryListing {
  public:
    LinuxListing(SysCalls& calls, const LinuxFolder& folder, std::unique_ptr<EntryStream> stream,
                 std::string prefix, int32_t mask, bool details)
        : calls_(calls),
          listed_(folder.ListedCount()),
          stream_(std::move(stream)),
          prefix_(std::move(prefix)),
          mask_(mask),
          details_(details) {}

    std::error_code FindNext(TSearchRec& F) override {
        if (!stream_) return NoMoreFiles();
        for (;;) {
            std::string_view name;
            int error = 0;
            const dirent* e = stream_->Next(name, error);
            if (e == nullptr) return ErrnoCode(error != 0 ? error : kNoMoreFiles);
            ++*listed_;
            if (!name.starts_with(prefix_)) continue;
            if (Fill(*e, name, F)) return {};
        }
    }

  private:
    // Builds the record; false when the entry is to be left out (mask, or gone meanwhile).
    bool Fill(const dirent& e, std::string_view name, TSearchRec& F) const {
        const unsigned char type = calls_.EntryType(e);
        int32_t attr = 0;
        if (IsHiddenName(name)) attr |= faHidden;
        struct stat st;
        // lstat is needed for the details (size, time and the read-only bit all come from it) and
        // for the rare file system whose listing does not tell the entry's type.
        const bool needStat = details_ || type == DT_UNKNOWN;
        if (needStat) {
            if (fstatat(stream_->Fd(), e.d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
                if (errno == ENOENT) return false;  // removed since the listing was read
                if (type == DT_DIR) attr |= faDirectory;
            } else {
                if (S_ISDIR(st.st_mode)) attr |= faDirectory;
                if (details_) {
                    if ((st.st_mode & S_IWUSR) == 0) attr |= faReadOnly;
                    F.Size = static_cast<int64_t>(st.st_size);
                    F.Time = static_cast<int64_t>(st.st_mtim.tv_sec);
                }
            }
        } else if (type == DT_DIR) {
            attr |= faDirectory;
        }
        if (!PassesAttrMask(attr, mask_)) return false;
        if (!details_) {
            F.Size = 0;
            F.Time = 0;
        }
        // The record's name is usually as long as the last one: no string assign (it checks for
        // overlap and room), just the bytes.
        F.Name.resize(name.size());
        std::memcpy(F.Name.data(), name.data(), name.size());
        F.Attr = attr;
        return true;
    }

    SysCalls& calls_;
    std::shared_ptr<uint64_t> listed_;  // the folder's count of listed entries
    std::unique_ptr<EntryStream> stream_;
    std::string prefix_;
    int32_t mask_;
    bool details_;
};

// Whether Name is spelled exactly so in the folder's listing.
bool ListedExactly(SysCalls& Calls, int Fd, const std::string& Name) {
    const auto stream = EntryStream::Open(Calls, Fd);
    if (!stream) return false;
    std::string_view name;
    int error = 0;
    while (stream->Next(name, error) != nullptr)
        if (name == Name) return true;
    return false;
}

// True when the two names may be spellings of one name on a file system that ignores case:
// equal length, and at every byte equal, the same ASCII letter in another case, or both bytes
// outside ASCII. It errs towards yes; a move only takes the longer, equally safe way then.
bool MayBeCaseVariants(const std::string& a, const std::string& b) {
    if (a.size() != b.size() || a == b) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        if (x == y || (x >= 0x80 && y >= 0x80)) continue;
        const auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
        if (lower(x) != lower(y) || lower(x) < 'a' || lower(x) > 'z') return false;
    }
    return true;
}

bool IsFlagRefused(int Error) {
    return Error == EINVAL || Error == ENOSYS || Error == ENOTSUP || Error == EOPNOTSUPP;
}

bool IsLinkImpossible(int Error) {
    return Error == EPERM || Error == ENOTSUP || Error == EOPNOTSUPP || Error == ENOSYS ||
           Error == EMLINK;
}

// The type of the file system that holds the open folder Fd as the mount table names it
// ("ext4", "fuse.fusefat", ...), and its source (a device, an image, "host:/path"); empty when
// it cannot be told.
struct TMount {
    std::string Type;
    std::string Source;
};
TMount MountOf(int Fd) {
    struct stat st;
    if (fstat(Fd, &st) != 0) return {};
    const std::string device =
        std::to_string(major(st.st_dev)) + ":" + std::to_string(minor(st.st_dev));
    std::ifstream table("/proc/self/mountinfo");
    std::string line;
    while (std::getline(table, line)) {
        // ID PARENT MAJOR:MINOR ROOT POINT OPTIONS [FIELDS...] - TYPE SOURCE SUPER
        std::istringstream fields(line);
        std::string id, parent, numbers;
        fields >> id >> parent >> numbers;
        if (numbers != device) continue;
        const size_t dash = line.find(" - ");
        if (dash == std::string::npos) continue;
        std::istringstream tail(line.substr(dash + 3));
        TMount mount;
        tail >> mount.Type >> mount.Source;
        return mount;
    }
    return {};
}

// Windows's rules for names on the file systems that follow them: FAT, exFAT, NTFS and SMB, in
// the kernel (by the super block's magic) or through FUSE (by the mount table's type).
TNameRules NameRulesOf(int Fd) {
    struct statfs fs;
    if (fstatfs(Fd, &fs) != 0) return TNameRules::Posix;
    switch (static_cast<uint64_t>(fs.f_type)) {
        case 0x4d44:      // msdos, vfat
        case 0x2011BAB0:  // exfat
        case 0x7366746e:  // ntfs3
        case 0x5346544e:  // ntfs
        case 0xFF534D42:  // cifs
        case 0xFE534D42:  // smb2, smb3
        case 0x517B:      // smbfs
            return TNameRules::Windows;
        case 0x65735546: {  // FUSE: ntfs-3g and exfat-fuse mount as fuseblk, or as plain
                            // "fuse" when they mount an image file
            const TMount mount = MountOf(Fd);
            for (const char* windows : {"fuseblk", "fuse.fusefat", "fuse.exfat", "fuse.exfat-fuse",
                                        "fuse.ntfs-3g", "fuse.lowntfs-3g", "fuse.smbnetfs"})
                if (mount.Type == windows) return TNameRules::Windows;
            struct stat source;
            if (mount.Type == "fuse" && !mount.Source.empty() && mount.Source[0] == '/' &&
                stat(mount.Source.c_str(), &source) == 0 &&
                (S_ISREG(source.st_mode) || S_ISBLK(source.st_mode)))
                return TNameRules::Windows;  // a disk image or a device: a FUSE driver of a disk
            return TNameRules::Posix;
        }
    }
    return TNameRules::Posix;
}

// File systems that refuse every safe way to rename a folder: no renameat2 flag, and no
// rename onto an empty folder of our own (fusefat answers EPERM). The mount table is read only
// for a FUSE mount.
bool RefusesFolderMoves(int Fd) {
    constexpr decltype(statfs::f_type) kFuseMagic = 0x65735546;
    struct statfs fs;
    return fstatfs(Fd, &fs) == 0 && fs.f_type == kFuseMagic && MountOf(Fd).Type == "fuse.fusefat";
}

// Whether the folder Fd holds nothing but "." and "..".
bool IsEmptyFolder(SysCalls& Calls, int Fd) {
    const auto stream = EntryStream::Open(Calls, Fd);
    if (!stream) return false;
    std::string_view name;
    int error = 0;
    while (stream->Next(name, error) != nullptr)
        if (!IsDotOrDotDot(name)) return false;
    return error == 0;
}

class LinuxFileSystem final : public FileSystem {
  public:
    explicit LinuxFileSystem(SysCalls& calls) : calls_(calls) {}

    std::unique_ptr<FolderHandle> OpenFolder(const std::string& Path,
                                             std::error_code& Error) override {
        return Open(AT_FDCWD, Path.empty() ? "." : Path.c_str(), 0, Error);
    }

    std::unique_ptr<FolderHandle> OpenSubFolder(FolderHandle& Parent, const std::string& Name,
                                                std::error_code& Error) override {
        return Open(FdOf(Parent), Name.c_str(), O_NOFOLLOW, Error);
    }

    std::unique_ptr<DirectoryListing> List(FolderHandle& Folder, const std::string& Prefix,
                                           int32_t Attr, bool Details, TSearchRec& F,
                                           std::error_code& Error) override {
        auto& folder = static_cast<LinuxFolder&>(Folder);
        auto stream = EntryStream::Open(calls_, folder.Fd());
        if (!stream) {
            Error = ErrnoCode(errno);
            return std::make_unique<LinuxListing>(calls_, folder, nullptr, std::string(), Attr,
                                                  Details);
        }
        auto listing = std::make_unique<LinuxListing>(calls_, folder, std::move(stream), Prefix,
                                                      Attr, Details);
        Error = listing->FindNext(F);
        return listing;
    }

    using FileSystem::MoveEntry;
    std::error_code MoveEntry(FolderHandle& Folder, const std::string& From, const std::string& To,
                              TMoveNotes* Notes) override {
        const int dir = FdOf(Folder);
        if (From.empty() || To.empty()) return ErrnoCode(ENOENT);
        if (SameName(From, To)) {
            struct stat st;
            return ErrnoCode(-calls_.StatAt(dir, From.c_str(), &st, AT_SYMLINK_NOFOLLOW));
        }
        const dev_t device = static_cast<LinuxFolder&>(Folder).Device();
        const std::error_code err = MoveNoReplace(dir, device, From, To, Notes);
        if (!err || err != std::errc::file_exists)
            return err;  // (a comparison with errc is a call)
        // The name is taken; by the entry itself when To is another spelling of From. Any
        // other entry under To is left alone: the move fails.
        if (IsEntryItself(dir, From, To))
            return MoveThroughTemporaryName(dir, device, From, To, Notes);
        return err;
    }

    std::error_code CheckMoveEntry(FolderHandle& Folder, const std::string& From,
                                   const std::string& To) override {
        return CheckMoveEntry(Folder, From, To, 0);
    }

    // ListedTo: for a walk that moves nothing and just listed From (CheckListedMove), To's
    // TListedNames::Hash, so that the folder's listing may answer for To; 0 otherwise.
    std::error_code CheckMoveEntry(FolderHandle& Folder, const std::string& From,
                                   const std::string& To, uint32_t ListedTo) {
        const int dir = FdOf(Folder);
        if (From.empty() || To.empty()) return ErrnoCode(ENOENT);
        struct statx from;
        if (statx(dir, From.c_str(), AT_SYMLINK_NOFOLLOW, STATX_TYPE, &from) != 0)
            return ErrnoCode(errno);
        if (From == To) return {};
        // What the kernel will refuse to rename: an immutable or append-only entry (chattr).
        if (To.size() <= NAME_MAX && from.stx_attributes & from.stx_attributes_mask &
                                         (STATX_ATTR_IMMUTABLE | STATX_ATTR_APPEND))
            return ErrnoCode(EPERM);
        return CheckTarget(Folder, From, S_ISDIR(from.stx_mode), To, ListedTo);
    }

    // On FUSE and network mounts an entry's immutable and append-only bits never show (the
    // kernel has none to show there), so a look-up of the entry would tell only that it exists
    // and its type: the listing just told both.
    std::error_code CheckListedMove(FolderHandle& Folder, const TSearchRec& Entry,
                                    const std::string& To) override {
        if (Entry.Name.empty() || To.empty()) return ErrnoCode(ENOENT);
        // The folder's listing is asked about To while the look-up of the entry runs.
        const uint32_t listed = TListedNames::Hash(To);
        static_cast<LinuxFolder&>(Folder).PrefetchAbsent(listed);
        if (Entry.Name == To || !MountRoundTrips(Folder))
            return CheckMoveEntry(Folder, Entry.Name, To, listed);
        return CheckTarget(Folder, Entry.Name, (Entry.Attr & faDirectory) != 0, To, listed);
    }

    std::unique_ptr<FolderHandle> OpenFolderExactly(const std::string& Path,
                                                    std::error_code& Error) override {
        if (Path.empty() || Path[0] != '/') {
            Error = ErrnoCode(EINVAL);
            return nullptr;
        }
        auto folder = Open(AT_FDCWD, "/", O_NOFOLLOW, Error);
        for (size_t begin = 1; folder && begin < Path.size();) {
            size_t slash = Path.find('/', begin);
            if (slash == std::string::npos) slash = Path.size();
            const std::string name = Path.substr(begin, slash - begin);
            begin = slash + 1;
            if (name.empty()) continue;
            if (IsDotOrDotDot(name)) {
                Error = ErrnoCode(EINVAL);
                return nullptr;
            }
            folder = Open(FdOf(*folder), name.c_str(), O_NOFOLLOW, Error);
        }
        return folder;
    }

    std::error_code Identify(FolderHandle& Folder, TFolderId& Id, std::string* Path) override {
        struct stat st;
        if (const int r = calls_.StatAt(FdOf(Folder), "", &st, AT_EMPTY_PATH); r < 0)
            return ErrnoCode(-r);
        Id = {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
        if (Path == nullptr) return {};
        // The kernel's own path of the descriptor: absolute, every link resolved. It is checked
        // by opening it again without links: a folder that was removed, or is out of reach
        // from here, has no path to give.
        char buffer[PATH_MAX + 1];
        const std::string link = "/proc/self/fd/" + std::to_string(FdOf(Folder));
        const ssize_t n = readlink(link.c_str(), buffer, PATH_MAX);
        if (n <= 0 || buffer[0] != '/') return ErrnoCode(n < 0 ? errno : ENOENT);
        Path->assign(buffer, static_cast<size_t>(n));
        std::error_code error;
        const auto again = OpenFolderExactly(*Path, error);
        if (!again) return error;
        TFolderId check;
        if (const std::error_code err = Identify(*again, check, nullptr)) return err;
        return check == Id ? std::error_code() : ErrnoCode(ENOENT);
    }

    std::error_code LookUp(FolderHandle& Folder, const std::string& Name, bool Exact,
                           TEntryInfo& Info) override {
        const int dir = FdOf(Folder);
        struct stat st;
        if (const int r = calls_.StatAt(dir, Name.c_str(), &st, AT_SYMLINK_NOFOLLOW); r < 0)
            return ErrnoCode(-r);
        Info = TEntryInfo{};
        Info.Folder = S_ISDIR(st.st_mode);
        if (S_ISREG(st.st_mode)) Info.Placeholder = st.st_size == 0;
        if (Info.Folder) {
            std::error_code error;
            if (const auto sub = Open(dir, Name.c_str(), O_NOFOLLOW, error))
                Info.Placeholder = IsEmptyFolder(calls_, FdOf(*sub));
        }
        Info.Exact = Exact && ListedExactly(calls_, dir, Name);
        return {};
    }

    std::error_code RemovePlaceholder(FolderHandle& Folder, const std::string& Name) override {
        TEntryInfo info;
        if (const std::error_code err = LookUp(Folder, Name, false, info)) return err;
        if (!info.Placeholder) return ErrnoCode(ENOTEMPTY);
        if (const int r =
                calls_.UnlinkAt(FdOf(Folder), Name.c_str(), info.Folder ? AT_REMOVEDIR : 0);
            r < 0)
            return ErrnoCode(-r);
        return {};
    }

    bool RoundTrips(FolderHandle& Folder) override {
        struct statfs fs;
        if (fstatfs(FdOf(Folder), &fs) != 0) return false;
        switch (static_cast<uint64_t>(fs.f_type)) {
            case 0x65735546:  // FUSE (sshfs, rclone, gvfs, ...)
            case 0x6969:      // NFS
            case 0xFF534D42:  // cifs
            case 0xFE534D42:  // smb2, smb3
            case 0x517B:      // smbfs
            case 0x01021997:  // 9p
            case 0x00C36400:  // ceph
            case 0x6B414653:  // AFS
            case 0x73757245:  // coda
                return true;
        }
        return false;
    }

    // Read once per mount: each folder knows its device, the mount's facts are kept by device.
    TNameRules NameRules(FolderHandle& Folder) override {
        return OncePerMount(Folder, &TMountFacts::Rules, [&] { return NameRulesOf(FdOf(Folder)); });
    }

    std::error_code CaptureTime(FolderHandle& Folder, const std::string& Name,
                                std::tm& Out) override {
        // O_NONBLOCK: a FIFO under the name must not hang the run.
        const int fd = calls_.OpenAt(FdOf(Folder), Name.c_str(),
                                     O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0);
        if (fd < 0) return ErrnoCode(fd == -ELOOP ? ENODATA : -fd);
        struct stat st;
        std::error_code err = ErrnoCode(-calls_.StatAt(fd, "", &st, AT_EMPTY_PATH));
        if (!err) err = S_ISREG(st.st_mode) ? ReadCaptureTime(fd, Out) : ErrnoCode(ENODATA);
        calls_.Close(fd);
        return err;
    }

    std::error_code ContentValue(FolderHandle& Folder, const std::string& Name,
                                 const std::string& Key, std::string& Out,
                                 std::stop_token Stop) override {
        if (Key == "uuid") return MakeUuid(Out);
        const int fd = calls_.OpenAt(FdOf(Folder), Name.c_str(),
                                     O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0);
        if (fd < 0) return ErrnoCode(fd == -ELOOP ? ENODATA : -fd);
        struct stat st;
        std::error_code err = ErrnoCode(-calls_.StatAt(fd, "", &st, AT_EMPTY_PATH));
        if (!err)
            err = S_ISREG(st.st_mode) ? ReadContentValue(fd, Key, Out, Stop) : ErrnoCode(ENODATA);
        calls_.Close(fd);
        return err;
    }

    std::error_code StatEntry(const std::string& Path, TSearchRec& F) override {
        struct stat st;
        if (const int r = calls_.StatAt(AT_FDCWD, Path.c_str(), &st, AT_SYMLINK_NOFOLLOW); r < 0)
            return ErrnoCode(-r);
        const size_t slash = Path.rfind('/', Path.size() > 1 ? Path.size() - 2 : 0);
        F.Name = slash == std::string::npos ? Path : Path.substr(slash + 1);
        F.Attr = 0;
        if (S_ISDIR(st.st_mode)) F.Attr |= faDirectory;
        if ((st.st_mode & S_IWUSR) == 0) F.Attr |= faReadOnly;
        if (IsHiddenName(F.Name)) F.Attr |= faHidden;
        F.Size = static_cast<int64_t>(st.st_size);
        F.Time = static_cast<int64_t>(st.st_mtim.tv_sec);
        return {};
    }

  private:
    // The rest of CheckMoveEntry once From is known to exist (a folder or not), From != To.
    std::error_code CheckTarget(FolderHandle& Folder, const std::string& From, bool FromIsFolder,
                                const std::string& To, uint32_t ListedTo) {
        auto& folder = static_cast<LinuxFolder&>(Folder);
        const int dir = folder.Fd();
        if (To.size() > NAME_MAX) return ErrnoCode(ENAMETOOLONG);
        struct stat to;
        const int r = ListedTo != 0 && folder.SurelyAbsent(ListedTo)
                          ? -ENOENT
                          : calls_.StatAt(dir, To.c_str(), &to, AT_SYMLINK_NOFOLLOW);
        if (r == 0 && !IsEntryItself(dir, From, To)) return ErrnoCode(EEXIST);
        if (r != 0 && r != -ENOENT) return ErrnoCode(-r);
        if (const std::error_code err = static_cast<LinuxFolder&>(Folder).Writable()) return err;
        if (FromIsFolder && RefusesFolderMoves(dir)) return TMoveFault::NoSafeRename;
        return {};
    }

    // RoundTrips, asked once per mount.
    bool MountRoundTrips(FolderHandle& Folder) {
        return OncePerMount(Folder, &TMountFacts::RoundTrips, [&] { return RoundTrips(Folder); });
    }

    std::unique_ptr<FolderHandle> Open(int dir, const char* name, int flags,
                                       std::error_code& Error) {
        const int fd = calls_.OpenAt(dir, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | flags, 0);
        if (fd < 0) {
            Error = ErrnoCode(-fd);
            return nullptr;
        }
        Error.clear();
        return std::make_unique<LinuxFolder>(calls_, fd);
    }

    // One rename that never replaces: renameat2 with RENAME_NOREPLACE, or where the file system
    // refuses the flag, the way round it that never replaces either.
    // Device: of the folder dir; a file system that refused RENAME_NOREPLACE once (FUSE mounts
    // such as sshfs answer EINVAL to every such call) goes straight to the fallback afterwards,
    // sparing a failing call, a round trip on a network, per move.
    // Inline up to the call that nearly always succeeds (a move costs no call of its own).
    [[gnu::always_inline]] std::error_code MoveNoReplace(int dir, dev_t device,
                                                         const std::string& from,
                                                         const std::string& to, TMoveNotes* notes) {
        if (device != 0 && anyRefused_.load(std::memory_order_acquire) && FlagRefusedOn(device))
            return MoveWithoutFlag(dir, from, to, notes);
        const int r = calls_.RenameAt2(dir, from.c_str(), dir, to.c_str(), RENAME_NOREPLACE);
        if (r == 0) return {};
        return MoveNotMade(-r, dir, device, from, to, notes);
    }
    // renameat2 answered Errno: the answer, or the way round a refused flag.
    [[gnu::noinline]] std::error_code MoveNotMade(int Errno, int dir, dev_t device,
                                                  const std::string& from, const std::string& to,
                                                  TMoveNotes* notes) {
        if (!IsFlagRefused(Errno)) return ErrnoCode(Errno);
        NoteFlagRefused(device);
        return MoveWithoutFlag(dir, from, to, notes);
    }

    bool FlagRefusedOn(dev_t device) {
        const std::lock_guard<std::mutex> lock(mountsLock_);
        return FactsOf(device).FlagRefused;
    }
    void NoteFlagRefused(dev_t device) {
        if (device == 0) return;
        const std::lock_guard<std::mutex> lock(mountsLock_);
        FactsOf(device).FlagRefused = true;
        anyRefused_.store(true, std::memory_order_release);
    }

    // What a mount has shown so far; call with mountsLock_ held.
    struct TMountFacts {
        dev_t Device = 0;
        std::optional<TNameRules> Rules;  // its names' rules, once asked
        bool FlagRefused = false;         // it refused RENAME_NOREPLACE
        std::optional<bool> RoundTrips;   // its look-ups and moves are round trips, once asked
    };
    TMountFacts& FactsOf(dev_t device) {
        for (TMountFacts& facts : mounts_)
            if (facts.Device == device) return facts;
        return mounts_.emplace_back(TMountFacts{device, std::nullopt, false, std::nullopt});
    }

    // What Find tells of the mount that holds Folder, asked once per mount and kept in Fact of
    // its facts (each folder knows its device; every folder asks when it cannot be told).
    template <typename T, typename FindFn>
    T OncePerMount(FolderHandle& Folder, std::optional<T> TMountFacts::*Fact, FindFn Find) {
        const dev_t device = static_cast<LinuxFolder&>(Folder).Device();
        if (device == 0) return Find();
        const std::lock_guard<std::mutex> lock(mountsLock_);
        std::optional<T>& known = FactsOf(device).*Fact;
        if (!known) known = Find();
        return *known;
    }

    // A file gets its new name as a hard link (link never replaces), then loses the old one.
    // Where that is impossible (folders; file systems without hard links), the new name is
    // reserved first and the entry renamed onto its own reservation. The link is tried first:
    // a file, the common case, costs two calls (two round trips on a network), and only a
    // failed link asks what the entry is.
    std::error_code MoveWithoutFlag(int dir, const std::string& from, const std::string& to,
                                    TMoveNotes* notes) {
        const int linked = calls_.LinkAt(dir, from.c_str(), dir, to.c_str(), 0);
        if (linked == 0) {
            const int unlinked = calls_.UnlinkAt(dir, from.c_str(), 0);
            if (unlinked == 0) return {};
            // Take the new name back, so the entry keeps only its old one.
            if (calls_.UnlinkAt(dir, to.c_str(), 0) == 0) return ErrnoCode(-unlinked);
            return TMoveFault::BothNames;
        }
        // A folder cannot be linked (EPERM), whatever the file system.
        struct stat st;
        if (const int r = calls_.StatAt(dir, from.c_str(), &st, AT_SYMLINK_NOFOLLOW); r < 0)
            return ErrnoCode(-r);
        if (S_ISDIR(st.st_mode)) return MoveOntoReservation(dir, from, to, true, notes);
        if (!IsLinkImpossible(-linked)) return ErrnoCode(-linked);
        return MoveOntoReservation(dir, from, to, false, notes);
    }

    std::error_code MoveOntoReservation(int dir, const std::string& from, const std::string& to,
                                        bool folder, TMoveNotes* notes) {
        // The reservation: an empty file or folder of our own under the new name. Creating it
        // fails when the name is taken, so no entry of anyone else can be replaced below.
        if (notes != nullptr) notes->Reservation(to);
        if (folder) {
            if (const int r = calls_.MkdirAt(dir, to.c_str(), 0700); r < 0) return ErrnoCode(-r);
        } else {
            const int fd = calls_.OpenAt(
                dir, to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (fd < 0) return ErrnoCode(-fd);
            calls_.Close(fd);
        }
        struct stat reserved;
        if (const int r = calls_.StatAt(dir, to.c_str(), &reserved, AT_SYMLINK_NOFOLLOW); r < 0)
            return ErrnoCode(-r);  // removed at once by someone else: nothing of ours is left
        const int r = calls_.RenameAt2(dir, from.c_str(), dir, to.c_str(), 0);
        if (r == 0) return {};
        // Remove the reservation, if it is still ours.
        struct stat now;
        if (calls_.StatAt(dir, to.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
            now.st_dev == reserved.st_dev && now.st_ino == reserved.st_ino)
            calls_.UnlinkAt(dir, to.c_str(), folder ? AT_REMOVEDIR : 0);
        // The file system will not rename onto an existing entry (FUSE FAT answers EPERM for a
        // folder): no safe way is left.
        if (-r == EEXIST || -r == ENOTEMPTY || -r == EPERM) return TMoveFault::NoSafeRename;
        return ErrnoCode(-r);
    }

    // Renames in two steps that never replace, through a name of our own in the same folder:
    // the way to change the case of a name where the file system sees both spellings as one.
    std::error_code MoveThroughTemporaryName(int dir, dev_t device, const std::string& from,
                                             const std::string& to, TMoveNotes* notes) {
        static std::atomic<unsigned> counter{0};
        std::string temporary;
        std::error_code err;
        for (int attempt = 0; attempt < 100; ++attempt) {
            temporary = std::string(kTemporaryPrefix) + std::to_string(getpid()) + "-" +
                        std::to_string(counter.fetch_add(1));
            if (notes != nullptr) notes->Temporary(temporary);
            err = MoveNoReplace(dir, device, from, temporary, notes);
            if (err != std::errc::file_exists) break;
        }
        if (err) return err;
        err = MoveNoReplace(dir, device, temporary, to, notes);
        if (!err) return {};
        if (MoveNoReplace(dir, device, temporary, from, notes)) return TMoveFault::TemporaryName;
        return err;
    }

    // True when the entry under To is From itself under another spelling: one and the same
    // directory entry (one inode with one link, or a folder, which cannot be hard-linked, has
    // only one name: two hard links of one file are two entries), or, on a file system whose
    // numbers differ for each spelling, a case variant of the same kind, size and time that no
    // entry is listed under exactly.
    bool IsEntryItself(int dir, const std::string& from, const std::string& to) {
        struct stat a;
        struct stat b;
        if (calls_.StatAt(dir, from.c_str(), &a, AT_SYMLINK_NOFOLLOW) < 0 ||
            calls_.StatAt(dir, to.c_str(), &b, AT_SYMLINK_NOFOLLOW) < 0)
            return false;
        if (a.st_dev == b.st_dev && a.st_ino == b.st_ino)
            return S_ISDIR(a.st_mode) || a.st_nlink == 1;
        return MayBeCaseVariants(from, to) && (a.st_mode & S_IFMT) == (b.st_mode & S_IFMT) &&
               a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
               ListedExactly(calls_, dir, from) && !ListedExactly(calls_, dir, to);
    }

    SysCalls& calls_;
    // The mounts met so far (few), by device; anyRefused_: one of them refused RENAME_NOREPLACE.
    std::mutex mountsLock_;
    std::vector<TMountFacts> mounts_;
    std::atomic<bool> anyRefused_{false};
};

}  // namespace

std::unique_ptr<FileSystem> MakeLinuxFileSystem(SysCalls& Calls) {
    return std::make_unique<LinuxFileSystem>(Calls);
}

FileSystem& RealFileSystem() {
    static LinuxFileSystem fs(RealSysCalls());
    return fs;
}

}  // namespace tavrix
