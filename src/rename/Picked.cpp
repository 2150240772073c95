/*
 * Splits each path into folder and last name, and opens and identifies each folder spelling once.
 * The absolute folder plus the name forms the entry, so different spellings of one entry collapse
 * into one. Entries that can be looked at then narrow the common folder.
 */
#include "Picked.h"

#include <map>
#include <set>

#include "platform/Path.h"

namespace tavrix {

std::string CommonFolder(const std::string& A, const std::string& B) {
    size_t n = 0;
    while (n < A.size() && n < B.size() && A[n] == B[n]) ++n;
    // For "/a/bc/" and "/a/bd/", n is 4: the search runs back from index 3, finds the slash at 2
    // and yields "/a/".
    const size_t slash = A.find_last_of('/', n == 0 ? 0 : n - 1);
    return slash == std::string::npos ? std::string() : A.substr(0, slash + 1);
}

TPickedEntries PickEntries(FileSystem& Files, const std::vector<std::string>& Paths) {
    TPickedEntries picked;
    std::map<std::string, std::string> folders;  // as named -> absolute ("" cannot be opened)
    std::set<std::string> seen;
    std::set<std::string> holding;
    for (const std::string& given : Paths) {
        std::string path = given;
        while (path.size() > 1 && path.back() == '/') path.pop_back();
        const size_t slash = path.find_last_of('/');
        const std::string typed =
            slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
        const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        // A folder that fails to open or identify keeps its empty value, so later paths under it
        // do not retry.
        auto [at, fresh] = folders.try_emplace(typed);
        if (fresh) {
            std::error_code error;
            TFolderId id;
            std::string absolute;
            if (auto handle = Files.OpenFolder(typed.empty() ? std::string(".") : typed, error);
                handle && !Files.Identify(*handle, id, &absolute))
                at->second = WithTrailingSlash(absolute);
        }
        const std::string& folder = at->second;
        const std::string entry = folder.empty() ? given : folder + name;
        if (!seen.insert(entry).second) continue;
        picked.Entries.push_back(entry);
        TSearchRec rec;
        if (folder.empty() || name.empty() || IsDotOrDotDot(name) || Files.StatEntry(entry, rec))
            continue;
        ++picked.Found;
        holding.insert(folder);
        // The first folder is taken whole, as CommonFolder with the initial empty string would
        // stay empty.
        picked.Folder = picked.Found == 1 ? folder : CommonFolder(picked.Folder, folder);
    }
    picked.Folders = holding.size();
    return picked;
}

}  // namespace tavrix
