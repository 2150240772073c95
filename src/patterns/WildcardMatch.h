// The wildcard name test that decides which entries a run touches.
//
// One left-to-right pass without backtracking: plain characters and '?' are matched position by
// position, the text between two '*' is taken at its first occurrence, and the text behind the
// last '*' is compared with the end of the name. This accepts every name that a full wildcard
// match accepts, and a few more (see the tests for the rules that make the difference).
//
// Choices where the rules leave the answer open:
//  - A last piece longer than the whole name ('*?bc' against 'bc') is false: the name cannot end
//    with it. Nothing outside either string is read.
//  - An empty name matches only an empty pattern or a pattern made of '*' only; any other pattern
//    is false for it. (Directory entries always have a name.)
//  - An empty pattern matches only the empty name.
//  - A '*' of the pattern is always a wildcard, also where the name holds a '*' at that place
//    (Linux names may contain '*'); so 'a*' matches 'a*b'.
#pragma once

#include <cstdint>

#include "Text.h"

namespace tavrix {

// True when Name matches Pattern ('*' any run, '?' one code point). With IgnoreCase both sides
// are compared through the case table.
bool WildcardMatch(Text Name, Text Pattern, bool IgnoreCase);

// WildcardMatch against one pattern, many names: the pattern is made ready once, and the room
// for a name folded to upper case is kept from one name to the next. Not for two threads at once.
class TWildcardMatcher {
  public:
    TWildcardMatcher() = default;
    TWildcardMatcher(Text Pattern, bool IgnoreCase);
    // WildcardMatch(Name, the pattern, IgnoreCase).
    bool Matches(const Text& Name);
    // The same on the bytes of a name, without decoding it: when the pattern and Name are plain
    // ASCII, Matched becomes Matches(FromUtf8(Name)) and the answer is true; otherwise false,
    // Matched untouched.
    bool MatchesAscii(std::string_view Name, bool& Matched);

  private:
    template <typename C>
    bool MatchesIn(std::basic_string_view<C> Name, std::basic_string_view<C> Pattern,
                   std::basic_string_view<C> Prepared, std::basic_string<C>& Folded) const;

    Text pattern_;   // as given
    Text prepared_;  // runs of '*' collapsed, folded when case is ignored
    bool ignoreCase_ = false;
    bool onlyStar_ = false;
    bool endOnly_ = false;  // "*" then no other '*' ("*.txt"): only the name's end is looked at
    Text folded_;           // the name being matched, folded
    bool ascii_ = false;    // the pattern is plain ASCII: the same three as bytes
    std::string patternBytes_;
    std::string preparedBytes_;
    std::string foldedBytes_;
    // endOnly_ ignoring case, the end at most eight bytes and no '?' in it: those bytes as one
    // word (zeros after them), and how many there are; 0 otherwise. Names of eight bytes or more
    // are tested against it in one go.
    uint64_t endWord_ = 0;
    size_t endWordLen_ = 0;
};

// 1-based position of the first place in Subject where Piece fits, a '?' in Piece fitting any one
// character; 0 when there is none or Piece is empty. Character for character; a caller that
// ignores case folds both sides first.
int32_t WildcardPos(const Text& Piece, const Text& Subject);
int32_t WildcardPos(TextView Piece, TextView Subject);

// Position of the first '*' in Value, 0 when there is none. When there is one, Value is cut to the
// characters before it.
int32_t CutAtStar(Text& Value);

}  // namespace tavrix
