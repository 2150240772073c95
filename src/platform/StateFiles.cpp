#include "StateFiles.h"

#include "FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace tavrix {

std::string StateBase() {
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state != nullptr && state[0] == '/') return state;
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') return std::string(home) + "/.local/state";
    return {};
}

std::string ConfigBase() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && config[0] == '/') return config;
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') return std::string(home) + "/.config";
    return {};
}

std::string StateFolder() {
    const std::string base = StateBase();
    return base.empty() ? base : base + "/tavrix";
}

namespace {

class StateFaultCategoryImpl final : public std::error_category {
  public:
    const char* name() const noexcept override { return "tavrix state folder"; }
    std::string message(int Fault) const override {
        switch (static_cast<TStateFault>(Fault)) {
            case TStateFault::NoHome:
                return "no home folder to keep it in ($HOME is not set)";
            case TStateFault::NotAbsolute:
                return "not an absolute folder";
            case TStateFault::Link:
                return "a symbolic link, not a folder of its own";
            case TStateFault::NotFolder:
                return "not a folder";
            case TStateFault::OtherOwner:
                return "belongs to another user";
            case TStateFault::OpenToOthers:
                return "writable by others than its owner";
        }
        return "not a private folder";
    }
};

}  // namespace

const std::error_category& StateFaultCategory() {
    static const StateFaultCategoryImpl category;
    return category;
}

std::error_code make_error_code(TStateFault Fault) {
    return {static_cast<int>(Fault), StateFaultCategory()};
}

std::error_code MakeFolders(const std::string& Path, mode_t Mode) {
    if (Path.empty()) return ErrnoCode(ENOENT);
    for (size_t slash = Path.find('/', 1);; slash = Path.find('/', slash + 1)) {
        const std::string part = Path.substr(0, slash);
        if (mkdir(part.c_str(), Mode) != 0 && errno != EEXIST) return ErrnoCode(errno);
        if (slash == std::string::npos) break;
    }
    struct stat st;
    if (stat(Path.c_str(), &st) != 0) return ErrnoCode(errno);
    return S_ISDIR(st.st_mode) ? std::error_code() : ErrnoCode(ENOTDIR);
}

namespace {

// The byte of a journal that its writer holds locked while it is open (an open file
// description lock: it goes with the process, and two opens in one process do not share it).
constexpr off_t kWritingByte = 0;

TFileStamp StampOf(const struct stat& St) {
    const auto ns = [](const timespec& T) {
        return static_cast<int64_t>(T.tv_sec) * 1'000'000'000 + T.tv_nsec;
    };
    return {static_cast<uint64_t>(St.st_ino), static_cast<uint64_t>(St.st_size), ns(St.st_mtim),
            ns(St.st_ctim)};
}

int LockByte(int Fd, short Type, off_t Byte, bool Test) {
    struct flock lock {};
    lock.l_type = Type;
    lock.l_whence = SEEK_SET;
    lock.l_start = Byte;
    lock.l_len = 1;
    if (Test) {
        if (fcntl(Fd, F_OFD_GETLK, &lock) != 0) return errno;
        return lock.l_type == F_UNLCK ? 0 : EAGAIN;
    }
    return fcntl(Fd, F_OFD_SETLK, &lock) == 0 ? 0 : errno;
}

class MappedAppendFile final : public AppendFile {
  public:
    explicit MappedAppendFile(int fd) : fd_(fd) {}
    ~MappedAppendFile() override { Close(); }

    std::error_code Failure() const override { return failed_; }
    TFileStamp Stamp() const override { return stamp_; }

    std::error_code Close() override {
        if (fd_ < 0) return {};
        std::error_code err;
        if (mapped_ != 0) munmap(Bytes(), mapped_);
        // No room and no bytes: nothing is appended or overwritten after Close.
        Claimed(nullptr, 0);
        Refuse();
        if (ftruncate(fd_, static_cast<off_t>(Size())) != 0) err = ErrnoCode(errno);
        // Nothing changes the file after the cut: its stamp now is the one it keeps.
        struct stat st;
        if (!err && fstat(fd_, &st) == 0) stamp_ = StampOf(st);
        if (close(fd_) != 0 && !err) err = ErrnoCode(errno);
        fd_ = -1;
        return err;
    }

  private:
    char* MoreRoom(size_t Size) override {
        if (failed_ || fd_ < 0) return nullptr;  // nothing after a failure, even what would fit
        if (const int err = Grow(this->Size() + Size + Kept()); err != 0) {
            failed_ = ErrnoCode(err);
            Refuse();
            return nullptr;
        }
        return AppendRoom(Size);
    }

