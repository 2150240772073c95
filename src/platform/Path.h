// Path helpers shared by every layer. Paths and names are bytes; a folder path that the walk
// hands around ends in "/", and a name never holds one.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "base/Words.h"

namespace tavrix {

// Folder with a "/" appended when it does not end in one already; "" gives "/".
std::string WithTrailingSlash(std::string Folder);

// A path cut behind its last "/": Folder keeps that "/" (and is "" when there is none), Name is
// the rest (and is "" when the path ends in "/").
struct TPathParts {
    std::string Folder;
    std::string Name;
};
TPathParts SplitPath(std::string_view Path);

// Path without the leading Folder (which ends in "/"): "sub/" for Folder + "sub/"; Path as it
// is when it does not begin with Folder.
std::string_view BelowFolder(std::string_view Path, std::string_view Folder);

// Path made absolute (against the process's current folder) and cleaned as text: "." parts and
// repeated "/" go, ".." takes the part before it away (never above "/"), and no "/" ends it but
// the root's. Links are not resolved.
std::string AbsoluteCleanPath(std::string_view Path);

// "." or "..": the folder itself and its parent, listed in every folder.
inline bool IsDotOrDotDot(std::string_view Name) {
    return Name.size() <= 2 && !Name.empty() && Name[0] == '.' && Name.back() == '.';
}

// A name that begins with "." but is not "." or "..": hidden by convention.
bool IsHiddenName(std::string_view Name);

// Whether two names (or folder paths) are the same bytes, a word at a time (base/Words.h).
[[gnu::always_inline]] inline bool SameName(std::string_view A, std::string_view B) {
    return words::Same(A, B);
}

}  // namespace tavrix
