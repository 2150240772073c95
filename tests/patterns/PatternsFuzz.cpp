// libFuzzer target over the name patterns. Checks the promises the pattern routines make for any
// input, not just the documented rows.
//
// Input: byte 0 = flags, byte 1 = start position, then source, old pattern and new pattern
// separated by '\n'.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "patterns/FastStringUtils.h"
#include "patterns/WildcardMatch.h"

using namespace tavrix;

namespace {

void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

// A full backtracking wildcard match, the reference that WildcardMatch must never be stricter than.
bool FullMatch(const Text& name, const Text& pattern) {
    const size_t n = name.size();
    const size_t m = pattern.size();
    std::vector<char> prev(n + 1, 0);
    std::vector<char> cur(n + 1, 0);
    prev[0] = 1;
    for (size_t j = 1; j <= m; ++j) {
        const char32_t pc = pattern[j - 1];
        cur[0] = pc == U'*' && prev[0];
        for (size_t i = 1; i <= n; ++i) {
            if (pc == U'*')
                cur[i] = prev[i] || cur[i - 1];
            else
                cur[i] = prev[i - 1] && (pc == U'?' || pc == name[i - 1]);
        }
        std::swap(prev, cur);
    }
    return prev[n] != 0;
}

bool HasWildcard(const Text& t) {
    return t.find(U'*') != Text::npos || t.find(U'?') != Text::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const uint8_t flags = data[0];
    const uint32_t startPos = data[1] % 40;
    std::string_view rest(reinterpret_cast<const char*>(data + 2), size - 2);
    std::string_view fields[3];
    for (int k = 0; k < 3; ++k) {
        const size_t cut = rest.find('\n');
        fields[k] = rest.substr(0, cut);
        rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
    }
    const Text source = FromUtf8(fields[0]);
    const Text oldPattern = FromUtf8(fields[1]);
    const Text newPattern = FromUtf8(fields[2]);
    const bool ignoreCase = flags & 1;
    const bool tighten = flags & 2;
    const bool caseSensitive = flags & 4;
    const bool starSpans = flags & 8;

    // The name test never rejects what a full wildcard match accepts (names without wildcards).
    const bool matched = WildcardMatch(source, oldPattern, ignoreCase);
    if (!ignoreCase && !HasWildcard(source) && FullMatch(source, oldPattern))
        Check(matched, "WildcardMatch rejects a name a full match accepts");

    const auto sourceLen = static_cast<int32_t>(source.size());
    int32_t matchStart = -1;
    int32_t matchEnd = -1;
    TSubStrPosArray parts;
    if (FindPatternParts(matchStart, matchEnd, parts, source, oldPattern, sourceLen, tighten,
                         startPos, caseSensitive, starSpans)) {
        Check(static_cast<int64_t>(startPos) <= matchStart, "StartPos <= MatchStart");
        Check(matchStart <= matchEnd, "MatchStart <= MatchEnd");
        Check(matchEnd <= sourceLen, "MatchEnd <= SourceLen");
        for (const TSubStrPos& p : parts) Check(p.Len >= 0, "no negative Len");
        if (starSpans && oldPattern != U"*") {
            // Pieces and '*' stretches joined in pattern order give exactly MatchStart..MatchEnd:
            // walk the pattern with a cursor that must move through the source without a gap.
            int64_t cursor = matchStart;
            size_t star = 0;
            size_t i = 0;
            while (i < oldPattern.size()) {
                if (oldPattern[i] == U'*') {
                    while (i < oldPattern.size() && oldPattern[i] == U'*') ++i;
                    Check(star + 1 < parts.size(), "one element per run of '*'");
                    const TSubStrPos span = parts[star++];
                    Check(span.Start == cursor, "stretch starts where the previous part ended");
                    cursor += span.Len;
                } else {
                    for (; i < oldPattern.size() && oldPattern[i] != U'*'; ++i, ++cursor) {
                        Check(cursor >= 1 && cursor <= sourceLen, "piece inside the source");
                        const char32_t a = source[cursor - 1];
                        const char32_t b = oldPattern[i];
                        Check(caseSensitive ? a == b : UpCase(a) == UpCase(b), "piece text");
                    }
                }
            }
            Check(cursor == static_cast<int64_t>(matchEnd) + 1, "parts end at MatchEnd");
            Check(star + 1 == parts.size(), "exactly one further element");
        }
    }

    // Without any occurrence the builder gives the source back unchanged.
    TSubStrPosArray first;
    int32_t ms = 0;
    int32_t me = 0;
    const bool any =
        FindPatternParts(ms, me, first, source, oldPattern, sourceLen, true, 1, false, true);
    const Text built = ReplaceByPattern(source, oldPattern, newPattern, flags >> 4);
    if (!any) Check(built == source, "ReplaceByPattern returns its source when nothing matches");
    return 0;
}
