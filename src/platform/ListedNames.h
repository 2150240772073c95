// The names a folder's listing showed, kept as 32-bit hashes: 8 to 16 bytes a name, whatever
// the names' length. A name whose hash is not held was not listed; one whose hash is held may
// have been (two names can share a hash), which only a look-up can tell.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace tavrix {

class TListedNames {
  public:
    // A name's hash, never 0.
    static uint32_t Hash(std::string_view Name);

    void Add(std::string_view Name);
    // False only when no name of this hash was added.
    bool MayHold(uint32_t Hash) const;
    // Starts fetching the memory that MayHold(Hash) will read first.
    void Prefetch(uint32_t Hash) const {
        if (!slots_.empty()) __builtin_prefetch(&slots_[Hash & (slots_.size() - 1)]);
    }

  private:
    void Grow();

    std::vector<uint32_t> slots_;  // 0: free; a power of two in size, at most half in use
    size_t count_ = 0;
};

}  // namespace tavrix
