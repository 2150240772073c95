// Locating a '*' pattern inside a name, and building a new name from it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Text.h"

namespace tavrix {

// A stretch of a text: the characters Start .. Start + Len - 1 (1-based). Len 0 is an empty
// stretch located at Start.
struct TSubStrPos {
    int32_t Start;
    int32_t Len;
    friend bool operator==(const TSubStrPos&, const TSubStrPos&) = default;
};
using TSubStrPosArray = std::vector<TSubStrPos>;

// Finds the next occurrence of Pattern (literal pieces separated by '*'; '?' is an ordinary
// character here) in the first SourceLen characters of Source, at or after StartPos.
//
// On true: StartPos <= MatchStart <= MatchEnd <= SourceLen, and Parts holds
//  - with StarSpans: one element per run of '*' in pattern order, the stretch that run covered,
//    followed by one further element, the text after the last piece; the pieces and the '*'
//    stretches joined in pattern order are exactly the characters MatchStart .. MatchEnd;
//  - without StarSpans: the stretches of the literal pieces (with one more, unwritten element when
//    the pattern ends with '*').
// Tighten narrows the occurrence when the first piece recurs before the last piece: every piece
// but the last then moves to its latest possible place (and with StarSpans the middle pieces move
// forward again to their earliest place after the previous one). CaseSensitive false compares
// through the case table.
//
// On false: MatchEnd is 0; MatchStart is 0 or where the first piece was found; Parts is untouched
// by the guards and otherwise sized for the pattern, holding the pieces found before the missing
// one. The pattern "*" yields (StartPos, SourceLen - StartPos + 1) (SourceLen, 0) whatever the
// flags; an empty Source or Pattern, and a pattern made of two or more '*' only, yield false.
//
// Arguments outside the callers' contract are refused with false and Parts untouched: a StartPos
// of 0, and a SourceLen larger than the length of Source. Nothing outside Source is ever read.
bool FindPatternParts(int32_t& MatchStart, int32_t& MatchEnd, TSubStrPosArray& Parts,
                      const Text& Source, const Text& Pattern, int32_t SourceLen, bool Tighten,
                      uint32_t StartPos, bool CaseSensitive, bool StarSpans);

// How many captures a pattern has for "{$1}", "{$2}", ...: its runs of '*' ("a**b*" has 2).
int32_t StarRuns(std::string_view Pattern);

// A pattern cut at its '*'s once, for many searches. Neither copied nor moved: the pieces are
// views into it.
class TPreparedPattern {
  public:
    explicit TPreparedPattern(Text Pattern);
    TPreparedPattern(const TPreparedPattern&) = delete;
    TPreparedPattern& operator=(const TPreparedPattern&) = delete;
    const Text& Pattern() const { return pattern_; }
    const std::vector<TextView>& Pieces() const { return pieces_; }
    // When the pattern is plain ASCII: the same as bytes, for searches on ASCII names.
    bool Ascii() const { return ascii_; }
    std::string_view Bytes() const { return bytes_; }
    const std::vector<std::string_view>& BytePieces() const { return bytePieces_; }

  private:
    Text pattern_;
    std::vector<TextView> pieces_;
    bool ascii_ = false;
    std::string bytes_;
    std::vector<std::string_view> bytePieces_;
};

// FindPatternParts with the pattern cut once.
bool FindPatternParts(int32_t& MatchStart, int32_t& MatchEnd, TSubStrPosArray& Parts,
                      const Text& Source, const TPreparedPattern& Pattern, int32_t SourceLen,
                      bool Tighten, uint32_t StartPos, bool CaseSensitive, bool StarSpans);
// The same on the bytes of a Source of plain ASCII, for a pattern that is plain ASCII
// (Pattern.Ascii()): positions are bytes, which are the code points. False for another pattern.
bool FindPatternParts(int32_t& MatchStart, int32_t& MatchEnd, TSubStrPosArray& Parts,
                      std::string_view Source, const TPreparedPattern& Pattern, int32_t SourceLen,
                      bool Tighten, uint32_t StartPos, bool CaseSensitive, bool StarSpans);

// Replaces each occurrence of OldPattern in Source (left to right, located ignoring case, never
// overlapping) by NewPattern with "{$1}", "{$2}", ... filled with what the first, second, ... '*'
// covered there; the text outside the occurrences is copied unchanged. At most MaxCount
// occurrences are replaced; 0 or less means all. Without any occurrence the result is Source.
Text ReplaceByPattern(const Text& Source, const Text& OldPattern, const Text& NewPattern,
                      int32_t MaxCount);

// ReplaceByPattern for one pair of patterns and many sources (a run's names): the old pattern is
// cut once, and the working room is kept from one call to the next. Not for two threads at once.
class TPatternReplacer {
  public:
    TPatternReplacer(Text OldPattern, Text NewPattern);
    // ReplaceByPattern(Source, OldPattern, NewPattern, MaxCount): a view of Source itself when
    // nothing was replaced, else of the replacer's own result, valid until the next call.
    TextView Replace(const Text& Source, int32_t MaxCount = 0);
    // The same on the bytes of a name: when the name and the old pattern are plain ASCII, Out
    // becomes ToUtf8(Replace(FromUtf8(Source), MaxCount)), made without decoding, and the answer
    // is true. False, with Out unspecified, when they are not, or when the placeholders need
    // FillPlaceholders' passes: Replace gives the answer then.
    bool ReplaceAscii(std::string_view Source, std::string& Out, int32_t MaxCount = 0);
    // The same for a Source already known to be plain ASCII (a name the wildcard test read as
    // bytes), which is not looked at again.
    bool ReplaceKnownAscii(std::string_view Source, std::string& Out, int32_t MaxCount = 0);

