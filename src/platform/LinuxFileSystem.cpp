// The real file system (FileSystem.h) on Linux, put together from its parts: the folder and its
// listing (LinuxFolder.h), the getdents stream under both (EntryStream.h), what is known of each
// mount (Mounts.h) and the move's tiers (MoveNoReplace.h); every kernel call goes through
// SysCalls.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <memory>
#include <string>

#include "FileSystem.h"
#include "LinuxFolder.h"
#include "ListedNames.h"
#include "Metadata.h"
#include "Mounts.h"
#include "MoveNoReplace.h"
#include "Path.h"
#include "SysCalls.h"

namespace tavrix {

namespace {

// Works on entries relative to an open folder descriptor instead of by full path, so a folder
// renamed meanwhile does not send a call elsewhere. Handles come from Open, and the other methods
// cast them back to LinuxFolder to reach the descriptor and the answers the folder keeps about
// itself. Kernel calls answer with a negative errno, which is negated into an error_code. Moves go
// to mover_, while the Check methods go through the tests a move would meet and change nothing.
// Facts about a mount are kept by device in mounts_, which mover_ shares.
class LinuxFileSystem final : public FileSystem {
  public:
    explicit LinuxFileSystem(SysCalls& calls) : calls_(calls) {}

    std::unique_ptr<FolderHandle> OpenFolder(const std::string& Path,
                                             std::error_code& Error) override {
        // An empty path stands for the current directory. No O_NOFOLLOW here: a path given from
        // outside may name a folder through a link.
        return Open(AT_FDCWD, Path.empty() ? "." : Path.c_str(), 0, Error);
    }

    std::unique_ptr<FolderHandle> OpenSubFolder(FolderHandle& Parent, const std::string& Name,
                                                std::error_code& Error) override {
        // O_NOFOLLOW makes a link to a folder fail to open, so a descent from Parent cannot leave
        // the tree or run in a circle through links.
        return Open(FdOf(Parent), Name.c_str(), O_NOFOLLOW, Error);
    }

    std::unique_ptr<DirectoryListing> List(FolderHandle& Folder, const std::string& Prefix,
                                           int32_t Attr, bool Details, TSearchRec& F,
                                           std::error_code& Error) override {
        auto& folder = LinuxFolderOf(Folder);
        int error = 0;
        auto stream = EntryStream::Open(calls_, folder.Fd(), error);
        if (!stream) {
            Error = ErrnoCode(error);
            // The caller gets a listing even on failure. With a null stream its FindNext reports
            // the end at once, so the pointer needs no test, only Error does.
            return std::make_unique<LinuxListing>(calls_, folder, nullptr, std::string(), Attr,
                                                  Details);
        }
        auto listing = std::make_unique<LinuxListing>(calls_, folder, std::move(stream), Prefix,
                                                      Attr, Details);
        // The first match is fetched here, so F holds a record only when Error is clear. A folder
        // without a match gives the no-more-files code, not success.
        Error = listing->FindNext(F);
        return listing;
    }

    using FileSystem::MoveEntry;
    std::error_code MoveEntry(FolderHandle& Folder, const std::string& From, const std::string& To,
                              TMoveNotes* Notes) override {
        const int dir = FdOf(Folder);
        if (From.empty() || To.empty()) return ErrnoCode(ENOENT);
        // There is nothing to rename, but a missing entry must still be reported, so the result is
        // that of looking From up, without following a link.
        if (SameName(From, To)) {
            struct stat st;
            return ErrnoCode(-calls_.StatAt(dir, From.c_str(), &st, AT_SYMLINK_NOFOLLOW));
        }
        const dev_t device = LinuxFolderOf(Folder).Device();
        const std::error_code err = mover_.MoveNoReplace(dir, device, From, To, Notes);
        if (!err || err != std::errc::file_exists)
            return err;  // (a comparison with errc is a call)
        // The name is taken; by the entry itself when To is another spelling of From. Any
        // other entry under To is left alone: the move fails.
        if (mover_.IsEntryItself(dir, From, To))
            return mover_.MoveThroughTemporaryName(dir, device, From, To, Notes);
        return err;
    }

