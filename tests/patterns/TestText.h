// Helpers shared by the pattern tests.
#pragma once

#include <cctype>
#include <string>

#include "patterns/Text.h"

namespace tavrix::test {

inline Text T(const std::string& utf8) {
    return FromUtf8(utf8);
}

// A readable test-row name: letters and digits kept, everything else becomes '_'.
inline std::string RowName(const std::string& raw) {
    std::string out;
    for (unsigned char c : raw) out.push_back(std::isalnum(c) ? static_cast<char>(c) : '_');
    return out.empty() ? std::string("empty") : out;
}

}  // namespace tavrix::test
