#include "StateFiles.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace tavrix {

std::string StateFolder() {
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state != nullptr && state[0] == '/') return std::string(state) + "/tavrix";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') return std::string(home) + "/.local/state/tavrix";
    return {};
}

int MakeFolders(const std::string& Path, mode_t Mode) {
    if (Path.empty()) return ENOENT;
    for (size_t slash = Path.find('/', 1);; slash = Path.find('/', slash + 1)) {
        const std::string part = Path.substr(0, slash);
        if (mkdir(part.c_str(), Mode) != 0 && errno != EEXIST) return errno;
        if (slash == std::string::npos) break;
    }
    struct stat st;
    if (stat(Path.c_str(), &st) != 0) return errno;
    return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

namespace {

class MappedAppendFile final : public AppendFile {
  public:
    explicit MappedAppendFile(int fd) : fd_(fd) {}
    ~MappedAppendFile() override { Close(); }

    int Append(std::string_view Bytes) override {
        if (failed_ != 0) return failed_;
        if (size_ + Bytes.size() > capacity_) {
            if (const int err = Grow(size_ + Bytes.size()); err != 0) return failed_ = err;
        }
        std::memcpy(map_ + size_, Bytes.data(), Bytes.size());
        size_ += Bytes.size();
        return 0;
    }

    void Overwrite(size_t Offset, char Byte) override {
        if (Offset < size_) map_[Offset] = Byte;
    }

    size_t Size() const override { return size_; }

    int Close() override {
        if (fd_ < 0) return 0;
        int err = 0;
        if (map_ != nullptr) munmap(map_, capacity_);
        map_ = nullptr;
        if (ftruncate(fd_, static_cast<off_t>(size_)) != 0) err = errno;
        if (close(fd_) != 0 && err == 0) err = errno;
        fd_ = -1;
        return err;
    }

  private:
    // Claims the disk space first (posix_fallocate answers ENOSPC), then maps the larger file.
    int Grow(size_t Needed) {
        // Steps of a fixed size: each one is claimed and faulted in at once, which the window
        // must not feel (a step of 1 MiB takes some 20 ms), so steps do not grow with the file.
        size_t capacity = capacity_;
        while (capacity < Needed) capacity += kBlock;
        if (const int err = posix_fallocate(fd_, 0, static_cast<off_t>(capacity)); err != 0)
            return err;
        void* map = map_ == nullptr
                        ? mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0)
                        : mremap(map_, capacity_, capacity, MREMAP_MAYMOVE);
        if (map == MAP_FAILED) return errno;
        // Fault the new pages in, writable, in one call rather than one trap a page as the
        // appends reach them (Linux 5.14 and later; older kernels just take the traps).
        madvise(static_cast<char*>(map) + capacity_, capacity - capacity_, kPopulateWrite);
        map_ = static_cast<char*>(map);
        capacity_ = capacity;
        return 0;
    }

    static constexpr size_t kBlock = 1024 * 1024;
#ifdef MADV_POPULATE_WRITE
    static constexpr int kPopulateWrite = MADV_POPULATE_WRITE;
#else
    static constexpr int kPopulateWrite = 23;  // the kernel's value, for older headers
#endif
    int fd_;
    char* map_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
    int failed_ = 0;
};

}  // namespace

std::unique_ptr<AppendFile> CreateAppendFile(const std::string& Path, mode_t Mode, int& Error) {
    const int fd = open(Path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, Mode);
    if (fd < 0) {
        Error = errno;
        return nullptr;
    }
    Error = 0;
    return std::make_unique<MappedAppendFile>(fd);
}

int ReadWholeFile(const std::string& Path, std::string& Bytes) {
    const int fd = open(Path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    Bytes.clear();
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            close(fd);
            return err;
        }
        if (n == 0) break;
        Bytes.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    return 0;
}

int RemoveFile(const std::string& Path) {
    return unlink(Path.c_str()) == 0 ? 0 : errno;
}

}  // namespace tavrix
