// Helpers shared by the pattern tests.
#pragma once

#include <string>

#include "patterns/Text.h"

namespace tavrix::test {

inline Text T(const std::string& utf8) {
    return FromUtf8(utf8);
}

}  // namespace tavrix::test
