// Path helpers shared by every layer. Paths and names are bytes; a folder path that the walk
// hands around ends in "/", and a name never holds one.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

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

// Whether two names (or folder paths) are the same bytes. Names of one folder that differ most
// often differ at their end (an extension), which is compared first, eight bytes at once; a name
// of up to sixteen bytes is two words that may overlap, compared without a call.
[[gnu::always_inline]] inline bool SameName(std::string_view A, std::string_view B) {
    const size_t n = A.size();
    if (n != B.size()) return false;
    const char* const a = A.data();
    const char* const b = B.data();
    const auto word = [](const char* At) {
        uint64_t w;
        std::memcpy(&w, At, 8);
        return w;
    };
    const auto half = [](const char* At) {
        uint32_t w;
        std::memcpy(&w, At, 4);
        return w;
    };
    if (n >= 8) {
        if (word(a + n - 8) != word(b + n - 8)) return false;
        return n <= 16 ? word(a) == word(b) : std::memcmp(a, b, n - 8) == 0;
    }
    if (n >= 4) return half(a + n - 4) == half(b + n - 4) && half(a) == half(b);
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

}  // namespace tavrix
