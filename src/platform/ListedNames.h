// The names a folder's listing showed, kept as 32-bit hashes: 8 to 16 bytes a name, whatever
// the names' length. A name whose hash is not held was not listed; one whose hash is held may
// have been (two names can share a hash), which only a look-up can tell.
#pragma once

#include <cstdint>
#include <string_view>

#include "HashSlots.h"

namespace tavrix {

class TListedNames : public THashSlots<uint32_t> {
  public:
    // A name's hash, never 0. Contains(Hash(Name)) is false only when Name was surely not added.
    static uint32_t Hash(std::string_view Name);
    void Add(std::string_view Name) { Insert(Hash(Name)); }
};

}  // namespace tavrix