    // Claims the disk space first (posix_fallocate answers ENOSPC), then maps the larger file.
    int Grow(size_t Needed) {
        // Steps of a fixed size: each one is claimed and faulted in at once, which the window
        // must not feel (a step of 1 MiB takes some 20 ms), so steps do not grow with the file.
        // The first steps are small: most runs rename a few files, and a step is claimed,
        // faulted in and, at the end, cut back whole (1 MiB of it was most of a short run's time;
        // 64 KiB still a fifth of the journal's part of a one-file run). One page, then 64 KiB.
        size_t capacity = mapped_;
        while (capacity < Needed)
            capacity = capacity == 0             ? kFirstBlock
                       : capacity < kSecondBlock ? kSecondBlock
                                                 : capacity + kBlock;
        if (const int err = posix_fallocate(fd_, 0, static_cast<off_t>(capacity)); err != 0)
            return err;
        // What lies a block or more behind the end is written: its pages leave this process
        // (they stay in the page cache, dirty, and come back should a byte there be
        // overwritten), so that a long journal does not grow the process by its size.
        if (const size_t written = Size() > kBlock ? (Size() - kBlock) & ~(kPage - 1) : 0;
            written > dropped_) {
            madvise(Bytes() + dropped_, written - dropped_, MADV_DONTNEED);
            dropped_ = written;
        }
        void* map = mapped_ == 0
                        ? mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0)
                        : mremap(Bytes(), mapped_, capacity, MREMAP_MAYMOVE);
        if (map == MAP_FAILED) return errno;
        // Fault the new pages in, writable, in one call rather than one trap a page as the
        // appends reach them (Linux 5.14 and later; older kernels just take the traps).
        madvise(static_cast<char*>(map) + mapped_, capacity - mapped_, kPopulateWrite);
        mapped_ = capacity;
        Claimed(static_cast<char*>(map), capacity);
        return 0;
    }

    static constexpr size_t kFirstBlock = 4096;        // some 90 moves
    static constexpr size_t kSecondBlock = 64 * 1024;  // some 1,500
    static constexpr size_t kPage = 4096;  // (a multiple of the page size: the start of a map)
    static constexpr size_t kBlock = 1024 * 1024;
#ifdef MADV_POPULATE_WRITE
    static constexpr int kPopulateWrite = MADV_POPULATE_WRITE;
#else
    static constexpr int kPopulateWrite = 23;  // the kernel's value, for older headers
#endif
    int fd_;
    size_t mapped_ = 0;   // the map's length (0: none)
    size_t dropped_ = 0;  // bytes from the start no longer resident
    std::error_code failed_;
    TFileStamp stamp_;  // as Close left the file
};

}  // namespace

LineFile::~LineFile() {
    close(fd_);
}

bool LineFile::NextLine(std::string& Line, size_t MaxLine, std::error_code& Error) {
    // The first read is small: most files are opened for their first lines (a journal's header,
    // the first line that tells a journal to prune), and a chunk is zeroed before it is read into.
    constexpr size_t kFirstChunk = 4096;
    constexpr size_t kChunk = 65536;
    Error.clear();
    const auto tooLong = [&Error] {
        Error = ErrnoCode(E2BIG);
        return false;
    };
    for (;;) {
        // A zero byte ends the text: a file written through a map and cut short by a kill ends
        // in the zero bytes of the space claimed ahead.
        const size_t newline = buffer_.find_first_of(std::string_view("\n\0", 2), at_);
        if (newline != std::string::npos && buffer_[newline] == '\0') {
            if (newline - at_ > MaxLine) return tooLong();
            rest_.assign(buffer_, at_, newline - at_);
            at_ = buffer_.size();
            buffer_.clear();
            at_ = 0;
            end_ = true;
            stopped_ = true;
            return false;
        }
        if (newline != std::string::npos) {
            if (newline - at_ > MaxLine) return tooLong();
            Line.assign(buffer_, at_, newline - at_);
            at_ = newline + 1;
            return true;
        }
        if (buffer_.size() - at_ > MaxLine) return tooLong();
        if (end_) {
            if (!stopped_) rest_.assign(buffer_, at_);
            at_ = buffer_.size();
            return false;
        }
        buffer_.erase(0, at_);
        at_ = 0;
        const size_t had = buffer_.size();
        const size_t chunk = read_ ? kChunk : kFirstChunk;
        read_ = true;
        buffer_.resize(had + chunk);
        ssize_t n;
        do {
            n = read(fd_, buffer_.data() + had, chunk);
        } while (n < 0 && errno == EINTR);
        if (n < 0) {
            Error = ErrnoCode(errno);
            return false;
        }
        buffer_.resize(had + static_cast<size_t>(n));
        if (n == 0) end_ = true;
    }
}

