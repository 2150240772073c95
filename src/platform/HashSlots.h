// A set of hash values, never 0, by open addressing: linear probing in a table whose size is a
// power of two, kept at most half full. What the values stand for, and what it means when two
// things share one, is for the user of the set to say.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace tavrix {

template <typename H>
class THashSlots {
  public:
    bool Empty() const { return count_ == 0; }

    bool Contains(H Hash) const {
        if (count_ == 0) return false;
        const size_t mask = slots_.size() - 1;
        for (size_t i = Hash & mask;; i = (i + 1) & mask) {
            if (slots_[i] == Hash) return true;
            if (slots_[i] == 0) return false;
        }
    }

    // Starts fetching the memory that Contains(Hash) and Insert(Hash) will read first.
    void Prefetch(H Hash) const {
        if (!slots_.empty()) __builtin_prefetch(&slots_[Hash & (slots_.size() - 1)]);
    }

    void Insert(H Hash) {
        if ((count_ + 1) * 2 > slots_.size()) Grow();
        const size_t mask = slots_.size() - 1;
        for (size_t i = Hash & mask;; i = (i + 1) & mask) {
            if (slots_[i] == Hash) return;
            if (slots_[i] == 0) {
                slots_[i] = Hash;
                ++count_;
                return;
            }
        }
    }

    // Forgets every value; a big table gives its memory back.
    void Clear() {
        if (count_ == 0) return;
        if (slots_.size() > 4096) {
            std::vector<H>().swap(slots_);
        } else {
            std::fill(slots_.begin(), slots_.end(), H{0});
        }
        count_ = 0;
    }

  private:
    void Grow() {
        std::vector<H> old(slots_.empty() ? 64 : slots_.size() * 2, H{0});
        old.swap(slots_);
        const size_t mask = slots_.size() - 1;
        for (const H h : old) {
            if (h == 0) continue;
            size_t i = h & mask;
            while (slots_[i] != 0) i = (i + 1) & mask;
            slots_[i] = h;
        }
    }

    std::vector<H> slots_;  // 0 marks a free slot
    size_t count_ = 0;
};

}  // namespace tavrix
