/*
 * Pins down FindPatternParts, which looks in a text for a pattern of literal pieces and '*' and
 * reports where the match lies and what its parts are. Two tables share one test body: the first
 * keeps the flags of a single mode through Builder, the second varies them. Positions count from 1
 * and the match end is inclusive. With starSpans the parts are the stretches the stars took plus a
 * closing element; without it they are the pieces, except for a lone "*". Separate tests cover
 * what a refused or failed search does to the parts and how the source length bounds the search.
 */
#include <gtest/gtest.h>

#include "TestText.h"
#include "patterns/FastStringUtils.h"
#include "support/Rows.h"

namespace tavrix {

// Stands outside the anonymous namespace because gtest finds PrintTo by argument-dependent lookup,
// which would not see it in there. With it a failed comparison shows elements as (4, 4).
void PrintTo(const TSubStrPos& p, std::ostream* os) {
    *os << "(" << p.Start << ", " << p.Len << ")";
}

namespace {

using test::operator<<;

using test::T;

struct PartsRow {
    const char* name;
    std::string source;
    std::string pattern;
    uint32_t startPos;
    // Asks for a shorter match after the first pass. For "a*b*c" in "aXaYbaYbZc" the first pass
    // takes a at 1, b at 5 and c at 10; tightened, a moves to 6 and b to 8.
    bool tighten;
    bool caseSensitive;
    bool starSpans;
    bool expected;
    int32_t matchStart;
    int32_t matchEnd;
    TSubStrPosArray parts;  // checked only when expected is true
};

class FindPatternPartsTable : public ::testing::TestWithParam<PartsRow> {};

TEST_P(FindPatternPartsTable, Locates) {
    const PartsRow& r = GetParam();
    const Text source = T(r.source);
    // Starts at -1 so that the 0 expected in matchEnd after a failed search can be told from a
    // value left untouched.
    int32_t matchStart = -1;
    int32_t matchEnd = -1;
    TSubStrPosArray parts;
    const bool found = FindPatternParts(matchStart, matchEnd, parts, source, T(r.pattern),
                                        static_cast<int32_t>(source.size()), r.tighten, r.startPos,
                                        r.caseSensitive, r.starSpans);
    ASSERT_EQ(found, r.expected);
    EXPECT_EQ(matchEnd, r.matchEnd);
    if (found) {
        EXPECT_EQ(matchStart, r.matchStart);
        EXPECT_EQ(parts, r.parts);
    }
}

// The mode the new-name builder uses: Tighten, ignoring case, '*' stretches.
PartsRow Builder(const char* name, std::string source, std::string pattern, bool expected,
                 int32_t ms, int32_t me, TSubStrPosArray parts, uint32_t startPos = 1) {
    return {name, std::move(source), std::move(pattern), startPos, true, false, true, expected, ms,
            me,   std::move(parts)};
}

// In WorkedCameraName the stars take "2009" at 4 and "0815" at 9, and {17, 0} is the empty rest
// behind the match; in "A.JPG.JPG" that rest is {6, 4}. When a piece is followed by a final '*',
// the match runs to the end and the last span appears twice. Tightening "aXabYbZc" moves a to 3
// and then puts b at its earliest place after it, 4 rather than 6. Positions count characters, so
// the accented name ends at 7 although it has nine bytes.
INSTANTIATE_TEST_SUITE_P(
    BuilderMode, FindPatternPartsTable,
    ::testing::Values(
        Builder("WorkedCameraName", "IMG2009-0815.JPG", "IMG*-*.JPG", true, 1, 16,
                {{4, 4}, {9, 4}, {17, 0}}),
        Builder("WorkedCameraNameLowerCase", "img2009-0815.jpg", "IMG*-*.JPG", true, 1, 16,
                {{4, 4}, {9, 4}, {17, 0}}),
        Builder("WorkedTightening", "a_b_c.txt", "_*.txt", true, 4, 9, {{5, 1}, {10, 0}}),
        Builder("Holiday", "HOLIDAY.JPG", "*.JPG", true, 1, 11, {{1, 7}, {12, 0}}),
        Builder("EndsWithStar", "IMG_0042.JPG", "IMG_*", true, 1, 12, {{5, 8}, {5, 8}}),
        Builder("BeginsAndEndsWithStar", "left-right.txt", "*-*", true, 1, 14,
                {{1, 4}, {6, 9}, {6, 9}}),
        Builder("FirstOfTwoOccurrences", "A.JPG.JPG", "*.JPG", true, 1, 5, {{1, 1}, {6, 4}}),
        Builder("FromStartPosSix", "A.JPG.JPG", "*.JPG", true, 6, 9, {{6, 0}, {10, 0}}, 6),
        Builder("BackwardAndMiddlePass", "aXaYbaYbZc", "a*b*c", true, 6, 10,
                {{7, 1}, {9, 1}, {11, 0}}),
        Builder("MiddlePieceBackToItsEarliestPlace", "aXabYbZc", "a*b*c", true, 3, 8,
                {{4, 0}, {5, 3}, {9, 0}}),
        Builder("FirstPieceDoesNotRecur", "aXbYbZc", "a*b*c", true, 1, 7, {{2, 1}, {4, 3}, {8, 0}}),
        Builder("TriggerOverlapStays", "abXabc", "ab*bc", true, 1, 6, {{3, 2}, {7, 0}}),
        Builder("RunOfStarsOneElement", "abc", "a**c", true, 1, 3, {{2, 1}, {4, 0}}),
        Builder("SingleStar", "abc", "*", true, 1, 3, {{1, 3}, {3, 0}}),
        Builder("QuestionIsLiteral", "abc", "a?c", false, 0, 0, {}),
        Builder("OnlyStars", "abc", "**", false, 0, 0, {}),
        Builder("QuestionFindsItself", "a?c", "a?c", true, 1, 3, {{4, 0}}),
        Builder("EndsWithStarIgnoringCase", "img5.png", "IMG*", true, 1, 8, {{4, 5}, {4, 5}}),
        Builder("TriggerCountsOverlapOnLastPiece", "aaaab", "aa*ab", true, 2, 5, {{4, 0}, {6, 0}}),
        Builder("TighteningLooksOnlyAtPieceZero", "aaab", "aa*b", true, 1, 4, {{3, 1}, {5, 0}}),
        Builder("StarAtLastPosition", "abc", "*", true, 3, 3, {{3, 1}, {3, 0}}, 3),
        Builder("StartBehindEnd", "abc", "*", false, 0, 0, {}, 4),
        Builder("EmptyPattern", "abc", "", false, 0, 0, {}),
        Builder("EmptySource", "", "*", false, 0, 0, {}),
        Builder("StartPosZeroRefused", "abc", "*", false, 0, 0, {}, 0),
        Builder("AccentedFolds", "\xC3\xA9t\xC3\xA9.JPG", "\xC3\x89T*.jpg", true, 1, 7,
                {{3, 1}, {8, 0}})),
    test::RowName());

// PiecesAtBackwardPositions finds the same match, 6 to 10, as BackwardAndMiddlePass, but lists a,
// b and c at 6, 8 and 10 with no closing element. A lone "*" still yields its span with starSpans
// off.
INSTANTIATE_TEST_SUITE_P(
    OtherModes, FindPatternPartsTable,
    ::testing::Values(
        PartsRow{"CaseSensitiveRefusesLowerCase",
                 "img2009-0815.jpg",
                 "IMG*-*.JPG",
                 1,
                 true,
                 true,
                 true,
                 false,
                 0,
                 0,
                 {}},
        PartsRow{
            "CaseSensitiveEndsWithStar", "img5.png", "IMG*", 1, true, true, true, false, 0, 0, {}},
        PartsRow{"PiecesWithoutSpans",
                 "HOLIDAY.JPG",
                 "*.JPG",
                 1,
                 true,
                 false,
                 false,
                 true,
                 8,
                 11,
                 {{8, 4}}},
        PartsRow{"PiecesAtBackwardPositions",
                 "aXaYbaYbZc",
                 "a*b*c",
                 1,
                 true,
                 false,
                 false,
                 true,
                 6,
                 10,
                 {{6, 1}, {8, 1}, {10, 1}}},
        PartsRow{"NoTighteningKeepsFirstPass",
                 "aXaYbaYbZc",
                 "a*b*c",
                 1,
                 false,
                 false,
                 true,
                 true,
                 1,
                 10,
                 {{2, 3}, {6, 4}, {11, 0}}},
        PartsRow{"SingleStarIgnoresFlags",
                 "abc",
                 "*",
                 2,
                 false,
                 true,
                 false,
                 true,
                 2,
                 3,
                 {{2, 2}, {3, 0}}}),
    test::RowName());

TEST(FindPatternParts, GuardFailureLeavesPartsUntouched) {
    // A preset element makes a resize or clear visible. Start 4 lies behind the three characters,
    // so the call resets the match bounds to 0 but leaves this element, and a caller must check
    // the result before reading the parts.
    TSubStrPosArray parts{{7, 7}};
    int32_t ms = -1;
    int32_t me = -1;
    EXPECT_FALSE(FindPatternParts(ms, me, parts, T("abc"), T("*"), 3, true, 4, false, true));
    EXPECT_EQ(ms, 0);
    EXPECT_EQ(me, 0);
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0], (TSubStrPos{7, 7}));
}