TFileStamp LineFile::Stamp() const {
    struct stat st;
    if (fstat(fd_, &st) != 0) return {};
    return StampOf(st);
}

bool LineFile::IsBeingWritten() const {
    return LockByte(fd_, F_RDLCK, kWritingByte, true) != 0;
}

bool LineFile::HoldAgainstWriting() {
    return LockByte(fd_, F_RDLCK, kWritingByte, false) == 0;
}

bool LineFile::HoldAlone() {
    return flock(fd_, LOCK_EX | LOCK_NB) == 0;
}

namespace {

TProblem Problem(std::error_code Code, std::string Words) {
    return {Code, std::move(Words)};
}

// "cannot open PATH: reason" for a system error.
TProblem Failed(const char* What, const std::string& Path, std::error_code Error) {
    return Problem(Error, std::string(What) + " " + Path + ": " + Error.message());
}

// Opens (with Create: makes first) Name in the folder Parent, then checks that it can be
// trusted. Returns the descriptor, or -1 with the reason in Problem (ENOENT when there is no
// such entry).
int OpenTrusted(int Parent, const std::string& Name, const std::string& Path, bool Create,
                TProblem& Out) {
    if (Create && mkdirat(Parent, Name.c_str(), 0700) != 0 && errno != EEXIST) {
        Out = Failed("cannot create", Path, ErrnoCode(errno));
        return -1;
    }
    const int fd = openat(Parent, Name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        const std::error_code err = ErrnoCode(errno);
        struct stat st;
        if (err == std::errc::too_many_symbolic_link_levels ||
            (err == std::errc::not_a_directory &&
             fstatat(Parent, Name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)))
            Out = Problem(TStateFault::Link, Path + " is a symbolic link, not a folder of its own");
        else if (err == std::errc::not_a_directory)
            Out = Problem(TStateFault::NotFolder, Path + " is not a folder");
        else if (err == std::errc::no_such_file_or_directory)
            Out = Problem(err, "there is no " + Path);
        else
            Out = Failed("cannot open", Path, err);
        return -1;
    }
    struct stat st;
    if (fstat(fd, &st) != 0) {
        Out = Failed("cannot open", Path, ErrnoCode(errno));
    } else if (st.st_uid != geteuid()) {
        Out = Problem(TStateFault::OtherOwner, Path + " belongs to another user");
    } else if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        Out = Problem(TStateFault::OpenToOthers, Path + " is writable by others than its owner");
    } else {
        return fd;
    }
    close(fd);
    return -1;
}

}  // namespace

std::unique_ptr<PrivateFolder> PrivateFolder::Open(const std::string& Base,
                                                   const std::vector<std::string>& Below,
                                                   bool Create, TProblem& Out) {
    Out = {};
    if (Base.empty() || Base[0] != '/') {
        Out = Problem(TStateFault::NoHome, "no home folder to keep it in ($HOME is not set)");
        return nullptr;
    }
    if (Create) {
        if (const std::error_code err = MakeFolders(Base, 0700)) {
            Out = Failed("cannot create", Base, err);
            return nullptr;
        }
    }
    // The base is the user's own choice ($XDG_STATE_HOME, ~/.local/state): a link there is
    // followed; below it, nothing is.
    int fd = open(Base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        const std::error_code err = ErrnoCode(errno);
        Out = err == std::errc::no_such_file_or_directory ? Problem(err, "there is no " + Base)
                                                          : Failed("cannot open", Base, err);
        return nullptr;
    }
    std::string path = Base;
    for (const std::string& name : Below) {
        path += "/" + name;
        const int next = OpenTrusted(fd, name, path, Create, Out);
        close(fd);
        if (next < 0) return nullptr;
        fd = next;
    }
    return std::unique_ptr<PrivateFolder>(new PrivateFolder(fd, path));
}

std::unique_ptr<PrivateFolder> PrivateFolder::OpenLast(const std::string& Path, bool Create,
                                                       TProblem& Out) {
    const size_t slash = Path.find_last_of('/');
    if (Path.empty() || Path[0] != '/' || slash + 1 == Path.size()) {
        Out = Problem(TStateFault::NotAbsolute, "not an absolute folder: " + Path);
        return nullptr;
    }
    return Open(slash == 0 ? "/" : Path.substr(0, slash), {Path.substr(slash + 1)}, Create, Out);
}

