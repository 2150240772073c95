#include "ProducedNames.h"

#include <algorithm>

namespace tavrix {

uint64_t TNameSet::Hash(std::string_view Name) {
    // FNV-1a, then a final mix; 0 is kept free to mark an empty slot.
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : Name) h = (h ^ c) * 1099511628211ull;
    h ^= h >> 29;
    h *= 0xbf58476d1ce4e5b9ull;
    h ^= h >> 32;
    return h == 0 ? 1 : h;
}

bool TNameSet::Contains(uint64_t h) const {
    if (count_ == 0) return false;
    const size_t mask = slots_.size() - 1;
    for (size_t i = h & mask;; i = (i + 1) & mask) {
        if (slots_[i] == h) return true;
        if (slots_[i] == 0) return false;
    }
}

void TNameSet::Insert(uint64_t h) {
    if ((count_ + 1) * 2 > slots_.size()) {
        std::vector<uint64_t> old = std::move(slots_);
        slots_.assign(old.empty() ? 64 : old.size() * 2, 0);
        count_ = 0;
        for (uint64_t v : old)
            if (v != 0) Insert(v);
    }
    const size_t mask = slots_.size() - 1;
    for (size_t i = h & mask;; i = (i + 1) & mask) {
        if (slots_[i] == h) return;
        if (slots_[i] == 0) {
            slots_[i] = h;
            ++count_;
            return;
        }
    }
}

void TNameSet::Clear() {
    if (count_ == 0) return;
    if (slots_.size() > 4096) {
        std::vector<uint64_t>().swap(slots_);
    } else {
        std::fill(slots_.begin(), slots_.end(), 0);
    }
    count_ = 0;
}

}  // namespace tavrix