    // For an old pattern of '*' then text: the new pattern's ASCII end after its last "{$1}"
    // (the whole pattern without one), when it is no shorter than that text; empty otherwise.
    // When the last new name made ended with it (LastEndedWithFixedEnd), the name's last
    // characters, as many as the old pattern's text has, are FixedEnd's own: whether the name
    // passes the old pattern is whether FixedEnd does.
    std::string_view FixedEnd() const {
        return std::string_view(newBytes_).substr(newBytes_.size() - fixedEnd_);
    }
    bool LastEndedWithFixedEnd() const { return endedFixed_; }

  private:
    // A stretch of the new pattern: Placeholder 0 is the text new_[Start, Start + Len), k > 0
    // the placeholder "{$k}" there.
    struct TNewPiece {
        int32_t Placeholder;
        size_t Start;
        size_t Len;
    };
    enum class TReplaced { Nothing, Replaced, NeedsPasses };
    template <typename C>
    static void CutNewPattern(std::basic_string_view<C> Pattern, std::vector<TNewPiece>& Pieces);
    template <typename C>
    bool AppendFilledPlainly(std::basic_string_view<C> Source, std::basic_string_view<C> NewPattern,
                             const std::vector<TNewPiece>& Pieces, std::basic_string<C>& Result);
    void ReplaceAfterStar(std::string_view Source, std::string& Out, int32_t MaxCount);
    int32_t FindText(std::string_view Source, int32_t From) const;
    template <typename C>
    TReplaced ReplaceInto(std::basic_string_view<C> Source, std::basic_string_view<C> Pattern,
                          const std::vector<std::basic_string_view<C>>& Pieces,
                          std::basic_string_view<C> NewPattern,
                          const std::vector<TNewPiece>& NewPieces, std::basic_string<C>& Result,
                          int32_t MaxCount);

    TPreparedPattern old_;
    Text new_;
    std::string newBytes_;  // as UTF-8
    // The new pattern cut into text and placeholders, when its only '{', '$' and '}' are those
    // of placeholders; empty otherwise. In code points, and in newBytes_'s bytes.
    std::vector<TNewPiece> newPieces_;
    std::vector<TNewPiece> newBytePieces_;
    // The old pattern is '*' then ASCII text without '*' (the usual "*.txt"), and the new pattern
    // cuts into pieces: ReplaceAfterStar answers for ReplaceInto.
    bool afterStar_ = false;
    // The old pattern's text upper-cased, when it begins with no letter ('.'): its places are
    // found with memchr, then compared, as SearchForward finds them ('?' is text there too);
    // empty otherwise.
    std::string upperText_;
    // upperText_ of at most eight bytes as one word, and the mask that clears its letters' case
    // bit (0 past its end); both 0 otherwise.
    uint64_t textWord_ = 0;
    uint64_t textFold_ = 0;
    size_t fixedEnd_ = 0;      // FixedEnd's length
    bool endedFixed_ = false;  // LastEndedWithFixedEnd
    Text result_;
    Text working_;  // the new pattern with the placeholders filled so far
    Text scratch_;  // the next replace-all pass writes here, then the two swap
    TSubStrPosArray parts_;
};

}  // namespace tavrix