PrivateFolder::~PrivateFolder() {
    close(fd_);
}

std::vector<std::string> PrivateFolder::FileNames() const {
    std::vector<std::string> names;
    const int own = openat(fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (own < 0) return names;
    DIR* dir = fdopendir(own);
    if (dir == nullptr) {
        close(own);
        return names;
    }
    while (const dirent* e = readdir(dir)) {
        if (e->d_type == DT_DIR) continue;
        if (e->d_type == DT_UNKNOWN) {
            struct stat st;
            if (fstatat(dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 ||
                S_ISDIR(st.st_mode))
                continue;
        }
        names.emplace_back(e->d_name);
    }
    closedir(dir);
    return names;
}

std::unique_ptr<AppendFile> PrivateFolder::Create(const std::string& Name, mode_t Mode,
                                                  std::error_code& Error) {
    const int fd =
        openat(fd_, Name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, Mode);
    if (fd < 0) {
        Error = ErrnoCode(errno);
        return nullptr;
    }
    // Held as being written while it is open: an undo of a run that is still going is refused.
    // (A file system without such locks keeps the journal without the lock.)
    if (const int err = LockByte(fd, F_WRLCK, kWritingByte, false);
        err != 0 && err != EINVAL && err != ENOLCK && err != EOPNOTSUPP) {
        Error = ErrnoCode(err);
        close(fd);
        unlinkat(fd_, Name.c_str(), 0);
        return nullptr;
    }
    Error.clear();
    return std::make_unique<MappedAppendFile>(fd);
}

std::unique_ptr<LineFile> PrivateFolder::OpenFile(const std::string& Name,
                                                  std::error_code& Error) const {
    const int fd = openat(fd_, Name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        Error = ErrnoCode(errno);
        return nullptr;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        Error = S_ISREG(st.st_mode) ? ErrnoCode(errno) : ErrnoCode(EINVAL);
        close(fd);
        return nullptr;
    }
    Error.clear();
    return std::make_unique<LineFile>(fd);
}

std::error_code PrivateFolder::Remove(const std::string& Name) {
    return unlinkat(fd_, Name.c_str(), 0) == 0 ? std::error_code() : ErrnoCode(errno);
}

std::error_code PrivateFolder::Replace(const std::string& Name, std::string_view Bytes) const {
    // Written under a name of this process's own, then renamed over the old file.
    // (One left by a killed process with the same id is written over: O_TRUNC.)
    const std::string temporary = "." + Name + "." + std::to_string(getpid());
    const int fd =
        openat(fd_, temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return ErrnoCode(errno);
    std::error_code err;
    for (size_t done = 0; done < Bytes.size() && !err;) {
        const ssize_t n = write(fd, Bytes.data() + done, Bytes.size() - done);
        if (n < 0 && errno != EINTR) err = ErrnoCode(errno);
        if (n > 0) done += static_cast<size_t>(n);
    }
    if (close(fd) != 0 && !err) err = ErrnoCode(errno);
    if (!err && renameat(fd_, temporary.c_str(), fd_, Name.c_str()) != 0) err = ErrnoCode(errno);
    if (err) unlinkat(fd_, temporary.c_str(), 0);
    return err;
}

std::error_code PrivateFolder::AppendLine(const std::string& Name, std::string_view Line,
                                          size_t MaxSize) const {
    const int fd =
        openat(fd_, Name.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return ErrnoCode(errno);
    std::error_code err;
    struct stat st;
    if (fstat(fd, &st) != 0) {
        err = ErrnoCode(errno);
    } else if (!S_ISREG(st.st_mode)) {
        err = ErrnoCode(EINVAL);
    } else if (MaxSize != 0 && static_cast<size_t>(st.st_size) + Line.size() > MaxSize) {
        err = ErrnoCode(EFBIG);
    } else {
        // One write, so that lines of processes appending at once do not mix (O_APPEND).
        ssize_t n;
        do n = write(fd, Line.data(), Line.size());
        while (n < 0 && errno == EINTR);
        if (n < 0)
            err = ErrnoCode(errno);
        else if (static_cast<size_t>(n) != Line.size())
            err = ErrnoCode(EIO);
    }
    if (close(fd) != 0 && !err) err = ErrnoCode(errno);
    return err;
}

}  // namespace tavrix
