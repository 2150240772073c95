// The names a run has produced in the folder being listed.
//
// A listing that is still open can show an entry again under the name the run just gave it; a
// name found here is not handled a second time (without this, "*" -> "{$1}.bak" could rename one
// file over and over). Only a name that passes the run's name test can be met again, so a real
// run keeps only those (usually none: "*.txt" -> "{$1}.ini"); a dry run keeps every name it plans
// to produce, each a target that a later move of the folder would find taken. A folder is listed
// once and all its reports come together, so only the current folder's names are kept, and they are
// kept as 64-bit hashes: 8 bytes a name whatever its length (2 MiB of slots for a folder of 100,000
// files). A listed name meets a produced one's hash by chance about once in a billion runs of that
// size; the cost is one entry left unrenamed, never a lost file.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace tavrix {

class TNameSet {
  public:
    static uint64_t Hash(std::string_view Name);

    bool Empty() const { return count_ == 0; }
    bool Contains(uint64_t Hash) const;
    // Starts fetching the memory that Contains(Hash) and Insert(Hash) will read first.
    void Prefetch(uint64_t Hash) const {
        if (!slots_.empty()) __builtin_prefetch(&slots_[Hash & (slots_.size() - 1)]);
    }
    void Insert(uint64_t Hash);
    // Forgets every name; a big set gives its memory back.
    void Clear();

  private:
    std::vector<uint64_t> slots_;  // open addressing; 0 marks a free slot
    size_t count_ = 0;
};

}  // namespace tavrix
