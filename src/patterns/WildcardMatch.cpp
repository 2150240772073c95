#include "WildcardMatch.h"

#include <bit>
#include <cstring>

#include "base/Words.h"

namespace tavrix {

namespace {

constexpr char32_t kStar = U'*';
constexpr char32_t kAny = U'?';

void CollapseStars(Text& pattern) {
    size_t out = 0;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == kStar && out > 0 && pattern[out - 1] == kStar) continue;
        pattern[out++] = pattern[i];
    }
    pattern.resize(out);
}

// Compares piece with the end of name, right-aligned; '?' in piece fits anything.
template <typename C>
bool MatchesEnd(std::basic_string_view<C> piece, std::basic_string_view<C> name) {
    if (piece.size() > name.size()) return false;
    const size_t offset = name.size() - piece.size();
    for (size_t k = 0; k < piece.size(); ++k) {
        if (piece[k] != name[offset + k] && piece[k] != C(kAny)) return false;
    }
    return true;
}

template <typename C>
int32_t PieceAt(std::basic_string_view<C> Piece, std::basic_string_view<C> Subject) {
    if (Piece.empty() || Subject.empty()) return 0;
    if (Piece.find(C(kAny)) == Piece.npos) {
        const size_t p = Subject.find(Piece);
        return p == Subject.npos ? 0 : static_cast<int32_t>(p + 1);
    }
    if (Subject.size() < Piece.size()) return 0;
    const size_t last = Subject.size() - Piece.size();
    for (size_t p = 0; p <= last; ++p) {
        size_t k = 0;
        while (k < Piece.size() && (Piece[k] == Subject[p + k] || Piece[k] == C(kAny))) ++k;
        if (k == Piece.size()) return static_cast<int32_t>(p + 1);
    }
    return 0;
}

}  // namespace

int32_t WildcardPos(TextView Piece, TextView Subject) {
    return PieceAt(Piece, Subject);
}

int32_t WildcardPos(const Text& Piece, const Text& Subject) {
    return WildcardPos(TextView(Piece), TextView(Subject));
}

int32_t CutAtStar(Text& Value) {
    const size_t p = Value.find(kStar);
    if (p == Text::npos) return 0;
    Value.resize(p);
    return static_cast<int32_t>(p + 1);
}

namespace {

// The match itself, once both sides are ready: Pattern with its runs of '*' collapsed, both
// folded when case is ignored, Name not empty.
template <typename C>
bool MatchPrepared(std::basic_string_view<C> name, std::basic_string_view<C> pattern) {
    constexpr C kStar = static_cast<C>('*');
    constexpr C kAny = static_cast<C>('?');
    const size_t nameLen = name.size();
    const size_t patLen = pattern.size();
    size_t i = 0;  // 0-based here
    size_t j = 0;
    while (i < nameLen && j < patLen) {
        // '*' is tested first: a Linux name may itself hold a '*', and that must not turn the
        // pattern's '*' into a plain character that matches only itself.
        if (pattern[j] == kStar) {
            std::basic_string_view<C> piece = pattern.substr(j + 1);
            const size_t nextStar = piece.find(kStar);
            if (nextStar == piece.npos) {
                // The last '*': the rest of the pattern must end the name.
                return piece.empty() || MatchesEnd(piece, name);
            }
            piece = piece.substr(0, nextStar);
            j += 1 + piece.size();
            const int32_t p = PieceAt(piece, name.substr(i));
            if (p == 0) return false;
            i += static_cast<size_t>(p) - 1 + piece.size();
        } else if (name[i] == pattern[j] || pattern[j] == kAny) {
            ++i;
            ++j;
        } else {
            return false;
        }
    }
    if (i < nameLen) return false;
    if (j < patLen) return pattern.back() == kStar;
    return true;
}

}  // namespace

bool WildcardMatch(Text Name, Text Pattern, bool IgnoreCase) {
    if (Pattern == Name) return true;
    CollapseStars(Pattern);
    if (Pattern.size() == 1 && Pattern[0] == kStar) return true;
    if (Name.empty()) return false;  // only the two shortcuts above match an empty name
    if (IgnoreCase) {
        UpCaseInPlace(Name);
        UpCaseInPlace(Pattern);
    }
    return MatchPrepared(TextView(Name), TextView(Pattern));
}

