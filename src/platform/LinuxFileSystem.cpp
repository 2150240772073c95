#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "FileSystem.h"
#include "Path.h"

// glibc names the flag in <stdio.h> from 2.28 on; the kernel's value, for older headers.
#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1u << 0)
#endif

namespace tavrix {

namespace {

class LinuxListing final : public DirectoryListing {
  public:
    LinuxListing(DIR* dir, std::string prefix, int32_t mask, bool details)
        : dir_(dir), prefix_(std::move(prefix)), mask_(mask), details_(details) {}
    ~LinuxListing() override {
        if (dir_ != nullptr) closedir(dir_);
    }

    int FindNext(TSearchRec& F) override {
        if (dir_ == nullptr) return kNoMoreFiles;
        for (;;) {
            errno = 0;
            const dirent* e = readdir(dir_);
            if (e == nullptr) return errno != 0 ? errno : kNoMoreFiles;
            if (!prefix_.empty() && std::strncmp(e->d_name, prefix_.c_str(), prefix_.size()) != 0)
                continue;
            if (Fill(*e, F)) return 0;
        }
    }

  private:
    // Builds the record; false when the entry is to be left out (mask, or gone meanwhile).
    bool Fill(const dirent& e, TSearchRec& F) const {
        int32_t attr = 0;
        if (IsHiddenName(e.d_name)) attr |= faHidden;
        struct stat st;
        // lstat is needed for the details (size, time and the read-only bit all come from it) and
        // for the rare file system whose listing does not tell the entry's type.
        const bool needStat = details_ || e.d_type == DT_UNKNOWN;
        if (needStat) {
            if (fstatat(dirfd(dir_), e.d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
                if (errno == ENOENT) return false;  // removed since the listing was read
                if (e.d_type == DT_DIR) attr |= faDirectory;
            } else {
                if (S_ISDIR(st.st_mode)) attr |= faDirectory;
                if (details_) {
                    if ((st.st_mode & S_IWUSR) == 0) attr |= faReadOnly;
                    F.Size = static_cast<int64_t>(st.st_size);
                    F.Time = static_cast<int64_t>(st.st_mtim.tv_sec);
                }
            }
        } else if (e.d_type == DT_DIR) {
            attr |= faDirectory;
        }
        if (!PassesAttrMask(attr, mask_)) return false;
        if (!details_) {
            F.Size = 0;
            F.Time = 0;
        }
        F.Name.assign(e.d_name);
        F.Attr = attr;
        return true;
    }

    DIR* dir_;
    std::string prefix_;
    int32_t mask_;
    bool details_;
};

// Splits "<folder>/<prefix>*.*" into the folder to open and the name prefix.
void SplitPattern(const std::string& pattern, std::string& folder, std::string& prefix) {
    TPathParts parts = SplitPath(pattern);
    folder = parts.Folder.empty() ? std::string(".") : std::move(parts.Folder);
    std::string name = std::move(parts.Name);
    for (const char* suffix : {"*.*", "*"}) {
        const size_t n = std::strlen(suffix);
        if (name.size() >= n && name.compare(name.size() - n, n, suffix) == 0) {
            name.resize(name.size() - n);
            break;
        }
    }
    prefix = std::move(name);
}

int RenameNoReplace(const char* from, const char* to) {
#ifdef SYS_renameat2
    if (syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
    return errno;
#else
    (void)from;
    (void)to;
    return ENOSYS;
#endif
}

// For file systems that refuse RENAME_NOREPLACE: link + unlink for files (link never replaces),
// a rename checked just before for folders and where hard links are not supported.
int FallbackMove(const std::string& from, const std::string& to) {
    struct stat st;
    if (lstat(from.c_str(), &st) != 0) return errno;
    if (!S_ISDIR(st.st_mode)) {
        if (link(from.c_str(), to.c_str()) == 0) {
            if (unlink(from.c_str()) == 0) return 0;
            const int err = errno;
            unlink(to.c_str());  // undo: the entry keeps its old name
            return err;
        }
        if (errno == EEXIST || errno == ENAMETOOLONG || errno == ENOENT || errno == EACCES)
            return errno;
    }
    if (lstat(to.c_str(), &st) == 0) return EEXIST;
    if (errno != ENOENT) return errno;
    return rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// True when both paths name one and the same directory entry: the case-insensitive file
// systems (vfat, ntfs3, casefolded ext4) report the target of a case-only rename as existing.
bool SameEntry(const std::string& from, const std::string& to) {
    struct stat a;
    struct stat b;
    if (lstat(from.c_str(), &a) != 0 || lstat(to.c_str(), &b) != 0) return false;
    if (a.st_dev != b.st_dev || a.st_ino != b.st_ino) return false;
    // One inode with one link (or a folder, which cannot be hard-linked) has only one name, so
    // both paths reach the same entry. Two hard links of one file are two entries: refused.
    return S_ISDIR(a.st_mode) || a.st_nlink == 1;
}

class LinuxFileSystem final : public FileSystem {
  public:
    std::unique_ptr<DirectoryListing> FindFirst(const std::string& PathPattern, int32_t Attr,
                                                bool Details, TSearchRec& F, int& Error) override {
        std::string folder;
        std::string prefix;
        SplitPattern(PathPattern, folder, prefix);
        DIR* dir = opendir(folder.c_str());
        if (dir == nullptr) {
            Error = errno;
            return std::make_unique<LinuxListing>(nullptr, std::string(), Attr, Details);
        }
        auto listing = std::make_unique<LinuxListing>(dir, std::move(prefix), Attr, Details);
        Error = listing->FindNext(F);
        return listing;
    }

    int MoveFile(const std::string& From, const std::string& To) override {
        if (From.empty() || To.empty()) return ENOENT;
        if (From == To) {
            struct stat st;
            return lstat(From.c_str(), &st) == 0 ? 0 : errno;
        }
        const int err = RenameNoReplace(From.c_str(), To.c_str());
        if (err == 0) return 0;
        if (err == EEXIST) {
            if (SameEntry(From, To)) return rename(From.c_str(), To.c_str()) == 0 ? 0 : errno;
            return EEXIST;
        }
        if (err == EINVAL || err == ENOSYS || err == ENOTSUP) {
            // EINVAL is also the answer for a folder moved into itself; the fallback's own
            // rename then fails the same way.
            return FallbackMove(From, To);
        }
        return err;
    }

    int CheckMove(const std::string& From, const std::string& To) override {
        if (From.empty() || To.empty()) return ENOENT;
        struct stat st;
        if (lstat(From.c_str(), &st) != 0) return errno;
        if (From == To) return 0;
        const TPathParts target = SplitPath(To);
        if (target.Name.size() > NAME_MAX) return ENAMETOOLONG;
        if (lstat(To.c_str(), &st) == 0) return SameEntry(From, To) ? 0 : EEXIST;
        if (errno != ENOENT) return errno;
        const std::string& folder = target.Folder.empty() ? std::string(".") : target.Folder;
        return access(folder.c_str(), W_OK | X_OK) == 0 ? 0 : errno;
    }

    int StatEntry(const std::string& Path, TSearchRec& F) override {
        struct stat st;
        if (lstat(Path.c_str(), &st) != 0) return errno;
        const size_t slash = Path.rfind('/', Path.size() > 1 ? Path.size() - 2 : 0);
        F.Name = slash == std::string::npos ? Path : Path.substr(slash + 1);
        F.Attr = 0;
        if (S_ISDIR(st.st_mode)) F.Attr |= faDirectory;
        if ((st.st_mode & S_IWUSR) == 0) F.Attr |= faReadOnly;
        if (IsHiddenName(F.Name)) F.Attr |= faHidden;
        F.Size = static_cast<int64_t>(st.st_size);
        F.Time = static_cast<int64_t>(st.st_mtim.tv_sec);
        return 0;
    }
};

}  // namespace

FileSystem& RealFileSystem() {
    static LinuxFileSystem fs;
    return fs;
}

}  // namespace tavrix
