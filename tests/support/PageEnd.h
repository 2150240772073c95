// Bytes laid out to end where a page ends, the next page unreadable: a word-at-a-time test that
// reads one byte past them crashes instead of passing by luck.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>
#include <string_view>

namespace tavrix::test {

class TPageEnd {
  public:
    TPageEnd() : page_(static_cast<size_t>(sysconf(_SC_PAGESIZE))) {
        void* p =
            mmap(nullptr, 2 * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) throw std::runtime_error("mmap");
        base_ = static_cast<char*>(p);
        if (mprotect(base_ + page_, page_, PROT_NONE) != 0) throw std::runtime_error("mprotect");
    }
    ~TPageEnd() { munmap(base_, 2 * page_); }
    TPageEnd(const TPageEnd&) = delete;
    TPageEnd& operator=(const TPageEnd&) = delete;

    // Room for Size bytes that end at the page's end.
    char* Room(size_t Size) { return base_ + page_ - Size; }
    // A copy of Bytes that ends at the page's end.
    std::string_view Place(std::string_view Bytes) {
        char* at = Room(Bytes.size());
        if (!Bytes.empty()) std::memcpy(at, Bytes.data(), Bytes.size());
        return {at, Bytes.size()};
    }

  private:
    size_t page_;
    char* base_ = nullptr;
};

}  // namespace tavrix::test