TWildcardMatcher::TWildcardMatcher(Text Pattern, bool IgnoreCase)
    : pattern_(std::move(Pattern)), prepared_(pattern_), ignoreCase_(IgnoreCase) {
    CollapseStars(prepared_);
    onlyStar_ = prepared_.size() == 1 && prepared_[0] == kStar;
    endOnly_ =
        prepared_.size() > 1 && prepared_[0] == kStar && prepared_.find(kStar, 1) == Text::npos;
    if (ignoreCase_) UpCaseInPlace(prepared_);
    ascii_ = IsAscii(TextView(pattern_));
    if (!ascii_) return;
    for (const char32_t c : pattern_) patternBytes_.push_back(static_cast<char>(c));
    for (const char32_t c : prepared_) preparedBytes_.push_back(static_cast<char>(c));
    // "*" then up to eight bytes without '?' ("*.txt"): the end is compared as one word.
    if (!endOnly_ || !ignoreCase_ || std::endian::native != std::endian::little) return;
    const std::string_view end = std::string_view(preparedBytes_).substr(1);
    if (end.size() <= 8 && end.find(static_cast<char>(kAny)) == end.npos) {
        std::memcpy(&endWord_, end.data(), end.size());
        endWordLen_ = end.size();
    }
}

namespace {

// The eight ASCII bytes of Word with a-z upper-cased (a zero byte stays zero). With every byte
// below 0x80, adding 0x1F to a byte sets its high bit from 'a' up, adding 0x05 from '{' up, and
// neither carries into the next byte.
uint64_t UpCaseAsciiWord(uint64_t Word) {
    const uint64_t fromA = Word + words::kOnes * (0x80 - 'a');
    const uint64_t aboveZ = Word + words::kOnes * (0x7F - 'z');
    const uint64_t letters = fromA & ~aboveZ & words::kHighs;
    return Word - (letters >> 2);  // 0x80 >> 2 is the 0x20 between the cases
}

}  // namespace

template <typename C>
bool TWildcardMatcher::MatchesIn(std::basic_string_view<C> Name, std::basic_string_view<C> Pattern,
                                 std::basic_string_view<C> Prepared,
                                 std::basic_string<C>& Folded) const {
    if (Pattern == Name) return true;
    if (onlyStar_) return true;
    if (Name.empty()) return false;
    if (!ignoreCase_) return MatchPrepared(Name, Prepared);
    if (endOnly_) {
        // MatchPrepared compares the rest of the pattern with the end of the name and looks at
        // nothing else: only that end is folded.
        const std::basic_string_view<C> piece = Prepared.substr(1);
        if (piece.size() > Name.size()) return false;
        const size_t offset = Name.size() - piece.size();
        for (size_t k = 0; k < piece.size(); ++k)
            if (piece[k] != C(kAny) && piece[k] != UpCase(Name[offset + k])) return false;
        return true;
    }
    Folded.resize(Name.size());
    for (size_t i = 0; i < Name.size(); ++i) Folded[i] = UpCase(Name[i]);
    return MatchPrepared(std::basic_string_view<C>(Folded), Prepared);
}

bool TWildcardMatcher::Matches(const Text& Name) {
    return MatchesIn(TextView(Name), TextView(pattern_), TextView(prepared_), folded_);
}

bool TWildcardMatcher::MatchesAscii(std::string_view Name, bool& Matched) {
    if (!ascii_ || !IsAscii(Name)) return false;
    if (endWordLen_ != 0 && Name.size() >= 8) {
        // MatchesIn's end-only test, on the name's last eight bytes at once (little-endian: the
        // end is their high bytes). A name that is the pattern itself ends with its end too.
        uint64_t last;
        std::memcpy(&last, Name.data() + Name.size() - 8, 8);
        Matched = UpCaseAsciiWord(last) >> (64 - 8 * endWordLen_) == endWord_;
        return true;
    }
    Matched = MatchesIn(Name, std::string_view(patternBytes_), std::string_view(preparedBytes_),
                        foldedBytes_);
    return true;
}

}  // namespace tavrix
