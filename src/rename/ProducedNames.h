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

#include "platform/HashSlots.h"

namespace tavrix {

class TNameSet : public THashSlots<uint64_t> {
  public:
    static uint64_t Hash(std::string_view Name);
};

}  // namespace tavrix
