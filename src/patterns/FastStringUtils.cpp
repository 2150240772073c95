#include "FastStringUtils.h"

#include <string>

#include "Searches.h"
#include "SplitByChars.h"

namespace tavrix {

namespace {

constexpr char32_t kStar = U'*';
const Text kStarSet(1, kStar);

int32_t Length(TextView t) {
    return static_cast<int32_t>(t.size());
}

}  // namespace

bool FindPatternParts(int32_t& MatchStart, int32_t& MatchEnd, TSubStrPosArray& Parts,
                      const Text& Source, const Text& Pattern, int32_t SourceLen, bool Tighten,
                      uint32_t StartPos, bool CaseSensitive, bool StarSpans) {
    MatchStart = 0;
    MatchEnd = 0;
    if (static_cast<int64_t>(SourceLen) < static_cast<int64_t>(StartPos) || SourceLen == 0 ||
        Pattern.empty())
        return false;
    if (StartPos == 0 || static_cast<size_t>(SourceLen) > Source.size()) return false;
    const auto start = static_cast<int32_t>(StartPos);  // <= SourceLen, so it fits

    if (Pattern.size() == 1 && Pattern[0] == kStar) {
        MatchStart = start;
        MatchEnd = SourceLen;
        Parts.assign({{start, SourceLen - start + 1}, {SourceLen, 0}});
        return true;
    }

    const TextView source(Source);
    std::vector<TextView> pieces;
    SplitByChars(pieces, TextView(Pattern), TextView(kStarSet));
    const auto P = static_cast<int32_t>(pieces.size());
    const bool beginsStar = Pattern.front() == kStar;
    const bool endsStar = Pattern.back() == kStar;
    Parts.resize(static_cast<size_t>(P + (endsStar ? 1 : 0)));
    if (P == 0) return false;

    auto forward = [&](TextView find, int32_t sourceLen, int32_t from) {
        return SearchForward(source, find, sourceLen, Length(find), from, CaseSensitive);
    };

    // First pass: each piece at its first occurrence after the previous one.
    int32_t pos = start;
    for (int32_t i = 0; i < P; ++i) {
        const int32_t len = Length(pieces[i]);
        const int32_t p = forward(pieces[i], SourceLen, pos);
        if (p == 0) return false;
        Parts[i] = {p, len};
        if (i == 0) MatchStart = p;
        if (i == P - 1) MatchEnd = p + len - 1;
        pos = p + len;
    }

    // Tightening: when piece 0 occurs again within 1 .. LastStart, pull the pieces to the right.
    if (Tighten && P >= 2) {
        const int32_t l0 = Length(pieces[0]);
        const int32_t lastStart = Parts[P - 1].Start;
        if (forward(pieces[0], lastStart, Parts[0].Start + l0) != 0) {
            for (int32_t k = P - 2; k >= 0; --k) {
                const int32_t len = Length(pieces[k]);
                Parts[k].Start = SearchBackward(source, pieces[k], SourceLen, len,
                                                Parts[k + 1].Start - len, CaseSensitive);
            }
            MatchStart = Parts[0].Start;
            if (StarSpans) {
                for (int32_t j = 1; j <= P - 2; ++j)
                    Parts[j].Start =
                        forward(pieces[j], lastStart, Parts[j - 1].Start + Parts[j - 1].Len);
            }
        }
    }

    if (!StarSpans) return true;

    // Spans: rewrite Parts in place, from the end, into the stretches covered by the '*'s.
    const int32_t b = beginsStar ? 1 : 0;
    const int32_t e = endsStar ? 1 : 0;
    const int32_t lastEnd = Parts[P - 1].Start + Parts[P - 1].Len - 1;
    const TSubStrPos tail{lastEnd + 1, SourceLen - lastEnd};
    Parts.resize(static_cast<size_t>(P + b + e));
    int32_t nextStart = Parts[P - 1].Start;
    Parts[P + b + e - 1] = tail;
    if (endsStar) Parts[P + b - 1] = tail;
    for (int32_t i = P - 2; i >= 0; --i) {
        const TSubStrPos cur = Parts[i];
        const int32_t curEnd = cur.Start + cur.Len - 1;
        Parts[b + i] = {curEnd + 1, nextStart - curEnd - 1};
        nextStart = cur.Start;
    }
    if (beginsStar) {
        Parts[0] = {start, nextStart - start};
        MatchStart = start;
    }
    if (endsStar) MatchEnd = SourceLen;
    return true;
}

Text ReplaceByPattern(const Text& Source, const Text& OldPattern, const Text& NewPattern,
                      int32_t MaxCount) {
    const auto sourceLen = static_cast<int32_t>(Source.size());
    const TextView source(Source);
    Text result;
    Text working;  // the new pattern with the placeholders filled so far
    Text scratch;  // the next replace-all pass writes here, then the two swap
    TSubStrPosArray parts;
    int32_t searchStart = 1;
    int32_t count = 0;
    int32_t matchStart = 0;
    int32_t matchEnd = 0;
    while (FindPatternParts(matchStart, matchEnd, parts, Source, OldPattern, sourceLen, true,
                            static_cast<uint32_t>(searchStart), false, true)) {
        result.append(source.substr(static_cast<size_t>(searchStart - 1),
                                    static_cast<size_t>(matchStart - searchStart)));
        working.assign(NewPattern);
        for (size_t k = 1; k < parts.size(); ++k) {
            if (working.find(U"{$") == Text::npos) break;
            // "{$" + k in decimal + "}", built without touching the heap.
            char32_t buffer[16];
            size_t len = 0;
            char digits[12];
            size_t nd = 0;
            for (size_t v = k; v > 0; v /= 10) digits[nd++] = static_cast<char>('0' + v % 10);
            buffer[len++] = U'{';
            buffer[len++] = U'$';
            while (nd > 0) buffer[len++] = static_cast<char32_t>(digits[--nd]);
            buffer[len++] = U'}';
            const TSubStrPos span = parts[k - 1];
            const TextView captured =
                source.substr(static_cast<size_t>(span.Start - 1), static_cast<size_t>(span.Len));
            if (ReplaceAllInto(scratch, working, TextView(buffer, len), captured, true))
                working.swap(scratch);
        }
        result.append(working);
        ++count;
        searchStart = matchEnd + 1;
        if (MaxCount > 0 && count >= MaxCount) break;
        if (searchStart > sourceLen) break;  // nothing left to search; the next call would refuse
    }
    if (searchStart == 1) return Source;
    if (searchStart <= sourceLen)
        result.append(source.substr(static_cast<size_t>(searchStart - 1)));
    return result;
}

}  // namespace tavrix
