/*
 * Cuts and cleans paths purely as text; the one thing asked of the system is the current folder,
 * for a relative path in AbsoluteCleanPath.
 */
#include "Path.h"

#include <unistd.h>

#include <climits>
#include <vector>

namespace tavrix {

std::string WithTrailingSlash(std::string Folder) {
    if (Folder.empty() || Folder.back() != '/') Folder.push_back('/');
    return Folder;
}

TPathParts SplitPath(std::string_view Path) {
    const size_t slash = Path.rfind('/');
    // Without a slash the whole path is the name. In each case Folder + Name gives Path back byte
    // for byte.
    if (slash == std::string_view::npos) return {std::string(), std::string(Path)};
    return {std::string(Path.substr(0, slash + 1)), std::string(Path.substr(slash + 1))};
}

std::string AbsoluteCleanPath(std::string_view Path) {
    std::string whole;
    if (Path.empty() || Path[0] != '/') {
        char buffer[PATH_MAX];
        if (getcwd(buffer, sizeof buffer) != nullptr) whole = buffer;
        whole.push_back('/');
    }
    whole.append(Path);
    // These are views into whole, which must not change until out is built.
    std::vector<std::string_view> parts;
    const std::string_view all(whole);
    for (size_t begin = 0; begin < all.size();) {
        size_t end = all.find('/', begin);
        if (end == std::string_view::npos) end = all.size();
        const std::string_view part = all.substr(begin, end - begin);
        if (part == "..") {
            // At the root there is nothing to take away, so "/../a" gives "/a", while
            // "/a/./b//../c" gives "/a/c".
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        begin = end + 1;
    }
    std::string out;
    for (const std::string_view part : parts) out.append("/").append(part);
    return out.empty() ? std::string("/") : out;
}

std::string_view BelowFolder(std::string_view Path, std::string_view Folder) {
    // The result is a view into Path's own bytes and lives no longer than they do.
    return Path.starts_with(Folder) ? Path.substr(Folder.size()) : Path;
}

bool IsHiddenName(std::string_view Name) {
    return !Name.empty() && Name[0] == '.' && !IsDotOrDotDot(Name);
}

}  // namespace tavrix
