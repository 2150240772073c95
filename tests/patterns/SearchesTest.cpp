/*
 * Runs tables of inputs and expected answers through the forward and backward searches, ReplaceAll
 * and SplitByChars, then compares the byte searches with the code point searches. Each table row
 * holds UTF-8 strings, which the test bodies decode with T before the call, so lengths and
 * positions count code points and not bytes. Positions are 1-based, and 0 means not found. The
 * last test has no expected values of its own: the code point overloads serve as the reference for
 * the byte overloads, so it relies on the search table to pin down the behaviour itself.
 */
#include <gtest/gtest.h>

#include "TestText.h"
#include "patterns/Searches.h"
#include "patterns/SplitByChars.h"
#include "support/Rows.h"

namespace tavrix {
namespace {

using test::operator<<;

using test::T;

enum class Dir { Forward, Backward };

// One search call and its answer. The lengths are passed separately from the texts, so a row can
// search only part of the source or use only the front of the find text.
struct SearchRow {
    const char* name;
    Dir dir;
    bool caseSensitive;
    std::string source;
    std::string find;
    // Zero can't be the marker for the full length, because a length of 0 is itself a tested
    // input.
    int32_t sourceLen;  // -1: length of source
    int32_t findLen;    // -1: length of find
    // For a forward search, the first position where a match may begin; values below 1 act as 1.
    // For a backward search, the last position where a match may begin; 0 or less sets no limit.
    int32_t startPos;
    int32_t expected;
};

class SearchTable : public ::testing::TestWithParam<SearchRow> {};

TEST_P(SearchTable, Finds) {
    const SearchRow& r = GetParam();
    const Text source = T(r.source);
    const Text find = T(r.find);
    // Decoded size, not byte count: "\xC3\x89T\xC3\x89" is five bytes but three code points. A
    // length above the real one, such as 99, goes through unchanged so that the search has to cut
    // it.
    const int32_t sourceLen = r.sourceLen < 0 ? static_cast<int32_t>(source.size()) : r.sourceLen;
    const int32_t findLen = r.findLen < 0 ? static_cast<int32_t>(find.size()) : r.findLen;
    int32_t got;
    if (r.dir == Dir::Forward)
        got = r.caseSensitive ? SearchForward(source, find, sourceLen, findLen, r.startPos)
                              : SearchForwardNoCase(source, find, sourceLen, findLen, r.startPos);
    else
        got = r.caseSensitive ? SearchBackward(source, find, sourceLen, findLen, r.startPos)
                              : SearchBackwardNoCase(source, find, sourceLen, findLen, r.startPos);
    EXPECT_EQ(got, r.expected);
}

constexpr Dir F = Dir::Forward;
constexpr Dir B = Dir::Backward;

// In "abcabc", "bc" begins at 2 and 5. Backward from 4 gives 2, since the match at 5 begins too
// late, while backward from 5 gives 5 although that match runs on to 6. The source length bounds
// the whole match: with length 5, "ab" at 4 to 5 still counts.
INSTANTIATE_TEST_SUITE_P(
    Contract, SearchTable,
    ::testing::Values(
        SearchRow{"ForwardLeftmost", F, true, "abcabc", "bc", -1, -1, 1, 2},
        SearchRow{"ForwardFromStart", F, true, "abcabc", "bc", -1, -1, 3, 5},
        SearchRow{"ForwardCaseSensitiveMisses", F, true, "ABC", "bc", -1, -1, 1, 0},
        SearchRow{"ForwardNoCaseFinds", F, false, "ABC", "bc", -1, -1, 1, 2},
        SearchRow{"ForwardNoCaseAccented", F, false, "\xC3\x89T\xC3\x89", "\xC3\xA9", -1, -1, 2, 3},
        SearchRow{"ForwardFindLenZero", F, true, "abc", "a", -1, 0, 1, 0},
        SearchRow{"ForwardFindLenPrefixOnly", F, true, "xaby", "abz", -1, 2, 1, 2},
        SearchRow{"ForwardBoundedBySourceLen", F, true, "abcabc", "bc", 4, -1, 3, 0},
        SearchRow{"ForwardOccurrenceEndingAtSourceLen", F, true, "abcabc", "ab", 5, -1, 2, 4},
        SearchRow{"ForwardStartBeyondLastFit", F, true, "abc", "bc", -1, -1, 3, 0},
        SearchRow{"ForwardSourceShorterThanFind", F, true, "ab", "abc", -1, -1, 1, 0},
        SearchRow{"ForwardStartZeroCountsAsOne", F, true, "abc", "a", -1, -1, 0, 1},
        SearchRow{"ForwardSourceLenAboveLengthIsCut", F, true, "abc", "c", 99, -1, 1, 3},
        SearchRow{"BackwardRightmost", B, true, "abcabc", "bc", -1, -1, 0, 5},
        SearchRow{"BackwardLatestStart", B, true, "abcabc", "bc", -1, -1, 4, 2},
        SearchRow{"BackwardMayExtendBeyondStart", B, true, "abcabc", "bc", -1, -1, 5, 5},
        SearchRow{"BackwardStartBeyondFitUsesLastFit", B, true, "abcabc", "bc", -1, -1, 6, 5},
        SearchRow{"BackwardNoCase", B, false, "xAbxab", "AB", -1, -1, 0, 5},
        SearchRow{"BackwardBoundedBySourceLen", B, true, "abcabc", "bc", 4, -1, 0, 2},
        SearchRow{"BackwardFindLenZero", B, true, "abc", "a", -1, 0, 0, 0},
        SearchRow{"BackwardNegativeStartCountsAsZero", B, true, "abab", "ab", -1, -1, -5, 3},
        SearchRow{"BackwardNotFound", B, true, "abc", "x", -1, -1, 0, 0}),
    test::RowName());

struct ReplaceRow {
    const char* name;
    std::string source;
    std::string find;
    std::string replace;
    bool caseSensitive;
    std::string expected;
};

class ReplaceAllTable : public ::testing::TestWithParam<ReplaceRow> {};

TEST_P(ReplaceAllTable, Replaces) {
    const ReplaceRow& r = GetParam();
    EXPECT_EQ(ReplaceAll(T(r.source), T(r.find), T(r.replace), r.caseSensitive), T(r.expected));
}

// "aaaa" with "aa" replaced gives "bb", as the search goes on after each match. Replacing "a" by
// "aa" in "ab" gives "aab": inserted text is not searched again, which would otherwise never end.
INSTANTIATE_TEST_SUITE_P(
    Contract, ReplaceAllTable,
    ::testing::Values(ReplaceRow{"Every", "a-b-c", "-", "+", true, "a+b+c"},
                      ReplaceRow{"NeverOverlapping", "aaaa", "aa", "b", true, "bb"},
                      ReplaceRow{"InsertedTextNotRescanned", "ab", "a", "aa", true, "aab"},
                      ReplaceRow{"EmptyReplaceDeletes", "x{$1}y", "{$1}", "", true, "xy"},
                      ReplaceRow{"NoOccurrence", "abc", "z", "q", true, "abc"},
                      ReplaceRow{"EmptySource", "", "a", "b", true, ""},
                      ReplaceRow{"CaseSensitiveMisses", "ABC", "b", "x", true, "ABC"},
                      ReplaceRow{"NoCaseFinds", "ABC", "b", "x", false, "AxC"},
                      ReplaceRow{"EmptyFindChangesNothing", "abc", "", "x", true, "abc"}),
    test::RowName());

struct SplitRow {
    const char* name;
    std::string source;
    std::string delimiters;
    std::vector<std::string> expected;
};

class SplitTable : public ::testing::TestWithParam<SplitRow> {};

TEST_P(SplitTable, Splits) {
    const SplitRow& r = GetParam();
    // The list starts with an entry to show that SplitByChars discards what the caller's list held
    // before.
    std::vector<Text> list{T("stale entry")};
    SplitByChars(list, T(r.source), T(r.delimiters));
    std::vector<Text> expected;
    for (const auto& e : r.expected) expected.push_back(T(e));
    EXPECT_EQ(list, expected);
}

// A run of delimiters separates once and yields no empty pieces, also at either end: "**a**b*"
// gives "a" and "b".
INSTANTIATE_TEST_SUITE_P(
    Runs, SplitTable,
    ::testing::Values(SplitRow{"Pattern", "IMG*-*.JPG", "*", {"IMG", "-", ".JPG"}},
                      SplitRow{"LeadingTrailingAndDoubled", "**a**b*", "*", {"a", "b"}},
                      SplitRow{"OnlyDelimiters", "***", "*", {}}, SplitRow{"Empty", "", "*", {}},
                      SplitRow{"SeveralDelimiters", "a-b_c", "-_", {"a", "b", "c"}},
                      SplitRow{"NoDelimiter", "abc", "*", {"abc"}}),
    test::RowName());

// The byte forms, for ASCII names: as the code point forms on the same text, for every ASCII
// character first in Find (a letter, in either case, or not), from every start and every length
// of the source.
TEST(SearchOnBytes, AnswersAsOnCodePointsForEveryAsciiFirstCharacter) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
    for (int b = 1; b < 128; ++b) {
        const char c = static_cast<char>(b);
        const std::string find = std::string(1, c) + "q";
        // For 'a' the find text is "aq" and the sources are "xaQ-Aqz", "abAqaq" and "axqa". The
        // first matches only when case is ignored, the second has an exact match at 5 and a
        // caseless one at 3, and the third holds the letter without a match.
        const std::string sources[] = {std::string("x") + lower(c) + "Q-" + upper(c) + "qz",
                                       std::string("ab") + upper(c) + "q" + lower(c) + "q",
                                       std::string(1, c) + "xq" + c};
        for (const std::string& source : sources) {
            const auto len = static_cast<int32_t>(source.size());
            for (const bool exact : {true, false}) {
                for (int32_t within = 0; within <= len; ++within) {
                    // Starts run from below the first position to one past the source's end, so
                    // the clamping at both ends is compared too.
                    for (int32_t from = -1; from <= len + 1; ++from) {
                        ASSERT_EQ(SearchForward(std::string_view(source), std::string_view(find),
                                                within, 2, from, exact),
                                  SearchForward(TextView(T(source)), TextView(T(find)), within, 2,
                                                from, exact))
                            << "forward, " << b << " in " << source << " within " << within
                            << " from " << from << " exact " << exact;
                        ASSERT_EQ(SearchBackward(std::string_view(source), std::string_view(find),
                                                 within, 2, from, exact),
                                  SearchBackward(TextView(T(source)), TextView(T(find)), within, 2,
                                                 from, exact))
                            << "backward, " << b << " in " << source << " within " << within
                            << " from " << from << " exact " << exact;
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace tavrix
