#include "ListedNames.h"

#include <cstring>

namespace tavrix {

uint32_t TListedNames::Hash(std::string_view Name) {
    // Eight bytes at a time, each word mixed in by a multiplication; the length too, so that
    // names ending in zero bytes of the last word differ from shorter ones.
    uint64_t h = 0x9E3779B97F4A7C15ull ^ Name.size();
    size_t i = 0;
    for (; i + 8 <= Name.size(); i += 8) {
        uint64_t word;
        std::memcpy(&word, Name.data() + i, 8);
        h = (h ^ word) * 0xBF58476D1CE4E5B9ull;
        h ^= h >> 31;
    }
    if (i < Name.size()) {
        uint64_t word = 0;
        std::memcpy(&word, Name.data() + i, Name.size() - i);
        h = (h ^ word) * 0xBF58476D1CE4E5B9ull;
        h ^= h >> 31;
    }
    h *= 0x94D049BB133111EBull;
    const auto folded = static_cast<uint32_t>(h >> 32);
    return folded != 0 ? folded : 1;  // 0 marks a free slot
}

void TListedNames::Add(std::string_view Name) {
    if ((count_ + 1) * 2 > slots_.size()) Grow();
    const uint32_t h = Hash(Name);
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

bool TListedNames::MayHold(uint32_t h) const {
    if (count_ == 0) return false;
    const size_t mask = slots_.size() - 1;
    for (size_t i = h & mask;; i = (i + 1) & mask) {
        if (slots_[i] == h) return true;
        if (slots_[i] == 0) return false;
    }
}

void TListedNames::Grow() {
    std::vector<uint32_t> old(slots_.empty() ? 64 : slots_.size() * 2, 0);
    old.swap(slots_);
    const size_t mask = slots_.size() - 1;
    for (const uint32_t h : old) {
        if (h == 0) continue;
        size_t i = h & mask;
        while (slots_[i] != 0) i = (i + 1) & mask;
        slots_[i] = h;
    }
}

}  // namespace tavrix
