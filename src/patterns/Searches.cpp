/*
 * Finds a substring at a 1-based position, or replaces its occurrences, with one set of templates
 * serving both code points and ASCII bytes. The public overloads only choose the character type
 * and the case flag; a forward and a backward dispatcher then pick the comparison. Each search
 * clamps its lengths first, since the character comparison itself checks no bounds, and then walks
 * the start positions that still leave room for a full match. Replacement runs the forward search
 * repeatedly and copies the stretches between hits.
 */
#include "Searches.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace tavrix {

namespace {

struct Exact {
    template <typename C>
    bool operator()(C a, C b) const {
        return a == b;
    }
};
struct Folded {
    template <typename C>
    bool operator()(C a, C b) const {
        // Equal characters are settled without folding; otherwise the character type selects the
        // byte or the code point form of UpCase.
        return a == b || UpCase(a) == UpCase(b);
    }
};

// Clamps the lengths to the strings; returns false when nothing can be found.
template <typename C>
bool Clamp(std::basic_string_view<C> source, std::basic_string_view<C> find, int32_t& sourceLen,
           int32_t& findLen) {
    // The minimum is taken in 64 bits so a huge size is not cut before comparing; the result never
    // exceeds the int32_t passed in, so it fits again.
    sourceLen = std::min<int64_t>(sourceLen, static_cast<int64_t>(source.size()));
    findLen = std::min<int64_t>(findLen, static_cast<int64_t>(find.size()));
    // A negative length passes through std::min unchanged and is rejected here, so code after a
    // successful clamp can rely on 1 <= findLen <= sourceLen.
    return findLen >= 1 && sourceLen >= findLen;
}

template <typename C, typename Eq>
bool EqualAt(std::basic_string_view<C> source, std::basic_string_view<C> find, int32_t p,
             int32_t findLen, Eq eq) {
    // Turns the 1-based p into a pointer. Callers must ensure that p >= 1 and that findLen
    // characters fit from there, as nothing below checks it.
    const C* s = source.data() + (p - 1);
    for (int32_t k = 0; k < findLen; ++k)
        if (!eq(s[k], find[k])) return false;
    return true;
}

template <typename C, typename Eq>
int32_t Forward(std::basic_string_view<C> source, std::basic_string_view<C> find, int32_t sourceLen,
                int32_t findLen, int32_t startPos, Eq eq) {
    if (!Clamp(source, find, sourceLen, findLen)) return 0;
    // Last start that leaves room for all of Find: with lengths 10 and 3 it is 8, covering
    // characters 8 to 10. A startPos past it skips the loop and gives 0.
    const int32_t last = sourceLen - findLen + 1;
    for (int32_t p = std::max(startPos, 1); p <= last; ++p)
        if (EqualAt(source, find, p, findLen, eq)) return p;
    return 0;
}

// The case-insensitive forward search folds the first character of Find once and only compares
// the rest where the first one fits.
template <typename C>
int32_t ForwardFolded(std::basic_string_view<C> source, std::basic_string_view<C> find,
                      int32_t sourceLen, int32_t findLen, int32_t startPos) {
    if (!Clamp(source, find, sourceLen, findLen)) return 0;
    const int32_t last = sourceLen - findLen + 1;
    const C first = UpCase(find[0]);
    for (int32_t p = std::max(startPos, 1); p <= last; ++p) {
        if constexpr (std::is_same_v<C, char>) {
            // A first byte that is no letter is looked for with memchr (the usual ".txt").
            if (first < 'A' || first > 'Z') {
                // An upper-cased byte outside A-Z has no other case, so an exact byte search is
                // enough. The count covers the starts p to last only, so a hit always leaves room
                // for the rest of Find.
                const void* hit =
                    std::memchr(source.data() + (p - 1), first, static_cast<size_t>(last - p + 1));
                if (hit == nullptr) return 0;
                // Jumps to the hit, converting its 0-based offset to a 1-based position; if the
                // rest differs, the loop's ++p resumes just after it.
                p = static_cast<int32_t>(static_cast<const char*>(hit) - source.data()) + 1;
            } else if (UpCase(source[p - 1]) != first) {
                continue;
            }
        } else if (UpCase(source[p - 1]) != first) {
            continue;
        }
        // Both views drop one character, so the same p now addresses the second character of the
        // candidate. With findLen 1 nothing is left to compare and the first character alone
        // decides.
        if (EqualAt(source.substr(1), find.substr(1), p, findLen - 1, Folded{})) return p;
    }
    return 0;
}

template <typename C, typename Eq>
int32_t Backward(std::basic_string_view<C> source, std::basic_string_view<C> find,
                 int32_t sourceLen, int32_t findLen, int32_t startPos, Eq eq) {
    if (!Clamp(source, find, sourceLen, findLen)) return 0;
    const int32_t last = sourceLen - findLen + 1;
    int32_t p = startPos;
    // The sum is 64-bit so a startPos near the int32_t maximum cannot overflow. With lengths 10
    // and 3, startPos 9 becomes 8, 8 stays 8, and 7 is kept.
    if (p <= 0 || static_cast<int64_t>(p) + findLen > sourceLen) p = last;
    for (; p >= 1; --p)
        if (EqualAt(source, find, p, findLen, eq)) return p;
    return 0;
}

template <typename C>
int32_t SearchForwardIn(std::basic_string_view<C> Source, std::basic_string_view<C> Find,
                        int32_t SourceLen, int32_t FindLen, int32_t StartPos, bool CaseSensitive) {
    return CaseSensitive ? Forward(Source, Find, SourceLen, FindLen, StartPos, Exact{})
                         : ForwardFolded(Source, Find, SourceLen, FindLen, StartPos);
}

template <typename C>
int32_t SearchBackwardIn(std::basic_string_view<C> Source, std::basic_string_view<C> Find,
                         int32_t SourceLen, int32_t FindLen, int32_t StartPos, bool CaseSensitive) {
    return CaseSensitive ? Backward(Source, Find, SourceLen, FindLen, StartPos, Exact{})
                         : Backward(Source, Find, SourceLen, FindLen, StartPos, Folded{});
}

}  // namespace

