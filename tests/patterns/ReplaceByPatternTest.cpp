#include <gtest/gtest.h>

#include <cctype>
#include <random>
#include <string>
#include <vector>

#include "TestText.h"
#include "patterns/FastStringUtils.h"
#include "patterns/Searches.h"
#include "patterns/WildcardMatch.h"
#include "support/Rows.h"

namespace tavrix {
namespace {

using test::operator<<;

using test::T;

struct ReplaceRow {
    const char* name;
    std::string source;
    std::string oldPattern;
    std::string newPattern;
    int32_t maxCount;
    std::string expected;
};

class ReplaceByPatternTable : public ::testing::TestWithParam<ReplaceRow> {};

TEST_P(ReplaceByPatternTable, BuildsNewName) {
    const ReplaceRow& r = GetParam();
    const Text result = ReplaceByPattern(T(r.source), T(r.oldPattern), T(r.newPattern), r.maxCount);
    EXPECT_EQ(ToUtf8(result), r.expected);
    // A run's replacer keeps its room from one name to the next: the same after a longer name
    // with many matches has used it.
    TPatternReplacer replacer(T(r.oldPattern), T(r.newPattern));
    replacer.Replace(T("x.txt a.b.c *.* ??? {$1}{$2} " + r.source + r.source + " tail.TXT"));
    EXPECT_EQ(ToUtf8(replacer.Replace(T(r.source), r.maxCount)), r.expected) << "used before";
}

INSTANTIATE_TEST_SUITE_P(
    Documented, ReplaceByPatternTable,
    ::testing::Values(
        ReplaceRow{"Extension", "readme.txt", "*.txt", "{$1}.ini", 0, "readme.ini"},
        ReplaceRow{"PiecesSideBySide", "a_-b", "*_*-*", "{$3}{$2}{$1}", 0, "ba"},
        ReplaceRow{"PiecesIgnoreCase", "notes.TXT", "*.txt", "{$1}.ini", 0, "notes.ini"},
        ReplaceRow{"TwoMatches", "a.txt.b.txt", "*.txt", "{$1}.ini", 0, "a.ini.b.ini"},
        ReplaceRow{"DoubleExtension", "photo.jpg.jpg", "*.jpg", "{$1}.png", 0, "photo.png.png"},
        ReplaceRow{"SwapTwoStars", "IMG_0001-edit.JPG", "IMG*-*.JPG", "IMG{$2}--{$1}.JPG", 0,
                   "IMGedit--_0001.JPG"},
        ReplaceRow{"NewPatternLettersAsTyped", "img_0001-edit.jpg", "IMG*-*.JPG",
                   "IMG{$2}--{$1}.JPG", 0, "IMGedit--_0001.JPG"},
        ReplaceRow{"MatchBeginsAtSecondImg", "IMG_IMG-x.JPG", "IMG*-*.JPG", "IMG{$2}--{$1}.JPG", 0,
                   "IMG_IMGx--.JPG"},
        ReplaceRow{"NoStarEveryOccurrence", "abcab", "ab", "X", 0, "XcX"},
        ReplaceRow{"MaxCountOne", "abcab", "ab", "X", 1, "Xcab"},
        ReplaceRow{"NoStarNothingToFill", "abcab", "ab", "{$1}", 0, "{$1}c{$1}"},
        ReplaceRow{"Swap", "abc-def", "*-*", "{$2}-{$1}", 0, "def-abc"},
        ReplaceRow{"NumberAboveStarsStays", "abc-def", "*-*", "{$3}{$2}{$1}", 0, "{$3}defabc"},
        ReplaceRow{"LaterPassFillsInsertedPlaceholder", "a{$2}-b", "*-*", "{$1}_{$2}", 0, "ab_b"},
        ReplaceRow{"DigitCompletesAPlaceholder", "2-x", "*-*", "{${$1}}", 0, "x"},
        ReplaceRow{"BraceCompletesAPlaceholder", "{-x", "*-*", "{$1}$2}", 0, "x"},
        ReplaceRow{"TenDigitNumberStays", "n", "*", "{$9999999999}{$1}", 0, "{$9999999999}n"},
        ReplaceRow{"LoneBraceInPatternStays", "a-b", "*-*", "}{$2}{{$1}$", 0, "}b{a$"},
        ReplaceRow{"TenStars", "a_b_c_d_e_f_g_h_i_j.txt", "*_*_*_*_*_*_*_*_*_*.txt",
                   "{$10}{$1}.txt", 0, "ja.txt"},
        ReplaceRow{"ZeroAndLeadingZeroStay", "report.txt", "report*", "{$1}{$0}{$01}", 0,
                   ".txt{$0}{$01}"},
        ReplaceRow{"StarAppendsBak", "name", "*", "{$1}.bak", 0, "name.bak"},
        ReplaceRow{"OnlyStarsNoMatch", "name", "**", "{$1}.bak", 0, "name"},
        ReplaceRow{"QuestionIsLiteral", "abc.txt", "a?c.txt", "x.txt", 0, "abc.txt"},
        ReplaceRow{"NotFound", "hello", "zz", "Q", 0, "hello"},
        ReplaceRow{"EmptyNewPattern", "x.txt", "*.txt", "", 0, ""},
        ReplaceRow{"EmptySource", "", "*", "x", 0, ""},
        ReplaceRow{"TwoMatchesWithText", "xaybxazb", "a*b", "<{$1}>", 0, "x<y>x<z>"}),
    test::RowName());

INSTANTIATE_TEST_SUITE_P(
    RealWorld, ReplaceByPatternTable,
    ::testing::Values(
        ReplaceRow{"AccentedCaptureKeepsCase", "\xC3\x89T\xC3\x89.jpg", "*.JPG", "{$1}.png", 0,
                   "\xC3\x89T\xC3\x89.png"},
        ReplaceRow{"AccentedPieceFolds", "caf\xC3\xA9-1.txt", "CAF\xC3\x89-*", "cafe-{$1}", 0,
                   "cafe-1.txt"},
        ReplaceRow{"InvalidBytesOutsideMatchKept", "\xFF\xFE-IMG_1.JPG", "IMG_*.JPG", "P{$1}.jpg",
                   0, "\xFF\xFE-P1.jpg"},
        ReplaceRow{"InvalidBytesInsideCaptureKept", "a\xE9\x80z.txt", "*.txt", "{$1}.md", 0,
                   "a\xE9\x80z.md"},
        ReplaceRow{"NewlineAndLeadingDashKept", "-x\ny.txt", "*.txt", "{$1}.ini", 0, "-x\ny.ini"},
        ReplaceRow{"NegativeMaxCountMeansAll", "abab", "ab", "X", -3, "XX"},
        ReplaceRow{"MaxCountTwoOfThree", "a.a.a", "a", "b", 2, "b.b.a"},
        ReplaceRow{"EmptyOldPattern", "name", "", "x", 0, "name"},
        ReplaceRow{"OneCharacterLeftAfterLastMatch", "a.txtb", "*.txt", "{$1}.ini", 0, "a.inib"},
        ReplaceRow{"MatchAtTheVeryEnd", "xab", "ab", "Y", 0, "xY"}),
    test::RowName());

TEST(ReplaceByPattern, NameWithInvalidBytesKeepsEveryByteOutsideTheMatch) {
    // Bytes 0x80..0xFF that are not UTF-8 surround the match; all of them must come back as they
    // were.
    std::string prefix;
    for (int b = 0x80; b <= 0xFF; ++b) prefix.push_back(static_cast<char>(b));
    const std::string name = prefix + "OLD" + prefix;
    const Text result = ReplaceByPattern(FromUtf8(name), T("OLD"), T("NEW"), 0);
    EXPECT_EQ(ToUtf8(result), prefix + "NEW" + prefix);
}

// The new name as the passes make it, written out here on its own: at each occurrence, "{$1}"
// replaced everywhere in the new pattern, then "{$2}" in the result, and so on.
Text ByThePasses(const Text& Source, const Text& OldPattern, const Text& NewPattern) {
    const auto length = static_cast<int32_t>(Source.size());
    Text out;
    int32_t start = 1;
    int32_t matchStart = 0;
    int32_t matchEnd = 0;
    TSubStrPosArray spans;
    bool any = false;
    while (FindPatternParts(matchStart, matchEnd, spans, Source, OldPattern, length, true,
                            static_cast<uint32_t>(start), false, true)) {
        any = true;
        out +=
            Source.substr(static_cast<size_t>(start - 1), static_cast<size_t>(matchStart - start));
        Text filled = NewPattern;
        for (size_t k = 1; k < spans.size(); ++k) {
            const Text captured = Source.substr(static_cast<size_t>(spans[k - 1].Start - 1),
                                                static_cast<size_t>(spans[k - 1].Len));
            filled = ReplaceAll(filled, T("{$" + std::to_string(k) + "}"), captured, true);
        }
        out += filled;
        start = matchEnd + 1;
        if (start > length) break;
    }
    if (!any) return Source;
    if (start <= length) out += Source.substr(static_cast<size_t>(start - 1));
    return out;
}

// A replacer fills plain placeholders in one go and leaves the rest to the passes; names and
// patterns full of '{', '$', '}' and digits, which can make placeholders as the passes go, must
// come out as the passes make them.
TEST(ReplaceByPattern, AsThePassesMakeItForRandomNamesAndPatterns) {
    const std::vector<std::string> olds = {"*", "*-*", "*.*", "a*", "*$*", "{*}", "*2*b*", "*{*"};
    const std::vector<std::string> tokens = {"{$1}", "{$2}", "{$3}", "{$10}", "{$0}", "{$01}", "{$",
                                             "{",    "$",    "}",    "1",     "a",    ".",     "-"};
    const std::string letters = "ab.-{$}12x";
    std::mt19937 random(25);
    for (int round = 0; round < 20000; ++round) {
        std::string name;
        for (size_t n = random() % 12; n > 0; --n) name += letters[random() % letters.size()];
        std::string newPattern;
        for (size_t n = random() % 6; n > 0; --n) newPattern += tokens[random() % tokens.size()];
        const std::string& oldPattern = olds[random() % olds.size()];
        TPatternReplacer replacer(T(oldPattern), T(newPattern));
        ASSERT_EQ(ToUtf8(replacer.Replace(T(name))),
                  ToUtf8(ByThePasses(T(name), T(oldPattern), T(newPattern))))
            << "name \"" << name << "\", old \"" << oldPattern << "\", new \"" << newPattern
            << "\"";
    }
}

// A name and an old pattern of plain ASCII are worked on as bytes: the new name must be the one
// the code point path makes, byte for byte, whatever the new pattern holds (accents, braces). The
// dotless i and long s upper-case to ASCII 'I' and 'S', so a pattern or name holding them must
// stay on the code point path.
TEST(ReplaceByPattern, OnAsciiBytesAsOnCodePoints) {
    const std::vector<std::string> oldTokens = {
        "*", "*", "a", "b", "i", "I", ".", "-", "?", "{", "$", "ab", "\xC4\xB1", "s", "\xC5\xBF"};
    const std::vector<std::string> newTokens = {"{$1}", "{$2}", "{$3}", "{$",       "}",
                                                "x",    ".",    "$",    "\xC3\xA9", "\xFF"};
    const std::vector<std::string> letters = {"a", "A", "b", "B",        "i",       "I",
                                              "s", "S", ".", "-",        "?",       "{",
                                              "$", "}", "1", "\xC4\xB1", "\xC5\xBF"};
    std::mt19937 random(2512);
    const auto draw = [&](const std::vector<std::string>& From, size_t Most) {
        std::string out;
        for (size_t n = random() % (Most + 1); n > 0; --n) out += From[random() % From.size()];
        return out;
    };
    const std::vector<std::string> textTokens = {"a", ".", "b",  "I",  "?",       "{",
                                                 "$", "1", "ab", "aa", "\xC4\xB1"};
    const std::vector<std::string> endTokens = {"a", ".", "b", "I", "i", "x", "ab", "\xC3\xA9"};
    int onBytes = 0, afterStarOnBytes = 0, fixedEnds = 0;
    for (int round = 0; round < 20000; ++round) {
        // Mostly ASCII, so that the byte path is taken often; now and then not.
        std::string name = draw(
            round % 8 == 0 ? letters : std::vector<std::string>(letters.begin(), letters.end() - 2),
            10);
        std::string oldPattern =
            draw(round % 8 == 1 ? oldTokens
                                : std::vector<std::string>(oldTokens.begin(), oldTokens.end() - 3),
                 5);
        // A quarter: '*' then text (the usual "*.txt"), which has a way of its own.
        const bool afterStar = round % 4 == 2;
        if (afterStar) oldPattern = "*" + draw(textTokens, 3) + textTokens[random() % 10];
        if (afterStar && random() % 2) name += oldPattern.substr(1);  // often a match, then
        // Half of those: a new pattern that ends with text (the usual "{$1}.ini"), at times the
        // old pattern's own.
        const std::string newPattern = afterStar && round % 8 == 2
                                           ? draw(newTokens, 2) + "{$1}" + draw(endTokens, 3) +
                                                 (random() % 2 ? oldPattern.substr(1) : "")
                                           : draw(newTokens, 5);
        const auto maxCount = static_cast<int32_t>(random() % 3);
        TPatternReplacer replacer(T(oldPattern), T(newPattern));
        const std::string expected = ToUtf8(replacer.Replace(T(name), maxCount));
        std::string got = "left over";
        const bool ascii = IsAscii(name) && IsAscii(oldPattern);
        if (!replacer.ReplaceAscii(name, got, maxCount)) {
            // Refused only where the bytes cannot be used or the passes are needed.
            const bool needsPasses = newPattern.find_first_of("{$}") != std::string::npos;
            ASSERT_TRUE(!ascii || needsPasses) << "name \"" << name << "\", old \"" << oldPattern
                                               << "\", new \"" << newPattern << "\"";
            continue;
        }
        ASSERT_TRUE(ascii) << "bytes of \"" << name << "\" taken for \"" << oldPattern << "\"";
        ++onBytes;
        afterStarOnBytes += afterStar;
        // A new name that ends with the fixed end passes the old pattern exactly when that end
        // does.
        if (replacer.LastEndedWithFixedEnd()) {
            const std::string end(replacer.FixedEnd());
            ASSERT_FALSE(end.empty());
            ASSERT_TRUE(got.ends_with(end)) << got << " does not end with " << end;
            TWildcardMatcher matcher(T(oldPattern), true);
            ASSERT_EQ(matcher.Matches(T(got)), matcher.Matches(T(end)))
                << "name \"" << got << "\", end \"" << end << "\", old \"" << oldPattern << "\"";
            ++fixedEnds;
        }
        ASSERT_EQ(got, expected) << "name \"" << name << "\", old \"" << oldPattern << "\", new \""
                                 << newPattern << "\", at most " << maxCount;
    }
    EXPECT_GT(onBytes, 10000);
    EXPECT_GT(afterStarOnBytes, 2000);
    EXPECT_GT(fixedEnds, 300);
}

// "*" then text: the text is looked for eight places at a time in names of eight bytes or more.
// Every place of the text, in either case, in names of every length around the words' edges,
// among bytes that make near misses ("..", ".tx", "{" for "["), gives the new name the code point
// path makes.
TEST(ReplaceByPattern, AfterStarFindsTheTextAtEveryPlace) {
    const std::vector<std::string> texts = {
        ".",    ".t", ".txt",      ".TxT",       "-x-", ".tar.gz", ".abcdefg", "..",
        ".A.a", "._", ".abcdefgh", ".abcdefghi", "~1",  ".?",      "{x",       ".[a"};
    // '{' is '[' with the case bit set, and no letter.
    const std::string filler = ".tTxX-a_{";
    std::mt19937 random(8);
    int found = 0;
    for (const std::string& text : texts) {
        TPatternReplacer replacer(T("*" + text), T("<{$1}>"));
        for (size_t length = 0; length <= 26; ++length) {
            for (size_t place = 0; place <= length; ++place) {
                std::string name;
                for (size_t i = 0; i < length; ++i) name += filler[random() % filler.size()];
                if (place + text.size() <= length) {
                    for (size_t i = 0; i < text.size(); ++i)
                        name[place + i] = random() % 2 ? static_cast<char>(std::tolower(text[i]))
                                                       : static_cast<char>(std::toupper(text[i]));
                }
                for (const int32_t maxCount : {0, 1}) {
                    const std::string expected = ToUtf8(replacer.Replace(T(name), maxCount));
                    std::string got = "left over";
                    ASSERT_TRUE(replacer.ReplaceAscii(name, got, maxCount));
                    ASSERT_EQ(got, expected)
                        << "name \"" << name << "\", text \"" << text << "\", at most " << maxCount;
                    found += got != name;
                }
            }
        }
    }
    EXPECT_GT(found, 5000);
}

}  // namespace
}  // namespace tavrix
