#include "Path.h"

namespace tavrix {

std::string WithTrailingSlash(std::string Folder) {
    if (Folder.empty() || Folder.back() != '/') Folder.push_back('/');
    return Folder;
}

TPathParts SplitPath(std::string_view Path) {
    const size_t slash = Path.rfind('/');
    if (slash == std::string_view::npos) return {std::string(), std::string(Path)};
    return {std::string(Path.substr(0, slash + 1)), std::string(Path.substr(slash + 1))};
}

bool IsDotOrDotDot(std::string_view Name) {
    return Name == "." || Name == "..";
}

bool IsHiddenName(std::string_view Name) {
    return !Name.empty() && Name[0] == '.' && !IsDotOrDotDot(Name);
}

}  // namespace tavrix