    std::error_code MoveEntryInto(FolderHandle& Folder, const std::string& From, FolderHandle& Into,
                                  const std::string& To, TMoveNotes* Notes) override {
        if (From.empty() || To.empty()) return ErrnoCode(ENOENT);
        const dev_t device = LinuxFolderOf(Folder).Device();
        // A rename cannot cross file systems, so the differing devices are reported before the
        // mover is asked. Device() is remembered by each folder, so repeated moves between the
        // same two folders cost no further stat.
        if (LinuxFolderOf(Into).Device() != device) return ErrnoCode(EXDEV);
        // Unlike MoveEntry, a taken name ends the matter here: there is no second try for another
        // spelling of the same entry.
        return mover_.MoveNoReplaceInto(FdOf(Folder), FdOf(Into), device, From, To, Notes);
    }

    std::error_code MakeFolder(FolderHandle& Parent, const std::string& Name) override {
        if (Name.empty() || IsDotOrDotDot(Name)) return ErrnoCode(EINVAL);
        // The process's umask takes its bits away from 0777, as with mkdir in a shell.
        return ErrnoCode(-calls_.MkdirAt(FdOf(Parent), Name.c_str(), 0777));
    }

    std::error_code RemoveEmptyFolder(FolderHandle& Parent, const std::string& Name) override {
        if (Name.empty() || IsDotOrDotDot(Name)) return ErrnoCode(EINVAL);
        struct stat st;
        // The entry itself is looked at, not what it points to, so a link to a folder ends in
        // ENOTDIR below and is not removed.
        if (const int r = calls_.StatAt(FdOf(Parent), Name.c_str(), &st, AT_SYMLINK_NOFOLLOW);
            r < 0)
            return ErrnoCode(-r);
        if (!S_ISDIR(st.st_mode)) return ErrnoCode(ENOTDIR);
        const int r = calls_.UnlinkAt(FdOf(Parent), Name.c_str(), AT_REMOVEDIR);
        // rmdir may report a folder with content as EEXIST or as ENOTEMPTY; callers see only the
        // second.
        return ErrnoCode(r == -EEXIST ? ENOTEMPTY : -r);
    }

    std::error_code CheckMoveEntry(FolderHandle& Folder, const std::string& From,
                                   const std::string& To) override {
        // A hash of 0 says that no listing may answer for To, so To is looked up by a call.
        return CheckMoveEntry(Folder, From, To, 0);
    }

    // ListedTo: for a walk that moves nothing and just listed From (CheckListedMove), To's
    // TListedNames::Hash, so that the folder's listing may answer for To; 0 otherwise.
    std::error_code CheckMoveEntry(FolderHandle& Folder, const std::string& From,
                                   const std::string& To, uint32_t ListedTo) {
        const int dir = FdOf(Folder);
        if (From.empty() || To.empty()) return ErrnoCode(ENOENT);
        struct statx from;
        // This must come before the comparison of the names: a missing From is an error even when
        // To is the same name. The type asked for here is handed on to CheckTarget, and the
        // attribute bits come with the same call.
        if (const int r = calls_.StatxAt(dir, From.c_str(), AT_SYMLINK_NOFOLLOW, STATX_TYPE, &from);
            r < 0)
            return ErrnoCode(-r);
        if (From == To) return {};
        // What the kernel will refuse to rename: an immutable or append-only entry (chattr).
        if (To.size() <= NAME_MAX && from.stx_attributes & from.stx_attributes_mask &
                                         (STATX_ATTR_IMMUTABLE | STATX_ATTR_APPEND))
            return ErrnoCode(EPERM);
        // A name longer than NAME_MAX passes the attribute test unasked and gets its ENAMETOOLONG
        // in there, whatever the entry's attributes are.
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
        // Only a hint to the processor: it changes no result, and does nothing while the folder's
        // names have not been read.
        LinuxFolderOf(Folder).PrefetchAbsent(listed);
        // An equal name takes the full check because CheckTarget expects From and To to differ.
        // The mount is asked only after that comparison, and its answer is remembered by device.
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
        // Each component is opened from the one before it. For "/a//b/" the loop opens a, skips
        // the empty name between the slashes, opens b and ends, as begin is then 6, the path's
        // size. A failed open leaves folder null and Error set, which ends the loop too.
        for (size_t begin = 1; folder && begin < Path.size();) {
            size_t slash = Path.find('/', begin);
            if (slash == std::string::npos) slash = Path.size();
            const std::string name = Path.substr(begin, slash - begin);
            begin = slash + 1;
            if (name.empty()) continue;
            // Dots are refused, not resolved, since a path that holds them is not the folder's
            // exact path.
            if (IsDotOrDotDot(name)) {
                Error = ErrnoCode(EINVAL);
                return nullptr;
            }
            // The parent's handle is closed by the assignment, after the new descriptor has been
            // opened from it.
            folder = Open(FdOf(*folder), name.c_str(), O_NOFOLLOW, Error);
        }
        return folder;
    }

