#include "ProducedNames.h"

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

}  // namespace tavrix
