// What tests compare of a problem: its words, or "" when there is none.
#pragma once

#include <string>

#include "platform/Problem.h"

namespace tavrix::test {

inline std::string Said(const TProblem& Problem) {
    return Problem ? Problem.Words : std::string();
}

}  // namespace tavrix::test