    std::error_code Identify(FolderHandle& Folder, TFolderId& Id, std::string* Path) override {
        struct stat st;
        // With AT_EMPTY_PATH and an empty name, the descriptor itself is examined, so the answer
        // holds even if the folder has been renamed.
        if (const int r = calls_.StatAt(FdOf(Folder), "", &st, AT_EMPTY_PATH); r < 0)
            return ErrnoCode(-r);
        Id = {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
        // Also what ends the recursion below, where the reopened folder is identified with a null
        // Path.
        if (Path == nullptr) return {};
        // The kernel's own path of the descriptor: absolute, every link resolved. It is checked
        // by opening it again without links: a folder that was removed, or is out of reach
        // from here, has no path to give.
        char buffer[PATH_MAX + 1];
        const std::string link = "/proc/self/fd/" + std::to_string(FdOf(Folder));
        const long n = calls_.ReadLink(link.c_str(), buffer, PATH_MAX);
        // The sign of n is tested first, as the buffer holds nothing after a failed or empty read.
        // A text that does not begin with a slash is no path and counts as ENOENT.
        if (n <= 0 || buffer[0] != '/') return ErrnoCode(n < 0 ? static_cast<int>(-n) : ENOENT);
        // readlink writes no terminating zero, so the length has to come from n.
        Path->assign(buffer, static_cast<size_t>(n));
        std::error_code error;
        const auto again = OpenFolderExactly(*Path, error);
        if (!again) return error;
        TFolderId check;
        if (const std::error_code err = Identify(*again, check, nullptr)) return err;
        // Another folder may by now stand under that path. Only the same device and inode prove
        // that the path leads to Folder.
        return check == Id ? std::error_code() : ErrnoCode(ENOENT);
    }

    std::error_code LookUp(FolderHandle& Folder, const std::string& Name, bool Exact,
                           TEntryInfo& Info) override {
        const int dir = FdOf(Folder);
        struct stat st;
        if (const int r = calls_.StatAt(dir, Name.c_str(), &st, AT_SYMLINK_NOFOLLOW); r < 0)
            return ErrnoCode(-r);
        // Info is reset only after the look-up succeeded; on an error the caller's record stays as
        // it was.
        Info = TEntryInfo{};
        Info.Folder = S_ISDIR(st.st_mode);
        Info.Device = static_cast<uint64_t>(st.st_dev);
        Info.Inode = static_cast<uint64_t>(st.st_ino);
        Info.Links = static_cast<uint64_t>(st.st_nlink);
        Info.Link = S_ISLNK(st.st_mode);
        if (S_ISREG(st.st_mode)) Info.Placeholder = st.st_size == 0;
        if (Info.Folder) {
            std::error_code error;
            // IsEmptyFolder answers false when the listing fails part way, so a folder that cannot
            // be read to its end is not taken for empty.
            if (const auto sub = Open(dir, Name.c_str(), O_NOFOLLOW, error))
                Info.Placeholder = IsEmptyFolder(calls_, FdOf(*sub));
        }
        // On a file system that ignores case, the look-up of "a.jpg" also finds "A.JPG"; only the
        // listing shows which spelling is stored. It may have to read the whole folder, so it is
        // done only on request.
        Info.Exact = Exact && ListedExactly(calls_, dir, Name);
        return {};
    }

    std::error_code RemovePlaceholder(FolderHandle& Folder, const std::string& Name) override {
        TEntryInfo info;
        if (const std::error_code err = LookUp(Folder, Name, false, info)) return err;
        if (!info.Placeholder) return ErrnoCode(ENOTEMPTY);
        // unlink refuses folders unless AT_REMOVEDIR is given, and with it the kernel itself
        // refuses a folder that has content.
        if (const int r =
                calls_.UnlinkAt(FdOf(Folder), Name.c_str(), info.Folder ? AT_REMOVEDIR : 0);
            r < 0)
            return ErrnoCode(-r);
        return {};
    }

    std::error_code RemoveSecondName(FolderHandle& Folder, const std::string& Name,
                                     const std::string& Other) override {
        return RemoveSecondNameIn(Folder, Name, Folder, Other);
    }

    // Name is unlinked only if both names lead to one regular file, by device and inode, with a
    // link count of at least 2; otherwise the answer is EINVAL. The two listings are read last,
    // once the cheaper comparisons have passed.
    std::error_code RemoveSecondNameIn(FolderHandle& Folder, const std::string& Name,
                                       FolderHandle& OtherFolder,
                                       const std::string& Other) override {
        const int dir = FdOf(Folder);
        const int otherDir = FdOf(OtherFolder);
        struct stat name, other;
        if (const int r = calls_.StatAt(dir, Name.c_str(), &name, AT_SYMLINK_NOFOLLOW); r < 0)
            return ErrnoCode(-r);
        if (const int r = calls_.StatAt(otherDir, Other.c_str(), &other, AT_SYMLINK_NOFOLLOW);
            r < 0)
            return ErrnoCode(-r);
        // Two spellings of one name on a file system that ignores case are one name, not two.
        if (!S_ISREG(name.st_mode) || name.st_dev != other.st_dev || name.st_ino != other.st_ino ||
            name.st_nlink < 2 || !ListedExactly(calls_, dir, Name) ||
            !ListedExactly(calls_, otherDir, Other))
            return ErrnoCode(EINVAL);
        if (const int r = calls_.UnlinkAt(dir, Name.c_str(), 0); r < 0) return ErrnoCode(-r);
        return {};
    }

    bool RoundTrips(FolderHandle& Folder) override { return RoundTripsOn(calls_, FdOf(Folder)); }
    int LocalInFlight() override { return LocalInFlightFor(calls_.Processors()); }

    // Read once per mount: each folder knows its device, the mount's facts are kept by device.
    TNameRules NameRules(FolderHandle& Folder) override {
        return mounts_.Once(LinuxFolderOf(Folder).Device(), &TKnownMounts::TFacts::Rules,
                            [&] { return NameRulesOf(calls_, FdOf(Folder)); });
    }

    std::error_code CaptureTime(FolderHandle& Folder, const std::string& Name,
                                std::tm& Out) override {
        // O_NONBLOCK: a FIFO under the name must not hang the run.
        const int fd = calls_.OpenAt(FdOf(Folder), Name.c_str(),
                                     O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0);
        // ELOOP is what O_NOFOLLOW gives for a link, which counts as an entry without the data,
        // not as a failure.
        if (fd < 0) return ErrnoCode(fd == -ELOOP ? ENODATA : -fd);
        struct stat st;
        // The open descriptor is examined, not the name, so the type tested is that of the very
        // file that is then read. Folders open without error too, and are turned away here with
        // ENODATA.
        std::error_code err = ErrnoCode(-calls_.StatAt(fd, "", &st, AT_EMPTY_PATH));
        if (!err) err = S_ISREG(st.st_mode) ? ReadCaptureTime(fd, Out) : ErrnoCode(ENODATA);
        calls_.Close(fd);
        return err;
    }

    std::error_code ContentValue(FolderHandle& Folder, const std::string& Name,
                                 const std::string& Key, std::string& Out,
                                 std::stop_token Stop) override {
        // Answered before the open: a uuid does not depend on the file, so neither Folder nor Name
        // is touched.
        if (Key == "uuid") return MakeUuid(Out);
        const int fd = calls_.OpenAt(FdOf(Folder), Name.c_str(),
                                     O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0);
        if (fd < 0) return ErrnoCode(fd == -ELOOP ? ENODATA : -fd);
        struct stat st;
        std::error_code err = ErrnoCode(-calls_.StatAt(fd, "", &st, AT_EMPTY_PATH));
        if (!err)
            err = S_ISREG(st.st_mode) ? ReadContentValue(fd, Key, Out, Stop) : ErrnoCode(ENODATA);
        // Every path after a successful open comes through here, so the descriptor is closed
        // whether or not the value could be read.
        calls_.Close(fd);
        return err;
    }

    std::error_code StatEntry(const std::string& Path, TSearchRec& F) override {
        struct stat st;
        if (const int r = calls_.StatAt(AT_FDCWD, Path.c_str(), &st, AT_SYMLINK_NOFOLLOW); r < 0)
            return ErrnoCode(-r);
        // The search starts one before the last character, so a closing slash is not taken for the
        // separator. For "/photos/a.jpg" it finds the slash at 7 and the name is "a.jpg"; a path
        // without a slash is the name as a whole.
        const size_t slash = Path.rfind('/', Path.size() > 1 ? Path.size() - 2 : 0);
        F.Name = slash == std::string::npos ? Path : Path.substr(slash + 1);
        F.Attr = 0;
        if (S_ISDIR(st.st_mode)) F.Attr |= faDirectory;
        // Read-only means that the owner's write bit is off, whoever runs the program; the
        // listing's details use the same rule.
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
        auto& folder = LinuxFolderOf(Folder);
        const int dir = folder.Fd();
        if (To.size() > NAME_MAX) return ErrnoCode(ENAMETOOLONG);
        struct stat to;
        // A hash shared by two names can only make To seem present, which costs a look-up and
        // never hides a taken name. The folder reads its names from the 32nd question on, once the
        // questions times four reach the entries listed: with 1000 listed, at the 250th.
        const int r = ListedTo != 0 && folder.SurelyAbsent(ListedTo)
                          ? -ENOENT
                          : calls_.StatAt(dir, To.c_str(), &to, AT_SYMLINK_NOFOLLOW);
        // A taken name passes only when it is From under another spelling, the case that MoveEntry
        // handles through a temporary name.
        if (r == 0 && !mover_.IsEntryItself(dir, From, To)) return ErrnoCode(EEXIST);
        if (r != 0 && r != -ENOENT) return ErrnoCode(-r);
        // Asked after To, so a taken name is reported as such even in a folder that cannot be
        // written.
        if (const std::error_code err = LinuxFolderOf(Folder).Writable()) return err;
        if (FromIsFolder && RefusesFolderMoves(calls_, dir)) return TMoveFault::NoSafeRename;
        return {};
    }

    // RoundTrips, asked once per mount.
    bool MountRoundTrips(FolderHandle& Folder) {
        return mounts_.Once(LinuxFolderOf(Folder).Device(), &TKnownMounts::TFacts::RoundTrips,
                            [&] { return RoundTrips(Folder); });
    }

    std::unique_ptr<FolderHandle> Open(int dir, const char* name, int flags,
                                       std::error_code& Error) {
        // O_DIRECTORY makes anything but a folder fail, and O_CLOEXEC keeps the descriptor out of
        // programs the process starts.
        const int fd = calls_.OpenAt(dir, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | flags, 0);
        if (fd < 0) {
            Error = ErrnoCode(-fd);
            return nullptr;
        }
        // Callers may pass an Error still set from an earlier call, so success has to clear it.
        Error.clear();
        // The handle owns the descriptor from here on and closes it when destroyed.
        return std::make_unique<LinuxFolder>(calls_, fd);
    }

    SysCalls& calls_;
    TKnownMounts mounts_;
    // Must stay declared after calls_ and mounts_: members are initialised in order of
    // declaration, and this one is built from both.
    TMover mover_{calls_, mounts_};
};

}  // namespace

// Calls is kept by reference and has to outlive the returned object. Each object made here begins
// with no knowledge of the mounts.
std::unique_ptr<FileSystem> MakeLinuxFileSystem(SysCalls& Calls) {
    return std::make_unique<LinuxFileSystem>(Calls);
}

FileSystem& RealFileSystem() {
    // Built on the first call, which the language makes safe between threads, and then shared, so
    // what is learned of a mount serves all callers.
    static LinuxFileSystem fs(RealSysCalls());
    return fs;
}

}  // namespace tavrix
