// What a rename run is asked to do, fixed before it starts and never changed during it.
#pragma once

#include <string>

namespace tavrix {

struct TRunOptions {
    std::string Folder;       // the chosen folder, as the user named it ("/" at the end or not)
    std::string OldPattern;   // '*' any run, '?' one character; chooses and cuts the entries
    std::string NewPattern;   // "{$1}", "{$2}", ... stand for what each '*' matched
    bool SubFolders = false;  // also every folder below (but hidden ones and links)
    bool DryRun = false;      // rename nothing; report what the run would do
};

}  // namespace tavrix
