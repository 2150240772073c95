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

namespace {

// The pattern cut at its '*'s, and what every phase of the search needs to know of it.
struct TPatternSearch {
    TextView source;
    const std::vector<TextView>& pieces;
    int32_t sourceLen;
    bool caseSensitive;

    int32_t Count() const { return static_cast<int32_t>(pieces.size()); }
    // The first place of Find within the first Within characters, at or after From; 0: none.
    int32_t Forward(TextView find, int32_t within, int32_t from) const {
        return SearchForward(source, find, within, Length(find), from, caseSensitive);
    }
};

// First phase: each piece at its first occurrence after the previous one. False when a piece is
// missing; Parts holds the pieces found before it.
bool PlacePieces(const TPatternSearch& s, int32_t start, TSubStrPosArray& Parts,
                 int32_t& MatchStart, int32_t& MatchEnd) {
    const int32_t P = s.Count();
    int32_t pos = start;
    for (int32_t i = 0; i < P; ++i) {
        const int32_t len = Length(s.pieces[i]);
        const int32_t p = s.Forward(s.pieces[i], s.sourceLen, pos);
        if (p == 0) return false;
        Parts[i] = {p, len};
        if (i == 0) MatchStart = p;
        if (i == P - 1) MatchEnd = p + len - 1;
        pos = p + len;
    }
    return true;
}

// Second phase: when the first piece occurs again before the last piece, every piece but the
// last moves to its latest place before the next one (and with StarSpans the middle pieces move
// forward again to their earliest place after the previous one).
void TightenPieces(const TPatternSearch& s, TSubStrPosArray& Parts, int32_t& MatchStart,
                   bool StarSpans) {
    const int32_t P = s.Count();
    const int32_t l0 = Length(s.pieces[0]);
    const int32_t lastStart = Parts[P - 1].Start;
    if (s.Forward(s.pieces[0], lastStart, Parts[0].Start + l0) == 0) return;
    for (int32_t k = P - 2; k >= 0; --k) {
        const int32_t len = Length(s.pieces[k]);
        Parts[k].Start = SearchBackward(s.source, s.pieces[k], s.sourceLen, len,
                                        Parts[k + 1].Start - len, s.caseSensitive);
    }
    MatchStart = Parts[0].Start;
    if (StarSpans) {
        for (int32_t j = 1; j <= P - 2; ++j)
            Parts[j].Start =
                s.Forward(s.pieces[j], lastStart, Parts[j - 1].Start + Parts[j - 1].Len);
    }
}

// Third phase: rewrites Parts in place, from the end, into the stretches covered by the '*'s,
// followed by the text after the last piece.
void PiecesToSpans(const TPatternSearch& s, int32_t start, bool beginsStar, bool endsStar,
                   TSubStrPosArray& Parts, int32_t& MatchStart, int32_t& MatchEnd) {
    const int32_t P = s.Count();
    const int32_t b = beginsStar ? 1 : 0;
    const int32_t e = endsStar ? 1 : 0;
    const int32_t lastEnd = Parts[P - 1].Start + Parts[P - 1].Len - 1;
    const TSubStrPos tail{lastEnd + 1, s.sourceLen - lastEnd};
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
    if (endsStar) MatchEnd = s.sourceLen;
}

}  // namespace

TPreparedPattern::TPreparedPattern(Text Pattern) : pattern_(std::move(Pattern)) {
    SplitByChars(pieces_, TextView(pattern_), TextView(kStarSet));
}

bool FindPatternParts(int32_t& MatchStart, int32_t& MatchEnd, TSubStrPosArray& Parts,
                      const Text& Source, const TPreparedPattern& Pattern, int32_t SourceLen,
                      bool Tighten, uint32_t StartPos, bool CaseSensitive, bool StarSpans) {
    MatchStart = 0;
    MatchEnd = 0;
    const Text& pattern = Pattern.Pattern();
    if (static_cast<int64_t>(SourceLen) < static_cast<int64_t>(StartPos) || SourceLen == 0 ||
        pattern.empty())
        return false;
    if (StartPos == 0 || static_cast<size_t>(SourceLen) > Source.size()) return false;
    const auto start = static_cast<int32_t>(StartPos);  // <= SourceLen, so it fits

    if (pattern.size() == 1 && pattern[0] == kStar) {
        MatchStart = start;
        MatchEnd = SourceLen;
        Parts.assign({{start, SourceLen - start + 1}, {SourceLen, 0}});
        return true;
    }

    const TPatternSearch s{TextView(Source), Pattern.Pieces(), SourceLen, CaseSensitive};
    const bool beginsStar = pattern.front() == kStar;
    const bool endsStar = pattern.back() == kStar;
    Parts.resize(static_cast<size_t>(s.Count() + (endsStar ? 1 : 0)));
    if (s.Count() == 0) return false;

    if (!PlacePieces(s, start, Parts, MatchStart, MatchEnd)) return false;
    if (Tighten && s.Count() >= 2) TightenPieces(s, Parts, MatchStart, StarSpans);
    if (StarSpans) PiecesToSpans(s, start, beginsStar, endsStar, Parts, MatchStart, MatchEnd);
    return true;
}

bool FindPatternParts(int32_t& MatchStart, int32_t& MatchEnd, TSubStrPosArray& Parts,
                      const Text& Source, const Text& Pattern, int32_t SourceLen, bool Tighten,
                      uint32_t StartPos, bool CaseSensitive, bool StarSpans) {
    return FindPatternParts(MatchStart, MatchEnd, Parts, Source, TPreparedPattern(Pattern),
                            SourceLen, Tighten, StartPos, CaseSensitive, StarSpans);
}

