// tavrix-cli --edit: the names of the chosen entries typed anew in a text editor.
#pragma once

#include <cstdio>

#include "CliOptions.h"
#include "platform/FileSystem.h"

namespace tavrix {

// Lists the entries Options.Run chooses, hands them to the user's editor and reads back what
// was changed into Options.Run.Edits. On a terminal (without --yes, and not a dry run) it then
// shows the plan and asks. True when the run is to go on; false with Exit set when it ends here
// (said on Err or Out).
bool EditNames(TCliOptions& Options, FileSystem& Files, std::FILE* Out, std::FILE* Err, int& Exit);

}  // namespace tavrix
