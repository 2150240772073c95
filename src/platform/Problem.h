// A failure as people are told of it: its code, under the program's one error convention (see
// FileSystem.h), and the words that say what failed where, with the facts a code cannot hold (a
// path, a line number). The code decides; the words are only shown.
#pragma once

#include <string>
#include <system_error>

namespace tavrix {

struct TProblem {
    std::error_code Code;
    std::string Words;

    explicit operator bool() const { return static_cast<bool>(Code); }
};

}  // namespace tavrix
