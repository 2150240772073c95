// What the summary line warns about before a run, in the window's own terms: text of the new
// pattern that would stay in the new names as typed, and skips that the extended mode would not
// have. No Qt: the window words them.
#pragma once

#include <string>
#include <vector>

#include "rename/RunOptions.h"

namespace tavrix {

struct TPreviewRow;

// The tokens of the extended mode ("{#:3}", "{date}", "{$1:upper}", "{$0}", ...) in the new
// pattern of Options while the extended mode is off, each once, in the order of the pattern: in
// the default mode they stay in the new names as typed. None when the mode is on. A "{$N}" with
// N from 1 is the default mode's own placeholder and no such token.
std::vector<std::string> ExtendedTokensWhileOff(const TRunOptions& Options);

}  // namespace tavrix