namespace {

// Fills "{$1}", "{$2}", ... of NewPattern with the stretches of Source that Spans name; Scratch
// is working room that keeps its memory from one call to the next.
void FillPlaceholders(Text& Result, Text& Scratch, const Text& NewPattern, TextView Source,
                      const TSubStrPosArray& Spans) {
    Result.assign(NewPattern);
    for (size_t k = 1; k < Spans.size(); ++k) {
        if (Result.find(U"{$") == Text::npos) break;
        // "{$" + k in decimal + "}", built without touching the heap.
        char32_t placeholder[16];
        size_t len = 0;
        char digits[12];
        size_t nd = 0;
        for (size_t v = k; v > 0; v /= 10) digits[nd++] = static_cast<char>('0' + v % 10);
        placeholder[len++] = U'{';
        placeholder[len++] = U'$';
        while (nd > 0) placeholder[len++] = static_cast<char32_t>(digits[--nd]);
        placeholder[len++] = U'}';
        const TSubStrPos span = Spans[k - 1];
        const TextView captured =
            Source.substr(static_cast<size_t>(span.Start - 1), static_cast<size_t>(span.Len));
        if (ReplaceAllInto(Scratch, Result, TextView(placeholder, len), captured, true))
            Result.swap(Scratch);
    }
}

}  // namespace

int32_t StarRuns(std::string_view Pattern) {
    int32_t runs = 0;
    for (size_t i = 0; i < Pattern.size(); ++i)
        if (Pattern[i] == '*' && (i == 0 || Pattern[i - 1] != '*')) ++runs;
    return runs;
}

namespace {

bool PlaceholderChar(char32_t C) {
    return C == U'{' || C == U'$' || C == U'}';
}

}  // namespace

TPatternReplacer::TPatternReplacer(Text OldPattern, Text NewPattern)
    : old_(std::move(OldPattern)), new_(std::move(NewPattern)) {
    // "{$k}": k in decimal, as FillPlaceholders writes it (no leading zero, at most 9 digits).
    size_t text = 0;
    for (size_t i = 0; i < new_.size(); ++i) {
        if (!PlaceholderChar(new_[i])) continue;
        size_t end = i + 2;
        int32_t k = 0;
        if (new_[i] == U'{' && end < new_.size() && new_[i + 1] == U'$' && new_[end] != U'0') {
            for (; end < new_.size() && end - i < 11 && new_[end] >= U'0' && new_[end] <= U'9';
                 ++end)
                k = k * 10 + static_cast<int32_t>(new_[end] - U'0');
        }
        if (k == 0 || end >= new_.size() || new_[end] != U'}') {
            newPieces_.clear();  // a '{', '$' or '}' of its own: only the general way is exact
            return;
        }
        if (i > text) newPieces_.push_back({0, text, i - text});
        newPieces_.push_back({k, i, end + 1 - i});
        i = end;
        text = end + 1;
    }
    if (text < new_.size()) newPieces_.push_back({0, text, new_.size() - text});
    if (newPieces_.empty()) newPieces_.push_back({0, 0, 0});
}

// FillPlaceholders replaces "{$1}" everywhere, then "{$2}" in the result, and so on, so text
// that one placeholder brings in can make another. When no text brought in has a '{', '$' or
// '}', and the pattern has none but in its placeholders, none can form, and the result is the
// pattern's pieces in order: appended here without the passes. False: the passes are needed.
bool TPatternReplacer::AppendFilledPlainly(TextView Source) {
    if (newPieces_.empty()) return false;
    const auto spans = static_cast<int32_t>(parts_.size());
    for (const TNewPiece& piece : newPieces_) {
        if (piece.Placeholder == 0 || piece.Placeholder >= spans) continue;
        const TSubStrPos span = parts_[static_cast<size_t>(piece.Placeholder - 1)];
        for (int32_t i = 0; i < span.Len; ++i)
            if (PlaceholderChar(Source[static_cast<size_t>(span.Start - 1 + i)])) return false;
    }
    for (const TNewPiece& piece : newPieces_) {
        if (piece.Placeholder == 0 || piece.Placeholder >= spans) {
            result_.append(new_, piece.Start, piece.Len);
        } else {
            const TSubStrPos span = parts_[static_cast<size_t>(piece.Placeholder - 1)];
            result_.append(
                Source.substr(static_cast<size_t>(span.Start - 1), static_cast<size_t>(span.Len)));
        }
    }
    return true;
}

TextView TPatternReplacer::Replace(const Text& Source, int32_t MaxCount) {
    const auto sourceLen = static_cast<int32_t>(Source.size());
    const TextView source(Source);
    result_.clear();
    int32_t searchStart = 1;
    int32_t count = 0;
    int32_t matchStart = 0;
    int32_t matchEnd = 0;
    while (FindPatternParts(matchStart, matchEnd, parts_, Source, old_, sourceLen, true,
                            static_cast<uint32_t>(searchStart), false, true)) {
        result_.append(source.substr(static_cast<size_t>(searchStart - 1),
                                     static_cast<size_t>(matchStart - searchStart)));
        if (!AppendFilledPlainly(source)) {
            FillPlaceholders(working_, scratch_, new_, source, parts_);
            result_.append(working_);
        }
        ++count;
        searchStart = matchEnd + 1;
        if (MaxCount > 0 && count >= MaxCount) break;
        if (searchStart > sourceLen) break;  // nothing left to search; the next call would refuse
    }
    if (searchStart == 1) return source;
    if (searchStart <= sourceLen)
        result_.append(source.substr(static_cast<size_t>(searchStart - 1)));
    return result_;
}

Text ReplaceByPattern(const Text& Source, const Text& OldPattern, const Text& NewPattern,
                      int32_t MaxCount) {
    TPatternReplacer replacer(OldPattern, NewPattern);
    return Text(replacer.Replace(Source, MaxCount));
}

}  // namespace tavrix
