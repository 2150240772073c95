// What a rename run is asked to do, fixed before it starts and never changed during it.
#pragma once

#include <string>
#include <vector>

namespace tavrix {

struct TRunOptions {
    std::string Folder;       // the chosen folder, as the user named it ("/" at the end or not)
    std::string OldPattern;   // '*' any run, '?' one character; chooses and cuts the entries
    std::string NewPattern;   // "{$1}", "{$2}", ... stand for what each '*' matched
    bool SubFolders = false;  // also every folder below (but hidden ones and links)
    bool DryRun = false;      // rename nothing; report what the run would do
};

// A "{$N}" of the new pattern for which the old pattern has no N-th '*': it is not filled, and
// stays in the new name as typed. Works, but is probably not what was meant.
struct TUnfilledPlaceholder {
    std::string Placeholder;  // "{$2}"
    int Stars = 0;            // the runs of '*' the old pattern has
};

// Each unfilled placeholder of Options once, in the order of the new pattern.
std::vector<TUnfilledPlaceholder> UnfilledPlaceholders(const TRunOptions& Options);

}  // namespace tavrix
