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

}  // namespace tavrix
