// A folder's entries as the kernel lists them (getdents64, a batch at a time), read in place
// from a buffer of the stream's own, through a descriptor of its own: no other reader of the
// folder moves its position (a duplicate of the folder's descriptor would share one), and a
// record costs no lock, no errno and no copy.
#pragma once

#include <dirent.h>
#include <fcntl.h>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

#include "SysCalls.h"
#include "base/Words.h"

namespace tavrix {

class EntryStream {
  public:
    // A stream from the folder's first entry. Null, with Error set to the errno, when it cannot
    // be listed.
    static std::unique_ptr<EntryStream> Open(SysCalls& Calls, int Folder, int& Error) {
        const int fd = Calls.OpenAt(Folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
        if (fd < 0) {
            Error = -fd;
            return nullptr;
        }
        Error = 0;
        return std::unique_ptr<EntryStream>(new EntryStream(Calls, fd));
    }
    static std::unique_ptr<EntryStream> Open(SysCalls& Calls, int Folder) {
        int unused = 0;
        return Open(Calls, Folder, unused);
    }
    ~EntryStream() { calls_.Close(fd_); }
    EntryStream(const EntryStream&) = delete;
    EntryStream& operator=(const EntryStream&) = delete;

    int Fd() const { return fd_; }

    // The next entry and its name, "." and ".." too; null at the end (Error 0) or when the
    // folder cannot be read on (Error: the errno).
    const dirent* Next(std::string_view& Name, int& Error) {
        if (at_ == end_) {
            const long n = calls_.ReadEntries(fd_, buffer_.get(), kBuffer);
            if (n <= 0) {
                Error = n < 0 ? static_cast<int>(-n) : 0;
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

    // The length of E's name. It ends within the record's last eight bytes (its NUL, then at most
    // seven bytes of padding, which need not be zero): the first zero byte there, found a word at a
    // time (words::FirstZero, in either byte order).
    static size_t NameLength(const dirent& E) {
        constexpr size_t kNameAt = offsetof(dirent, d_name);
        const size_t record = E.d_reclen;
        if (record < kNameAt + 8) return std::strlen(E.d_name);
        const size_t from = record - 8 - kNameAt;  // the last word's place in the name
        return from + words::FirstZero(words::Load(E.d_name + from));
    }

  private:
    EntryStream(SysCalls& Calls, int Fd) : calls_(Calls), fd_(Fd) {}

    static constexpr size_t kBuffer = 32 * 1024;  // as glibc's readdir
    SysCalls& calls_;
    int fd_;
    std::unique_ptr<char[]> buffer_ = std::make_unique_for_overwrite<char[]>(kBuffer);
    size_t at_ = 0;
    size_t end_ = 0;
};

// Whether the folder Fd holds nothing but "." and ".." (false when it cannot be listed whole).
bool IsEmptyFolder(SysCalls& Calls, int Fd);

// Whether Name is spelled exactly so in the folder Fd's listing.
bool ListedExactly(SysCalls& Calls, int Fd, std::string_view Name);

}  // namespace tavrix
