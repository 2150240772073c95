#include "MoveNoReplace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "EntryStream.h"

namespace tavrix {

namespace {

bool IsFlagRefused(int Error) {
    return Error == EINVAL || Error == ENOSYS || Error == ENOTSUP || Error == EOPNOTSUPP;
}

bool IsLinkImpossible(int Error) {
    return Error == EPERM || Error == ENOTSUP || Error == EOPNOTSUPP || Error == ENOSYS ||
           Error == EMLINK;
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

}  // namespace

std::error_code TMover::MoveNotMade(int Errno, int FromDir, int ToDir, dev_t Device,
                                    const std::string& From, const std::string& To,
                                    TMoveNotes* Notes) {
    if (!IsFlagRefused(Errno)) return ErrnoCode(Errno);
    mounts_.NoteFlagRefused(Device);
    return MoveWithoutFlag(FromDir, ToDir, From, To, Notes);
}

// The link is tried first: a file, the common case, costs two calls (two round trips on a
// network), and only a failed link asks what the entry is.
std::error_code TMover::MoveWithoutFlag(int FromDir, int Dir, const std::string& From,
                                        const std::string& To, TMoveNotes* Notes) {
    const int linked = calls_.LinkAt(FromDir, From.c_str(), Dir, To.c_str(), 0);
    if (linked == 0) {
        const int unlinked = calls_.UnlinkAt(FromDir, From.c_str(), 0);
        if (unlinked == 0) return {};
        // Take the new name back, so the entry keeps only its old one.
        if (calls_.UnlinkAt(Dir, To.c_str(), 0) == 0) return ErrnoCode(-unlinked);
        return TMoveFault::BothNames;
    }
    // A folder cannot be linked (EPERM), whatever the file system.
    struct stat st;
    if (const int r = calls_.StatAt(FromDir, From.c_str(), &st, AT_SYMLINK_NOFOLLOW); r < 0)
        return ErrnoCode(-r);
    if (S_ISDIR(st.st_mode)) return MoveOntoReservation(FromDir, Dir, From, To, true, Notes);
    if (!IsLinkImpossible(-linked)) return ErrnoCode(-linked);
    return MoveOntoReservation(FromDir, Dir, From, To, false, Notes);
}

// Dir is the folder of To, FromDir that of From (the same folder for a rename in place).
std::error_code TMover::MoveOntoReservation(int FromDir, int Dir, const std::string& From,
                                            const std::string& To, bool Folder, TMoveNotes* Notes) {
    // The reservation: an empty file or folder of our own under the new name. Creating it fails
    // when the name is taken, so no entry of anyone else can be replaced below.
    if (Notes != nullptr) Notes->Reservation(To);
    if (Folder) {
        if (const int r = calls_.MkdirAt(Dir, To.c_str(), 0700); r < 0) return ErrnoCode(-r);
    } else {
        const int fd = calls_.OpenAt(Dir, To.c_str(),
                                     O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) return ErrnoCode(-fd);
        calls_.Close(fd);
    }
    struct stat reserved;
    if (const int r = calls_.StatAt(Dir, To.c_str(), &reserved, AT_SYMLINK_NOFOLLOW); r < 0)
        return ErrnoCode(-r);  // removed at once by someone else: nothing of ours is left
    const int r = calls_.RenameAt2(FromDir, From.c_str(), Dir, To.c_str(), 0);
    if (r == 0) return {};
    // Remove the reservation, if it is still ours.
    struct stat now;
    if (calls_.StatAt(Dir, To.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
        now.st_dev == reserved.st_dev && now.st_ino == reserved.st_ino)
        calls_.UnlinkAt(Dir, To.c_str(), Folder ? AT_REMOVEDIR : 0);
    // The file system will not rename onto an existing entry (FUSE FAT answers EPERM for a
    // folder): no safe way is left.
    if (-r == EEXIST || -r == ENOTEMPTY || -r == EPERM) return TMoveFault::NoSafeRename;
    return ErrnoCode(-r);
}

std::error_code TMover::MoveThroughTemporaryName(int Dir, dev_t Device, const std::string& From,
                                                 const std::string& To, TMoveNotes* Notes) {
    static std::atomic<unsigned> counter{0};
    std::string temporary;
    std::error_code err;
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = std::string(kTemporaryPrefix) + std::to_string(getpid()) + "-" +
                    std::to_string(counter.fetch_add(1));
        if (Notes != nullptr) Notes->Temporary(temporary);
        err = MoveNoReplace(Dir, Device, From, temporary, Notes);
        if (err != std::errc::file_exists) break;
    }
    if (err) return err;
    err = MoveNoReplace(Dir, Device, temporary, To, Notes);
    if (!err) return {};
    if (MoveNoReplace(Dir, Device, temporary, From, Notes)) return TMoveFault::TemporaryName;
    return err;
}

bool TMover::IsEntryItself(int Dir, const std::string& From, const std::string& To) {
    struct stat a;
    struct stat b;
    if (calls_.StatAt(Dir, From.c_str(), &a, AT_SYMLINK_NOFOLLOW) < 0 ||
        calls_.StatAt(Dir, To.c_str(), &b, AT_SYMLINK_NOFOLLOW) < 0)
        return false;
    if (a.st_dev == b.st_dev && a.st_ino == b.st_ino) return S_ISDIR(a.st_mode) || a.st_nlink == 1;
    return MayBeCaseVariants(From, To) && (a.st_mode & S_IFMT) == (b.st_mode & S_IFMT) &&
           a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
           ListedExactly(calls_, Dir, From) && !ListedExactly(calls_, Dir, To);
}

}  // namespace tavrix
