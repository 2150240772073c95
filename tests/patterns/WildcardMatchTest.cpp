/*
 * Checks matching of names against '*' and '?' patterns in three forms that have to agree: the
 * one-off WildcardMatch, the prepared TWildcardMatcher and its byte-wise MatchesAscii. Tables of
 * fixed rows pin down the expected answers. The random and exhaustive tests then only compare one
 * form with another, so a rule that is wrong in both forms can be caught by the tables alone. The
 * two helpers WildcardPos and CutAtStar are tested directly. Test strings are written as bytes and
 * turned into Text by T(), while MatchesAscii takes the std::string itself.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "TestText.h"
#include "patterns/WildcardMatch.h"
#include "support/Rows.h"

namespace tavrix {
namespace {

using test::operator<<;

using test::T;

struct MatchRow {
    const char* name;
    std::string pattern;
    std::string entry;
    bool ignoreCase;
    bool expected;
};

class WildcardMatchTable : public ::testing::TestWithParam<MatchRow> {};

TEST_P(WildcardMatchTable, Decides) {
    const MatchRow& row = GetParam();
    // The call takes the name first and the pattern second, the reverse of the order in a row.
    EXPECT_EQ(WildcardMatch(T(row.entry), T(row.pattern), row.ignoreCase), row.expected)
        << "pattern '" << row.pattern << "' name '" << row.entry << "'";
    // The prepared matcher of a run, fresh and after a longer name has used its room.
    TWildcardMatcher matcher(T(row.pattern), row.ignoreCase);
    EXPECT_EQ(matcher.Matches(T(row.entry)), row.expected) << "prepared";
    matcher.Matches(T("a much longer Name.TXT than any row's, in Mixed case.txt"));
    // The matcher keeps its state between calls, so characters left over from the longer name
    // would show up here as a different answer.
    EXPECT_EQ(matcher.Matches(T(row.entry)), row.expected) << "prepared, used before";
}

// The documented edge cases of the name test, one row each.
INSTANTIATE_TEST_SUITE_P(
    Documented, WildcardMatchTable,
    ::testing::Values(MatchRow{"StarDotTxt", "*.txt", "readme.txt", false, true},
                      MatchRow{"CaseDiffers", "*.txt", "README.TXT", false, false},
                      MatchRow{"CaseIgnored", "*.txt", "README.TXT", true, true},
                      MatchRow{"ExactShortcutMissesMainLoopMatches", "abc", "ABC", true, true},
                      MatchRow{"QuestionOneChar", "a?c", "abc", false, true},
                      MatchRow{"QuestionNeedsAChar", "a?c", "ac", false, false},
                      MatchRow{"StarMayBeEmpty", "a*c", "ac", false, true},
                      MatchRow{"RunOfStarsActsAsOne", "a**b", "axyzb", false, true},
                      MatchRow{"StarShortcutAfterCollapse", "***", "x", false, true},
                      MatchRow{"TwoStars", "IMG*-*.JPG", "IMG_0001-edit.JPG", false, true},
                      MatchRow{"MiddlePieceMissing", "IMG*-*.JPG", "IMG0001.JPG", false, false},
                      MatchRow{"StarDotStarNeedsDot", "*.*", "README", false, false},
                      MatchRow{"StarDotStarManyDots", "*.*", "a.b.c", false, true},
                      MatchRow{"MiddlePieceFirstOccurrence", "a*b*c", "abcabc", false, true},
                      MatchRow{"NameUsedUpPatternEndsWithLetter", "*b*a", "ab", false, false},
                      MatchRow{"NameUsedUpPatternEndsWithQuestion", "*ab*?", "xab", false, false},
                      MatchRow{"NameUsedUpPatternEndsWithStar", "abc*", "ab", false, true},
                      MatchRow{"NameUsedUpQuestionThenStar", "abc?*", "abc", false, true},
                      MatchRow{"NameUsedUpMiddleStar", "abc*d*", "abc", false, true},
                      MatchRow{"NameUsedUpBehindMiddlePiece", "x*ab*cd*", "xab", false, true},
                      MatchRow{"NameUsedUpBehindMiddlePieceEndsB", "x*ab*b", "xab", false, false},
                      MatchRow{"LastPieceOverlapsEarlierMatch", "ab*bc", "abc", false, true},
                      MatchRow{"EmptyPatternEmptyName", "", "", false, true},
                      MatchRow{"EmptyNameStarsOnly", "**", "", false, true},
                      MatchRow{"QuestionAfterLastStar", "*.?pg", "a.jpg", false, true},
                      MatchRow{"PiecesSideBySide", "*_*-*", "a_-b", false, true},
                      MatchRow{"PiecesSideBySideAtTheEnd", "*_*-", "a_-", false, true}),
    test::RowName());

// Names the documented table does not show: code points, folding beyond ASCII, our own choices.
INSTANTIATE_TEST_SUITE_P(
    RealWorld, WildcardMatchTable,
    ::testing::Values(
        MatchRow{"QuestionMatchesOneCodePoint", "caf?.txt", "caf\xC3\xA9.txt", false, true},
        MatchRow{"QuestionMatchesOneEmoji", "?.jpg", "\xF0\x9F\x93\xB7.jpg", false, true},
        MatchRow{"AccentedFoldsWhenIgnoringCase", "*.JPG", "\xC3\x89T\xC3\x89.jpg", true, true},
        MatchRow{"AccentedPatternFolds", "\xC3\xA9t\xC3\xA9*", "\xC3\x89T\xC3\x89.jpg", true, true},
        MatchRow{"AccentedCaseMattersWithoutFolding", "\xC3\xA9*", "\xC3\x89.jpg", false, false},
        MatchRow{"InvalidByteIsOneCharacter", "caf?.txt", "caf\xE9.txt", false, true},
        MatchRow{"InvalidByteMatchesItself", "*\xE9*", "caf\xE9.txt", true, true},
        MatchRow{"StarInNameStaysWildcard", "a*", "a*b", false, true},
        MatchRow{"StarInNameBeforeLastPiece", "*.txt", "x*.txt", false, true},
        MatchRow{"CameraName", "IMG_????.JPG", "img_0042.jpg", true, true},
        MatchRow{"LastPieceLongerThanName", "*?bc", "bc", false, false},
        MatchRow{"LastPieceLongerThanNameIgnoringCase", "*xyz.txt", "a.txt", true, false},
        MatchRow{"EmptyNameOtherPattern", "a*", "", false, false},
        MatchRow{"EmptyPatternOtherName", "", "x", false, false},
        MatchRow{"DotMatchesStar", "*", ".", true, true},
        MatchRow{"DotDotMatchesStarDot", "*.", "..", true, true}),
    test::RowName());

struct PosRow {
    const char* name;
    std::string piece;
    std::string subject;
    // Counted from 1, so that 0 can mean "no fit": "a?c" first fits "xxabcx" at its third
    // character, which gives 3. An empty piece gives 0 too, not 1.
    int32_t expected;
};

class WildcardPosTable : public ::testing::TestWithParam<PosRow> {};

TEST_P(WildcardPosTable, FindsFirstFit) {
    EXPECT_EQ(WildcardPos(T(GetParam().piece), T(GetParam().subject)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Documented, WildcardPosTable,
                         ::testing::Values(PosRow{"QuestionInside", "a?c", "xxabcx", 3},
                                           PosRow{"SubjectTooShort", "a?c", "ab", 0},
                                           PosRow{"PlainPiece", "abc", "xabc", 2},
                                           PosRow{"EmptyPiece", "", "abc", 0},
                                           PosRow{"EmptySubject", "a", "", 0},
                                           PosRow{"FitsAtEnd", "?c", "abc", 2},
                                           PosRow{"OnlyQuestions", "??", "abc", 1},
                                           PosRow{"PlainNotFound", "zz", "abc", 0}),
                         test::RowName());

// The function does two things at once: it returns the position of the first star, counted from 1,
// and shortens its argument to what stood before it. "ab*cd*e" gives 3 and leaves "ab"; the second
// star is cut off with the rest. Without a star the result is 0 and the text stays whole.
TEST(CutAtStar, CutsBeforeFirstStar) {
    Text value = T("ab*cd*e");
    EXPECT_EQ(CutAtStar(value), 3);
    EXPECT_EQ(value, T("ab"));
}

TEST(CutAtStar, LeavesTextWithoutStar) {
    Text value = T("abc");
    EXPECT_EQ(CutAtStar(value), 0);
    EXPECT_EQ(value, T("abc"));
}

// The pattern has a run of stars and capitals, and case is ignored, so the match has both
// something to collapse and something to fold. Doing either in the caller's own strings would show
// in the comparisons after the call.
TEST(WildcardMatch, LeavesCallersStringsUnchanged) {
    const Text name = T("readme.txt");
    const Text pattern = T("**.TXT");
    EXPECT_TRUE(WildcardMatch(name, pattern, true));
    EXPECT_EQ(name, T("readme.txt"));
    EXPECT_EQ(pattern, T("**.TXT"));
}

// A run's matcher looks at no more of a name than it must ("*.txt": only its end); it answers
// as the one-off match does, for random names and patterns of letters in both cases (accented
// too), '?', '*' and dots, case ignored or not.
TEST(WildcardMatch, ARunsMatcherAnswersAsTheOneOffMatch) {
    // Names are drawn from the same list as patterns, so '*' and '?' also turn up in names, where
    // they are ordinary characters.
    const std::vector<std::string> chars = {"a", "A", "b", ".", "?", "*", "\xC3\xA9", "\xC3\x89"};
    // The seed is fixed and the draws use a plain remainder instead of a standard distribution,
    // whose results differ between libraries. A failing round therefore comes back on every run.
    std::mt19937 random(25);
    // Gives zero to "most" characters, both ends included. The count is of characters, not bytes,
    // since an accented letter adds two bytes.
    const auto draw = [&](size_t most) {
        std::string out;
        for (size_t n = random() % (most + 1); n > 0; --n) out += chars[random() % chars.size()];
        return out;
    };
    for (int round = 0; round < 20000; ++round) {
        std::string pattern = draw(5);
        if (round % 2 == 0) pattern = "*" + pattern;  // half of them: the run's usual shape
        const std::string name = draw(8);
        // Dividing by 3 here and by 2 above makes all four combinations come up within six rounds:
        // round 0 has a leading star and minds case, 1 has neither, 2 has the star and ignores
        // case, 3 has no star and minds case.
        const bool ignoreCase = round % 3 != 0;
        TWildcardMatcher matcher(T(pattern), ignoreCase);
        ASSERT_EQ(matcher.Matches(T(name)), WildcardMatch(T(name), T(pattern), ignoreCase))
            << "pattern '" << pattern << "' name '" << name << "' ignoring case " << ignoreCase;
    }
}

// A pattern and a name of plain ASCII are matched on their bytes, with the answer of the code
// point match; anything else (an accent, the dotless i that upper-cases to 'I') is left to it.
TEST(WildcardMatch, AsciiBytesAnswerAsTheCodePoints) {
    // The two characters beyond ASCII must stay last: the test leaves them out by drawing from all
    // but the last two.
    const std::vector<std::string> chars = {"a", "A", "i",        "I",       ".",
                                            "?", "*", "\xC4\xB1", "\xC3\xA9"};
    std::mt19937 random(2512);
    const auto draw = [&](size_t most, size_t kinds) {
        std::string out;
        for (size_t n = random() % (most + 1); n > 0; --n) out += chars[random() % kinds];
        return out;
    };
    int onBytes = 0;
    for (int round = 0; round < 20000; ++round) {
        // In each eight rounds, the first may put accents in both strings, the second only in the
        // pattern, and the other six draw plain ASCII. So a pattern beyond ASCII also meets a name
        // that is plain.
        const size_t kinds = round % 8 == 0 ? chars.size() : chars.size() - 2;
        std::string pattern = draw(5, round % 8 == 1 ? chars.size() : kinds);
        if (round % 2 == 0) pattern = "*" + pattern;
        const std::string name = draw(8, kinds);
        const bool ignoreCase = round % 3 != 0;
        TWildcardMatcher matcher(T(pattern), ignoreCase);
        // Starts as the opposite of the right answer, so a MatchesAscii that returns true without
        // setting it fails the comparison below.
        bool matched = !matcher.Matches(T(name));
        // The return value says only whether the bytes were enough to decide; the answer itself
        // comes back in "matched". Refusing is right only if one of the two strings is not ASCII,
        // and deciding is right only if both are.
        if (!matcher.MatchesAscii(name, matched)) {
            ASSERT_FALSE(IsAscii(name) && IsAscii(pattern)) << pattern << " " << name;
            continue;
        }
        ASSERT_TRUE(IsAscii(name) && IsAscii(pattern)) << pattern << " " << name;
        ++onBytes;
        ASSERT_EQ(matched, matcher.Matches(T(name)))
            << "pattern '" << pattern << "' name '" << name << "' ignoring case " << ignoreCase;
    }
    // Six of eight rounds draw plain ASCII, which makes at least 15000 of the 20000. Without this
    // bound the test would also pass if IsAscii denied everything and the matcher always refused.
    EXPECT_GT(onBytes, 10000);
}

// "*" then a short end ("*.txt") is compared as one word, upper-cased eight bytes at a time: every
// ASCII byte at every place of ends one to nine bytes long, against names that end with it in
// either case, with its neighbours in the code table, or not at all, as the code point match
// answers.
TEST(WildcardMatch, ShortEndsOfEveryAsciiByteAnswerAsTheCodePoints) {
    const auto flip = [](char c) {
        if (c >= 'a' && c <= 'z') return static_cast<char>(c - 32);
        if (c >= 'A' && c <= 'Z') return static_cast<char>(c + 32);
        return c;
    };
    // Nine is one more than the eight bytes handled at a time, so the last length goes past a
    // single step.
    for (size_t len = 1; len <= 9; ++len) {
        for (size_t at = 0; at < len; ++at) {
            // NUL is left out, and 128 and above are not ASCII. The range does include '*' and
            // '?', which turn the end into a pattern with further wildcards; the two answers must
            // agree there as well.
            for (int b = 1; b < 128; ++b) {
                std::string end(len, 'k');
                end[at] = static_cast<char>(b);
                TWildcardMatcher matcher(T("*" + end), true);
                // For a letter the last value is its other case; for anything else flip returns
                // the byte unchanged and the equal case is simply tried twice.
                for (const int other :
                     {b, b - 1, b + 1, static_cast<int>(flip(static_cast<char>(b)))}) {
                    // The neighbours of 1 and 127 are 0 and 128. The latter is not ASCII, so
                    // MatchesAscii would refuse it and the assertion below would fail.
                    if (other < 1 || other > 127) continue;
                    std::string name = "name" + end;
                    name[4 + at] = static_cast<char>(other);
                    // Three names are tried: the end behind "name", a name just as long as the end
                    // but with 'x' as its first byte, and the tail from the changed byte on, which
                    // is shorter than the end unless that byte is the first. With the end "kAk"
                    // and 'a' put in its middle they are "namekak", "xak" and "ak".
                    for (const std::string& n : {name, "x" + name.substr(5), name.substr(4 + at)}) {
                        bool matched = false;
                        ASSERT_TRUE(matcher.MatchesAscii(n, matched));
                        ASSERT_EQ(matched, matcher.Matches(T(n)))
                            << "end '" << end << "' name '" << n << "' byte " << b;
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace tavrix
