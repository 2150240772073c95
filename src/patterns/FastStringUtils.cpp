#include "FastStringUtils.h"

#include <bit>
#include <cassert>
#include <cstring>
#include <string>
#include <type_traits>

#include "Searches.h"
#include "SplitByChars.h"
#include "base/Words.h"

namespace tavrix {

namespace {

constexpr char32_t kStar = U'*';
const Text kStarSet(1, kStar);

// The pattern cut at its '*'s, and what every phase of the search needs to know of it; on code
// points, or on the bytes of ASCII texts.
template <typename C>
struct TPatternSearch {
    using View = std::basic_string_view<C>;
    View source;
    const std::vector<View>& pieces;
    int32_t sourceLen;
    bool caseSensitive;

    int32_t Count() const { return static_cast<int32_t>(pieces.size()); }
    // The first place of Find within the first Within characters, at or after From; 0: none.
    int32_t Forward(View find, int32_t within, int32_t from) const {
        return SearchForward(source, find, within, Length(find), from, caseSensitive);
    }
    int32_t Backward(View find, int32_t from) const {
        return SearchBackward(source, find, sourceLen, Length(find), from, caseSensitive);
    }
    static int32_t Length(View t) { return static_cast<int32_t>(t.size()); }
};

// First phase: each piece at its first occurrence after the previous one. False when a piece is
// missing; Parts holds the pieces found before it.
template <typename C>
bool PlacePieces(const TPatternSearch<C>& s, int32_t start, TSubStrPosArray& Parts,
                 int32_t& MatchStart, int32_t& MatchEnd) {
    const int32_t P = s.Count();
    int32_t pos = start;
    for (int32_t i = 0; i < P; ++i) {
        const int32_t len = s.Length(s.pieces[i]);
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
template <typename C>
void TightenPieces(const TPatternSearch<C>& s, TSubStrPosArray& Parts, int32_t& MatchStart,
                   bool StarSpans) {
    const int32_t P = s.Count();
    const int32_t l0 = s.Length(s.pieces[0]);
    const int32_t lastStart = Parts[P - 1].Start;
    if (s.Forward(s.pieces[0], lastStart, Parts[0].Start + l0) == 0) return;
    for (int32_t k = P - 2; k >= 0; --k) {
        const int32_t len = s.Length(s.pieces[k]);
        Parts[k].Start = s.Backward(s.pieces[k], Parts[k + 1].Start - len);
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
template <typename C>
void PiecesToSpans(const TPatternSearch<C>& s, int32_t start, bool beginsStar, bool endsStar,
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

// FindPatternParts on the pattern Pattern cut into Pieces, both of the source's kind.
template <typename C>
bool FindParts(int32_t& MatchStart, int32_t& MatchEnd, TSubStrPosArray& Parts,
               std::basic_string_view<C> Source, std::basic_string_view<C> Pattern,
               const std::vector<std::basic_string_view<C>>& Pieces, int32_t SourceLen,
               bool Tighten, uint32_t StartPos, bool CaseSensitive, bool StarSpans) {
    constexpr C kStarChar = static_cast<C>('*');
    MatchStart = 0;
    MatchEnd = 0;
    if (static_cast<int64_t>(SourceLen) < static_cast<int64_t>(StartPos) || SourceLen == 0 ||
        Pattern.empty())
        return false;
    if (StartPos == 0 || static_cast<size_t>(SourceLen) > Source.size()) return false;
    const auto start = static_cast<int32_t>(StartPos);  // <= SourceLen, so it fits

    if (Pattern.size() == 1 && Pattern[0] == kStarChar) {
        MatchStart = start;
        MatchEnd = SourceLen;
        Parts.assign({{start, SourceLen - start + 1}, {SourceLen, 0}});
        return true;
    }

    const TPatternSearch<C> s{Source, Pieces, SourceLen, CaseSensitive};
    const bool beginsStar = Pattern.front() == kStarChar;
    const bool endsStar = Pattern.back() == kStarChar;
    // A failed search leaves Parts sized for the pattern; the spans need one more element when
    // the pattern begins with '*', taken at once, so that the searches of a run after its first
    // never grow Parts again.
    const auto sized = static_cast<size_t>(s.Count() + (endsStar ? 1 : 0));
    Parts.resize(StarSpans && beginsStar ? sized + 1 : sized);
    if (s.Count() == 0 || !PlacePieces(s, start, Parts, MatchStart, MatchEnd)) {
        Parts.resize(sized);
        return false;
    }
    if (Tighten && s.Count() >= 2) TightenPieces(s, Parts, MatchStart, StarSpans);
    if (StarSpans) PiecesToSpans(s, start, beginsStar, endsStar, Parts, MatchStart, MatchEnd);
    return true;
}

}  // namespace

TPreparedPattern::TPreparedPattern(Text Pattern) : pattern_(std::move(Pattern)) {
    SplitByChars(pieces_, TextView(pattern_), TextView(kStarSet));
    ascii_ = IsAscii(TextView(pattern_));
    if (!ascii_) return;
    bytes_.assign(pattern_.begin(), pattern_.end());
    for (const TextView piece : pieces_)
        bytePieces_.push_back(std::string_view(bytes_).substr(
            static_cast<size_t>(piece.data() - pattern_.data()), piece.size()));
}

bool FindPatternParts(int32_t& MatchStart, int32_t& MatchEnd, TSubStrPosArray& Parts,
                      const Text& Source, const TPreparedPattern& Pattern, int32_t SourceLen,
                      bool Tighten, uint32_t StartPos, bool CaseSensitive, bool StarSpans) {
    return FindParts(MatchStart, MatchEnd, Parts, TextView(Source), TextView(Pattern.Pattern()),
                     Pattern.Pieces(), SourceLen, Tighten, StartPos, CaseSensitive, StarSpans);
}

bool FindPatternParts(int32_t& MatchStart, int32_t& MatchEnd, TSubStrPosArray& Parts,
                      std::string_view Source, const TPreparedPattern& Pattern, int32_t SourceLen,
                      bool Tighten, uint32_t StartPos, bool CaseSensitive, bool StarSpans) {
    if (!Pattern.Ascii()) return false;
    return FindParts(MatchStart, MatchEnd, Parts, Source, Pattern.Bytes(), Pattern.BytePieces(),
                     SourceLen, Tighten, StartPos, CaseSensitive, StarSpans);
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

template <typename C>
bool PlaceholderChar(C c) {
    return c == C('{') || c == C('$') || c == C('}');
}

}  // namespace

// "{$k}": k in decimal, as FillPlaceholders writes it (no leading zero, at most 9 digits). The
// pattern's '{', '$', '}' and digits are ASCII, so its code points and its UTF-8 bytes are cut
// at the same characters.
template <typename C>
void TPatternReplacer::CutNewPattern(std::basic_string_view<C> Pattern,
                                     std::vector<TNewPiece>& Pieces) {
    size_t text = 0;
    for (size_t i = 0; i < Pattern.size(); ++i) {
        if (!PlaceholderChar(Pattern[i])) continue;
        size_t end = i + 2;
        int32_t k = 0;
        if (Pattern[i] == C('{') && end < Pattern.size() && Pattern[i + 1] == C('$') &&
            Pattern[end] != C('0')) {
            for (; end < Pattern.size() && end - i < 11 && Pattern[end] >= C('0') &&
                   Pattern[end] <= C('9');
                 ++end)
                k = k * 10 + static_cast<int32_t>(Pattern[end] - C('0'));
        }
        if (k == 0 || end >= Pattern.size() || Pattern[end] != C('}')) {
            Pieces.clear();  // a '{', '$' or '}' of its own: only the general way is exact
            return;
        }
        if (i > text) Pieces.push_back({0, text, i - text});
        Pieces.push_back({k, i, end + 1 - i});
        i = end;
        text = end + 1;
    }
    if (text < Pattern.size()) Pieces.push_back({0, text, Pattern.size() - text});
    if (Pieces.empty()) Pieces.push_back({0, 0, 0});
}

TPatternReplacer::TPatternReplacer(Text OldPattern, Text NewPattern)
    : old_(std::move(OldPattern)), new_(std::move(NewPattern)), newBytes_(ToUtf8(new_)) {
    CutNewPattern(TextView(new_), newPieces_);
    CutNewPattern(std::string_view(newBytes_), newBytePieces_);
    const std::string_view old = old_.Bytes();
    afterStar_ = old_.Ascii() && old.size() >= 2 && old[0] == '*' && old.find('*', 1) == old.npos &&
                 !newBytePieces_.empty();
    if (afterStar_) {
        const std::string_view text = old.substr(1);
        const char first = UpCase(text[0]);
        if (first < 'A' || first > 'Z') {
            upperText_.assign(text);
            for (char& c : upperText_) c = UpCase(c);
            // FindText's one-word compare lays the text out from the word's lowest byte, as a
            // name's bytes load in little-endian order; in the other order it compares bytes.
            if (upperText_.size() <= 8 && std::endian::native == std::endian::little) {
                for (size_t i = 0; i < upperText_.size(); ++i) {
                    const auto c = static_cast<unsigned char>(upperText_[i]);
                    textWord_ |= uint64_t{c} << (8 * i);
                    textFold_ |= uint64_t{c >= 'A' && c <= 'Z' ? 0xDFu : 0xFFu} << (8 * i);
                }
            }
        }
        size_t end = 0;
        for (const TNewPiece& piece : newBytePieces_)
            if (piece.Placeholder == 1) end = piece.Start + piece.Len;
        const std::string_view fixed = std::string_view(newBytes_).substr(end);
        if (fixed.size() >= old.size() - 1 && IsAscii(fixed)) fixedEnd_ = fixed.size();
    }
}

// FillPlaceholders replaces "{$1}" everywhere, then "{$2}" in the result, and so on, so text
// that one placeholder brings in can make another. When the pattern has no '{', '$' or '}' but
// in its placeholders, the only '{' in the text are those of placeholders not yet replaced, each
// still followed by its own "$k}", and of the text brought in: when that has none, no placeholder
// can form, and the result is the pattern's pieces in order, appended here without the passes.
// False: the passes are needed.
template <typename C>
bool TPatternReplacer::AppendFilledPlainly(std::basic_string_view<C> Source,
                                           std::basic_string_view<C> NewPattern,
                                           const std::vector<TNewPiece>& Pieces,
                                           std::basic_string<C>& Result) {
    if (Pieces.empty()) return false;
    const auto spans = static_cast<int32_t>(parts_.size());
    for (const TNewPiece& piece : Pieces) {
        if (piece.Placeholder == 0 || piece.Placeholder >= spans) continue;
        const TSubStrPos span = parts_[static_cast<size_t>(piece.Placeholder - 1)];
        const auto captured =
            Source.substr(static_cast<size_t>(span.Start - 1), static_cast<size_t>(span.Len));
        if (captured.find(C('{')) != captured.npos) return false;
    }
    for (const TNewPiece& piece : Pieces) {
        if (piece.Placeholder == 0 || piece.Placeholder >= spans) {
            Result.append(NewPattern.substr(piece.Start, piece.Len));
        } else {
            const TSubStrPos span = parts_[static_cast<size_t>(piece.Placeholder - 1)];
            Result.append(
                Source.substr(static_cast<size_t>(span.Start - 1), static_cast<size_t>(span.Len)));
        }
    }
    return true;
}

template <typename C>
TPatternReplacer::TReplaced TPatternReplacer::ReplaceInto(
    std::basic_string_view<C> Source, std::basic_string_view<C> Pattern,
    const std::vector<std::basic_string_view<C>>& Pieces, std::basic_string_view<C> NewPattern,
    const std::vector<TNewPiece>& NewPieces, std::basic_string<C>& Result, int32_t MaxCount) {
    const auto sourceLen = static_cast<int32_t>(Source.size());
    Result.clear();
    int32_t searchStart = 1;
    int32_t count = 0;
    int32_t matchStart = 0;
    int32_t matchEnd = 0;
    while (FindParts(matchStart, matchEnd, parts_, Source, Pattern, Pieces, sourceLen, true,
                     static_cast<uint32_t>(searchStart), false, true)) {
        if (matchStart > searchStart)
            Result.append(Source.substr(static_cast<size_t>(searchStart - 1),
                                        static_cast<size_t>(matchStart - searchStart)));
        if (!AppendFilledPlainly(Source, NewPattern, NewPieces, Result)) {
            if constexpr (!std::is_same_v<C, char32_t>) {
                return TReplaced::NeedsPasses;
            } else {
                FillPlaceholders(working_, scratch_, new_, Source, parts_);
                Result.append(working_);
            }
        }
        ++count;
        searchStart = matchEnd + 1;
        if (MaxCount > 0 && count >= MaxCount) break;
        if (searchStart > sourceLen) break;  // nothing left to search; the next call would refuse
    }
    if (searchStart == 1) return TReplaced::Nothing;
    if (searchStart <= sourceLen)
        Result.append(Source.substr(static_cast<size_t>(searchStart - 1)));
    return TReplaced::Replaced;
}

TextView TPatternReplacer::Replace(const Text& Source, int32_t MaxCount) {
    endedFixed_ = false;
    const TextView source(Source);
    const TReplaced done = ReplaceInto(source, TextView(old_.Pattern()), old_.Pieces(),
                                       TextView(new_), newPieces_, result_, MaxCount);
    return done == TReplaced::Nothing ? source : TextView(result_);
}

// SearchForward(Source, the old pattern's text, ..., From, ignoring case) for an old pattern of
// '*' then text.
int32_t TPatternReplacer::FindText(std::string_view Source, int32_t From) const {
    if (upperText_.empty()) {
        const std::string_view text = old_.BytePieces()[0];
        return SearchForward(Source, text, static_cast<int32_t>(Source.size()),
                             static_cast<int32_t>(text.size()), From, false);
    }
    const size_t len = upperText_.size();
    const size_t n = Source.size();
    const char* const s = Source.data();
    // A text of at most eight bytes in a Source of eight or more is compared in one word: the
    // eight bytes from the place (those past the end as zero), its letters' case bit cleared (a
    // byte & 0xDF is 'T' only for 't' and 'T'). Only in little-endian order (textWord_ is 0
    // otherwise): the place's byte is the word's lowest, and the shift below drops the bytes
    // before the place.
    const bool inWords = textWord_ != 0 && n >= 8;
    for (size_t at = static_cast<size_t>(From - 1); at + len <= n; ++at) {
        const void* first = std::memchr(s + at, upperText_[0], n - at);
        if (first == nullptr) return 0;
        at = static_cast<size_t>(static_cast<const char*>(first) - s);
        if (at + len > n) return 0;
        if (inWords) {
            uint64_t w;
            if (at + 8 <= n) {
                std::memcpy(&w, s + at, 8);
            } else {
                std::memcpy(&w, s + n - 8, 8);
                w >>= 8 * (at + 8 - n);
            }
            if ((w & textFold_) == textWord_) return static_cast<int32_t>(at + 1);
            continue;
        }
        size_t i = 1;
        while (i < len && UpCase(s[at + i]) == upperText_[i]) ++i;
        if (i == len) return static_cast<int32_t>(at + 1);
    }
    return 0;
}

// ReplaceInto for an old pattern of '*' then text: FindParts finds the text's first place at or
// after the search's start, the '*' spans what lies between (there is no second piece to
// tighten), the next search starts after the text. Only "{$1}" is filled ("{$2}" and above stay
// as typed): FillPlaceholders' one pass, which reads no text it brought in, is the plain fill.
void TPatternReplacer::ReplaceAfterStar(std::string_view Source, std::string& Out,
                                        int32_t MaxCount) {
    const auto sourceLen = static_cast<int32_t>(Source.size());
    const auto textLen = static_cast<int32_t>(old_.BytePieces()[0].size());
    // The usual name holds the text once ("photo.jpg" for "*.jpg"): its new name's length is
    // known before it is laid out, in place, without a string append for each piece.
    if (const int32_t at = FindText(Source, 1); at == 0) {
        Out.assign(Source);  // (endedFixed_ is false: ReplaceKnownAscii cleared it)
        return;
    } else if (const int32_t after = at + textLen;
               MaxCount == 1 || after > sourceLen || FindText(Source, after) == 0) {
        const std::string_view captured(Source.data(), static_cast<size_t>(at - 1));
        const std::string_view rest =
            after > sourceLen ? std::string_view()
                              : std::string_view(Source.data() + after - 1,
                                                 static_cast<size_t>(sourceLen - after + 1));
        size_t size = rest.size();
        for (const TNewPiece& piece : newBytePieces_)
            size += piece.Placeholder == 1 ? captured.size() : piece.Len;
        Out.resize(size);
        char* to = Out.data();
        for (const TNewPiece& piece : newBytePieces_) {
            to = words::Copy(to, piece.Placeholder == 1
                                     ? captured
                                     : std::string_view(newBytes_.data() + piece.Start, piece.Len));
        }
        words::Copy(to, rest);
        endedFixed_ = fixedEnd_ != 0 && after > sourceLen;
        return;
    }
    Out.clear();
    int32_t from = 1;
    int32_t count = 0;
    while (from <= sourceLen) {
        const int32_t at = FindText(Source, from);
        if (at == 0) break;
        const std::string_view captured =
            Source.substr(static_cast<size_t>(from - 1), static_cast<size_t>(at - from));
        for (const TNewPiece& piece : newBytePieces_) {
            if (piece.Placeholder == 1)
                Out.append(captured);
            else
                Out.append(newBytes_.data() + piece.Start, piece.Len);
        }
        ++count;
        from = at + textLen;
        if (MaxCount > 0 && count >= MaxCount) break;
    }
    if (count == 0) {
        Out.assign(Source);
    } else if (from <= sourceLen) {
        Out.append(Source.substr(static_cast<size_t>(from - 1)));
    }
    endedFixed_ = fixedEnd_ != 0 && count > 0 && from > sourceLen;
}

bool TPatternReplacer::ReplaceAscii(std::string_view Source, std::string& Out, int32_t MaxCount) {
    endedFixed_ = false;
    if (!old_.Ascii() || !IsAscii(Source)) return false;
    return ReplaceKnownAscii(Source, Out, MaxCount);
}

bool TPatternReplacer::ReplaceKnownAscii(std::string_view Source, std::string& Out,
                                         int32_t MaxCount) {
    assert(IsAscii(Source));
    endedFixed_ = false;
    if (!old_.Ascii()) return false;
    if (afterStar_) {
        ReplaceAfterStar(Source, Out, MaxCount);
        return true;
    }
    switch (ReplaceInto(Source, old_.Bytes(), old_.BytePieces(), std::string_view(newBytes_),
                        newBytePieces_, Out, MaxCount)) {
        case TReplaced::Nothing:
            Out.assign(Source);
            return true;
        case TReplaced::Replaced:
            return true;
        case TReplaced::NeedsPasses:
            return false;
    }
    return false;
}

Text ReplaceByPattern(const Text& Source, const Text& OldPattern, const Text& NewPattern,
                      int32_t MaxCount) {
    TPatternReplacer replacer(OldPattern, NewPattern);
    return Text(replacer.Replace(Source, MaxCount));
}

}  // namespace tavrix