// A search that finds nothing leaves Parts sized for the pattern (its pieces, and one more when
// it ends with '*'), also after a search that found the spans, which take one more element when
// the pattern begins with '*'.
TEST(FindPatternParts, AFailedSearchLeavesPartsSizedForThePattern) {
    const struct {
        const char* pattern;
        const char* found;
        size_t sized;
    } cases[] = {{"*.txt", "a.txt", 1}, {"*-*", "a-b", 2}, {"a*b", "axb", 2}, {"*a*b", "xaxb", 2}};
    for (const auto& c : cases) {
        TSubStrPosArray parts;
        int32_t ms = 0;
        int32_t me = 0;
        const Text found = T(c.found);
        ASSERT_TRUE(FindPatternParts(ms, me, parts, found, T(c.pattern),
                                     static_cast<int32_t>(found.size()), true, 1, false, true))
            << c.pattern;
        // Reuses the array the successful search filled: for "*-*" it holds three elements by then
        // and has to shrink to two.
        EXPECT_FALSE(
            FindPatternParts(ms, me, parts, T("zzz"), T(c.pattern), 3, true, 1, false, true));
        EXPECT_EQ(parts.size(), c.sized) << c.pattern;
    }
}

// A length of 50 for a text of three characters, or a negative one, is refused rather than cut to
// fit, and the first call shows that the parts keep their size.
TEST(FindPatternParts, SourceLenAboveLengthIsRefused) {
    TSubStrPosArray parts{{7, 7}};
    int32_t ms = -1;
    int32_t me = -1;
    EXPECT_FALSE(FindPatternParts(ms, me, parts, T("abc"), T("a*"), 50, true, 1, false, true));
    EXPECT_EQ(parts.size(), 1u);
    EXPECT_FALSE(FindPatternParts(ms, me, parts, T("abc"), T("a*"), -1, true, 1, false, true));
}

TEST(FindPatternParts, SourceLenShorterThanSourceBoundsTheSearch) {
    TSubStrPosArray parts;
    int32_t ms = 0;
    int32_t me = 0;
    // Only "abc" of "abc.txt" takes part, so ".txt" is not there.
    EXPECT_FALSE(
        FindPatternParts(ms, me, parts, T("abc.txt"), T("*.txt"), 3, true, 1, false, true));
    // The final '*' stops at the given length too: it takes just the c at 3, not "c.txt".
    EXPECT_TRUE(FindPatternParts(ms, me, parts, T("abc.txt"), T("*b*"), 3, true, 1, false, true));
    EXPECT_EQ(me, 3);
    EXPECT_EQ(parts, (TSubStrPosArray{{1, 1}, {3, 1}, {3, 1}}));
}

}  // namespace
}  // namespace tavrix