int32_t SearchForward(TextView Source, TextView Find, int32_t SourceLen, int32_t FindLen,
                      int32_t StartPos, bool CaseSensitive) {
    return SearchForwardIn(Source, Find, SourceLen, FindLen, StartPos, CaseSensitive);
}

int32_t SearchBackward(TextView Source, TextView Find, int32_t SourceLen, int32_t FindLen,
                       int32_t StartPos, bool CaseSensitive) {
    return SearchBackwardIn(Source, Find, SourceLen, FindLen, StartPos, CaseSensitive);
}

int32_t SearchForward(std::string_view Source, std::string_view Find, int32_t SourceLen,
                      int32_t FindLen, int32_t StartPos, bool CaseSensitive) {
    return SearchForwardIn(Source, Find, SourceLen, FindLen, StartPos, CaseSensitive);
}

int32_t SearchBackward(std::string_view Source, std::string_view Find, int32_t SourceLen,
                       int32_t FindLen, int32_t StartPos, bool CaseSensitive) {
    return SearchBackwardIn(Source, Find, SourceLen, FindLen, StartPos, CaseSensitive);
}

int32_t SearchForward(const Text& Source, const Text& Find, int32_t SourceLen, int32_t FindLen,
                      int32_t StartPos) {
    return SearchForward(TextView(Source), TextView(Find), SourceLen, FindLen, StartPos, true);
}
int32_t SearchForwardNoCase(const Text& Source, const Text& Find, int32_t SourceLen,
                            int32_t FindLen, int32_t StartPos) {
    return SearchForward(TextView(Source), TextView(Find), SourceLen, FindLen, StartPos, false);
}
int32_t SearchBackward(const Text& Source, const Text& Find, int32_t SourceLen, int32_t FindLen,
                       int32_t StartPos) {
    return SearchBackward(TextView(Source), TextView(Find), SourceLen, FindLen, StartPos, true);
}
int32_t SearchBackwardNoCase(const Text& Source, const Text& Find, int32_t SourceLen,
                             int32_t FindLen, int32_t StartPos) {
    return SearchBackward(TextView(Source), TextView(Find), SourceLen, FindLen, StartPos, false);
}

bool ReplaceAllInto(Text& Out, TextView Source, TextView Find, TextView Replace,
                    bool CaseSensitive) {
    // Emptied before the views are read, so none of Source, Find and Replace may point into Out.
    Out.clear();
    if (Find.empty() || Source.size() < Find.size()) return false;
    const auto sourceLen = static_cast<int32_t>(Source.size());
    const auto findLen = static_cast<int32_t>(Find.size());
    int32_t from = 1;
    int32_t p = SearchForward(Source, Find, sourceLen, findLen, from, CaseSensitive);
    if (p == 0) return false;
    while (p != 0) {
        // Copies the untouched stretch before the hit, which is empty when two hits adjoin. For
        // "abcabc" with "bc" replaced by "X", the hits at 2 and 5 each copy one "a", giving
        // "aXaX".
        Out.append(Source.substr(static_cast<size_t>(from - 1), static_cast<size_t>(p - from)));
        Out.append(Replace);
        from = p + findLen;
        p = SearchForward(Source, Find, sourceLen, findLen, from, CaseSensitive);
    }
    // After a hit at the very end, from is size + 1, so substr starts exactly at size, which is
    // allowed and yields an empty tail.
    Out.append(Source.substr(static_cast<size_t>(from - 1)));
    return true;
}

Text ReplaceAll(const Text& Source, const Text& Find, const Text& Replace, bool CaseSensitive) {
    Text out;
    // On false, out is empty and means "no occurrence", not an empty result, so Source is returned
    // instead.
    return ReplaceAllInto(out, Source, Find, Replace, CaseSensitive) ? out : Source;
}

}  // namespace tavrix
