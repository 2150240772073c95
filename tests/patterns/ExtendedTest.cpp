// The extended mode's patterns: tokens, case, counters, regular expressions, dates, and the
// errors that stop a run before it starts.
#include "patterns/Extended.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <vector>

#include "patterns/FastStringUtils.h"
#include "patterns/Text.h"
#include "platform/Metadata.h"
#include "support/Rows.h"

namespace tavrix {
namespace {

using test::operator<<;

// One naming case. An empty expected stands for a refused entry, so a row cannot ask for an empty
// new name.
struct NameRow {
    const char* name;
    const char* oldPattern;
    const char* newPattern;
    bool regex;
    bool caseSensitive;
    // A std::string so that a row can join literals: in "ab\xff" + "c.txt" the split keeps the c
    // out of the hex escape, which would otherwise take it as a further digit.
    std::string entry;
    int64_t counter;
    std::string expected;  // the new name; "" when the name test refuses the entry
};

// The speller of the build tree's module tavrix-icu.so, as the program loads it.
const TAsciiSpeller* Speller() {
    return static_cast<const TAsciiSpeller*>(AsciiSpellerModule());
}

class ExtendedNames : public ::testing::TestWithParam<NameRow> {};

TEST_P(ExtendedNames, BuildsTheNewName) {
    const NameRow& r = GetParam();
    TPatternError error;
    const auto pattern = TExtendedPattern::Make(r.oldPattern, r.newPattern,
                                                {r.regex, r.caseSensitive, Speller}, error);
    ASSERT_TRUE(pattern) << error.Message << " at " << error.Position;
    if (r.expected.empty()) {
        EXPECT_FALSE(pattern->NamePasses(r.entry));
        return;
    }
    EXPECT_TRUE(pattern->NamePasses(r.entry));
    TEntryFacts facts;
    facts.Counter = r.counter;
    std::tm when{};
    when.tm_year = 2024 - 1900;
    when.tm_mon = 6;
    when.tm_mday = 9;
    when.tm_hour = 14;
    facts.Modified = when;
    facts.Captured = when;
    std::string out, missing;
    ASSERT_TRUE(pattern->NewName(r.entry, facts, out, missing)) << missing;
    EXPECT_EQ(out, r.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ExtendedNames,
    ::testing::Values(
        NameRow{"PlainCapture", "*.txt", "{$1}.ini", false, false, "notes.txt", 1, "notes.ini"},
        NameRow{"WholeMatch", "*.txt", "[{$0}]", false, false, "a.txt", 1, "[a.txt]"},
        NameRow{"Upper", "*.txt", "{$1:upper}.txt", false, false, "straße.txt", 1,
                "STRAßE.txt"},  // the simple mapping: one letter for one
        NameRow{"LowerAccents", "*.JPG", "{$1:lower}.jpg", false, false, "ÉTÉ À LYON.JPG", 1,
                "été à lyon.jpg"},
        NameRow{"TitleWords", "*.txt", "{$1:title}.txt", false, false, "the QUICK-brown fox.txt", 1,
                "The Quick-Brown Fox.txt"},
        NameRow{"TitleUncasedLetter", "*", "{$1:title}", false, false, "straße nach", 1,
                "Straße Nach"},
        NameRow{"TitleGreek", "*", "{$1:title}", false, false, "αθήνα", 1, "Αθήνα"},
        NameRow{"InvalidBytesKept", "*.txt", "{$1:upper}.txt", false, false,
                std::string("ab\xff") + "c.txt", 1, std::string("AB\xff") + "C.txt"},
        NameRow{"CounterWidth", "img*.jpg", "photo_{#:3}.jpg", false, false, "img7.jpg", 7,
                "photo_007.jpg"},
        NameRow{"CounterWiderThanWidth", "*", "{#:2}-{$1}", false, false, "x", 1234, "1234-x"},
        NameRow{"CounterNoWidth", "*", "{#}{$1}", false, false, "x", 5, "5x"},
        // The width counts digits; the minus sign comes before them.
        NameRow{"CounterNegativeWidth", "*", "{#:3}{$1}", false, false, "x", -5, "-005x"},
        NameRow{"CounterNegativeWiderThanWidth", "*", "{#:2}{$1}", false, false, "x", -1234,
                "-1234x"},
        NameRow{"CounterNegativeNoWidth", "*", "{#}{$1}", false, false, "x", -5, "-5x"},
        NameRow{"CounterZeroWidth", "*", "{#:3}{$1}", false, false, "x", 0, "000x"},
        NameRow{"CounterLowestNumber", "*", "{#:3}{$1}", false, false, "x", INT64_MIN,
                "-9223372036854775808x"},
        NameRow{"CounterHighestNumber", "*", "{#:20}{$1}", false, false, "x", INT64_MAX,
                "09223372036854775807x"},
        NameRow{"Braces", "*.txt", "{{{$1}}}.txt", false, false, "a.txt", 1, "{a}.txt"},
        NameRow{"EveryOccurrence", "a*b", "<{$1}>", false, false, "a1ba2b", 1, "<1><2>"},
        NameRow{"WildcardIgnoresCase", "*.TXT", "{$1}.md", false, false, "Read.txt", 1, "Read.md"},
        NameRow{"WildcardNoMatch", "*.doc", "{$1}", false, false, "a.txt", 1, ""},
        NameRow{"MTime", "*.txt", "{mtime}_{$1}.txt", false, false, "a.txt", 1, "2024-07-09_a.txt"},
        NameRow{"DateFormat", "*.jpg", "{date:%Y%m%d-%H}_{#:2}.jpg", false, false, "p.jpg", 3,
                "20240709-14_03.jpg"},
        NameRow{"RegexGroups", "^IMG_(\\d+)-(\\w+)\\.jpg$", "{$2}_{$1}.jpg", true, false,
                "IMG_0042-beach.jpg", 1, "beach_0042.jpg"},
        NameRow{"RegexNamedGroup", "(?<num>\\d+)", "n{$num}", true, false, "a12b3", 1, "an12bn3"},
        NameRow{"RegexIgnoresCaseByDefault", "jpe?g$", "jpg", true, false, "x.JPEG", 1, "x.jpg"},
        NameRow{"RegexCaseSensitive", "jpe?g$", "jpg", true, true, "x.JPEG", 1, ""},
        NameRow{"RegexUnicodeCase", "été", "summer", true, false, "ÉTÉ.txt", 1, "summer.txt"},
        NameRow{"RegexEmptyMatches", "x*", "-", true, false, "ab", 1, "-a-b-"},
        // An empty match beside a letter of two, three and four bytes: the next search begins
        // after the whole letter, which is kept.
        NameRow{"RegexEmptyMatchesBesideLetters", "z*", "-", true, false, "\u00e91", 1,
                "-\u00e9-1-"},
        NameRow{"RegexEmptyMatchesBesideThreeBytes", "z*", "-", true, false, "1\u20ac", 1,
                "-1-\u20ac-"},
        NameRow{"RegexEmptyMatchesBesideFourBytes", "z*", "-", true, false, "\U0001F600\U0001F600",
                1, "-\U0001F600-\U0001F600-"},
        NameRow{"RegexEmptyMatchAfterAMatch", "z*", "-", true, false, "\u00e9z\u00e9", 1,
                "-\u00e9--\u00e9-"},
        NameRow{"RegexUnsetGroup", "(a)|(b)", "[{$1}{$2}]", true, false, "ab", 1, "[a][b]"},
        NameRow{"RegexOnInvalidBytes", "\\.txt$", ".md", true, false, std::string("\xff\xfe.txt"),
                1, std::string("\xff\xfe.md")},
        // Composed and decomposed letters match alike; the name keeps its own bytes.
        NameRow{"ComposedPatternDecomposedName", "*\u00e9.txt", "{$1}E.txt", false, false,
                "cafe\u0301.txt", 1, "cafE.txt"},
        NameRow{"DecomposedPatternComposedName", "*e\u0301.txt", "{$1}E.txt", false, false,
                "caf\u00e9.txt", 1, "cafE.txt"},
        NameRow{"OwnBytesOutsideTheMatch", "^caf", "CAF", true, false, "cafe\u0301 au lait.txt", 1,
                "CAFe\u0301 au lait.txt"},
        NameRow{"CapturesKeepTheirForm", "(\u00e9)", "[{$1}]", true, false, "e\u0301t\u00e9", 1,
                "[e\u0301]t[\u00e9]"},
        NameRow{"CaseOfADecomposedCapture", "^(.)(.*)$", "{$1:upper}{$2}", true, false,
                "e\u0301te\u0301", 1, "E\u0301te\u0301"},
        NameRow{"RegexUpperGroup", "^(.)(.*)$", "{$1:upper}{$2}", true, false, "ñandú", 1, "Ñandú"},
        // Transforms, chained left to right.
        NameRow{"AsciiAccents", "*.txt", "{$1:ascii}.txt", false, false, "Crème Brûlée.txt", 1,
                "Creme Brulee.txt"},
        NameRow{"AsciiPolish", "*", "{$1:ascii}", false, false, "Łódź", 1, "Lodz"},
        NameRow{"AsciiSharpS", "*", "{$1:ascii}", false, false, "straße", 1, "strasse"},
        NameRow{"AsciiLigatures", "*", "{$1:ascii}", false, false, "ﬁnance Æsir œuvre", 1,
                "finance AEsir oeuvre"},
        NameRow{"AsciiGreek", "*", "{$1:ascii}", false, false, "Αθήνα", 1, "Athena"},
        // Letters spelled after their neighbours: never one by one.
        NameRow{"AsciiGreekDiphthongs", "*", "{$1:ascii}", false, false, "Ευαγγελία", 1,
                "Euangelia"},
        NameRow{"AsciiKana", "*", "{$1:ascii}", false, false, "きょうと", 1, "kyouto"},
        NameRow{"AsciiCyrillic", "*", "{$1:ascii}", false, false, "Москва.doc", 1, "Moskva.doc"},
        NameRow{"AsciiDecomposed", "*", "{$1:ascii}", false, false, "cafe\u0301", 1, "cafe"},
        NameRow{"AsciiKeepsWhatItCannotSpell", "*", "{$1:ascii}", false, false, "a😀b", 1, "a😀b"},
        NameRow{"AsciiInvalidBytesKept", "*.txt", "{$1:ascii}.txt", false, false,
                std::string("caf\xe9 é.txt"), 1, std::string("caf\xe9 é.txt")},
        NameRow{"LowerThenAscii", "*", "{$1:lower:ascii}", false, false, "ÉTÉ À LYON", 1,
                "ete a lyon"},
        NameRow{"AsciiThenUpper", "*", "{$1:ascii:upper}", false, false, "straße", 1, "STRASSE"},
        // The order counts: "ß" has no simple upper case, so :upper keeps it.
        NameRow{"UpperThenAscii", "*", "{$1:upper:ascii}", false, false, "straße", 1, "STRAssE"},
        NameRow{"Trim", "*-*", "{$1:trim}-{$2:trim}", false, false, "  a b \t- c\u00a0", 1,
                "a b-c"},
        NameRow{"TrimAllBlank", "[*]", "<{$1:trim}>", false, false, "[   ]", 1, "<>"},
        // The first and last of each class of blanks go, beside a letter of several bytes; the
        // code points just past them (U+1FFF, U+200B zero width, U+2030) stay.
        NameRow{"TrimEdgesOfTheSpaceRange", "[*]", "<{$1:trim}>", false, false,
                "[\u2000\u1680\u00e9\u200a\u202f\u205f\u3000]", 1, "<\u00e9>"},
        NameRow{"TrimKeepsWhatIsNoBlank", "[*]", "<{$1:trim}>", false, false,
                "[\u200b\u1fff\u00e9 \u2030\u00a1]", 1, "<\u200b\u1fff\u00e9 \u2030\u00a1>"},
        NameRow{"TrimThenTitle", "*", "{$1:trim:title}", false, false, " new york ", 1, "New York"},
        NameRow{"Nfc", "*", "{$1:nfc}", false, false, "cafe\u0301", 1, "caf\u00e9"},
        NameRow{"Nfd", "*", "{$1:nfd}", false, false, "caf\u00e9", 1, "cafe\u0301"},
        NameRow{"NfdInvalidBytesKept", "*", "{$1:nfd}", false, false, std::string("\xff\u00e9"), 1,
                std::string("\xff\u00e9")},
        NameRow{"RegexGroupAscii", "^(\\w+) (\\w+)$", "{$2:ascii}_{$1:ascii:lower}", true, false,
                "Zoë Müller", 1, "Muller_zoe"}),
    test::RowName());

struct ErrorRow {
    const char* name;
    const char* oldPattern;
    const char* newPattern;
    bool regex;
    bool inNew;
    // Counts characters from 1, not bytes: in "éé{x}" the brace is the third character although
    // UTF-8 puts four bytes before it. For a bad token this is its opening brace; for the unclosed
    // group in "ab(c" it is 5, one past the end.
    int position;
    const char* says;
};

class ExtendedErrors : public ::testing::TestWithParam<ErrorRow> {};

TEST_P(ExtendedErrors, RefusesWithThePosition) {
    const ErrorRow& r = GetParam();
    TPatternError error;
    EXPECT_FALSE(TExtendedPattern::Make(r.oldPattern, r.newPattern, {r.regex, false}, error));
    EXPECT_EQ(error.InNewPattern, r.inNew);
    EXPECT_EQ(error.Position, r.position);
    EXPECT_NE(error.Message.find(r.says), std::string::npos) << error.Message;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ExtendedErrors,
    ::testing::Values(
        ErrorRow{"UnknownToken", "*", "ab{foo}", false, true, 3, "{foo} is no token"},
        ErrorRow{"PositionInCharacters", "*", "éé{x}", false, true, 3, "{x} is no token"},
        ErrorRow{"Unclosed", "*", "a{$1", false, true, 2, "not closed"},
        ErrorRow{"LoneClosingBrace", "*", "a}b", false, true, 2, "lone '}'"},
        ErrorRow{"BeyondTheStars", "*.*", "{$3}", false, true, 1, "only 2 captures"},
        ErrorRow{"NamedGroupOfWildcard", "*", "{$name}", false, true, 1, "no group of that name"},
        ErrorRow{"UnknownCase", "*", "{$1:shout}", false, true, 1, "upper, lower or title"},
        ErrorRow{"UnknownModifierInAChain", "*", "x{$1:lower:asci}", false, true, 2,
                 "ascii, trim, nfc, nfd"},
        ErrorRow{"EmptyModifier", "*", "{$1:lower:}", false, true, 1, "ascii, trim, nfc, nfd"},
        ErrorRow{"BadWidth", "*", "{#:x}", false, true, 1, "width"},
        ErrorRow{"SizeTakesNothing", "*", "a{size:3}", false, true, 2, "takes nothing"},
        ErrorRow{"UnknownTagField", "*", "{tag:composer}", false, true, 1,
                 "one of artist, album, title, track, year, genre"},
        ErrorRow{"UnknownPdfField", "*", "{pdf:subject}", false, true, 1, "title, author, pages"},
        ErrorRow{"UnknownHash", "*", "{hash:sha1}", false, true, 1, "sha256, md5, xxh64"},
        ErrorRow{"HashTooLong", "*", "{hash:md5:33}", false, true, 1, "from 1 to 32"},
        ErrorRow{"HashLengthZero", "*", "{hash:xxh64:0}", false, true, 1, "from 1 to 16"},
        ErrorRow{"HashLengthNotANumber", "*", "{hash:sha256:}", false, true, 1, "from 1 to 64"},
        ErrorRow{"WidthOnlyForTrack", "*", "{tag:artist:2}", false, true, 1, "only tag:track"},
        ErrorRow{"TrackWidthBeyond", "*", "{tag:track:41}", false, true, 1, "up to 40"},
        ErrorRow{"ExifKeyWithoutGroup", "*", "{exif:Model}", false, true, 1, "Exif.Image.Model"},
        ErrorRow{"ExifKeyOfNoFamily", "*", "{exif:Foo.Image.Model}", false, true, 1,
                 "Exif.Image.Model"},
        ErrorRow{"ExifKeyWithABlank", "*", "{exif:Exif.Image.Mo del}", false, true, 1,
                 "Exif.Image.Model"},
        ErrorRow{"ExifKeyEndsInADot", "*", "{exif:Exif.Image.}", false, true, 1,
                 "Exif.Image.Model"},
        ErrorRow{"ExifTakesNoWidth", "*", "{exif:Exif.Image.Model:2}", false, true, 1,
                 "Exif.Image.Model"},
        ErrorRow{"UnknownGroupName", "(?<a>x)", "{$b}", true, true, 1, "no group of that name"},
        ErrorRow{"InvalidRegex", "ab(c", "x", true, false, 5, "missing closing parenthesis"},
        ErrorRow{"RegexGroupBeyond", "(a)", "{$2}", true, true, 1, "only 1 capture"}),
    test::RowName());

// Rules in a row: each step takes the name the one before made; a step whose old pattern does
// not match leaves the name; the first alone decides which entries pass; a fault in a later
// rule names that rule.
struct ChainRow {
    const char* name;
    std::vector<std::pair<std::string, std::string>> rules;
    bool regex;
    std::string entry;
    std::string expected;  // "" when the first rule refuses the entry
};

class ExtendedChains : public ::testing::TestWithParam<ChainRow> {};

TEST_P(ExtendedChains, EachStepTakesTheNameBefore) {
    const ChainRow& r = GetParam();
    TPatternError error;
    const auto pattern = TExtendedPattern::Make(r.rules, {r.regex, false, Speller}, error);
    ASSERT_TRUE(pattern) << error.Message;
    EXPECT_EQ(pattern->NamePasses(r.entry), !r.expected.empty());
    if (r.expected.empty()) return;
    TEntryFacts facts;
    facts.Counter = 7;
    std::string out, missing;
    ASSERT_TRUE(pattern->NewName(r.entry, facts, out, missing)) << missing;
    EXPECT_EQ(out, r.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ExtendedChains,
    ::testing::Values(
        ChainRow{"OneRuleAsMake", {{"*.txt", "{$1}.md"}}, false, "a.txt", "a.md"},
        ChainRow{
            "TwoSteps", {{"*.JPG", "{$1}.jpg"}, {"IMG *", "p{$1}"}}, false, "IMG 1.JPG", "p1.jpg"},
        ChainRow{
            "StepThatDoesNotMatch", {{"*.txt", "{$1}.md"}, {"*.doc", "x"}}, false, "a.txt", "a.md"},
        ChainRow{"OnlyTheFirstChooses", {{"*.txt", "{$1}"}, {"*", "x"}}, false, "a.doc", ""},
        ChainRow{"CounterTheSameInEveryStep",
                 {{"*", "{#}-{$1}"}, {"*-*", "{$2}-{#:3}"}},
                 false,
                 "a",
                 "a-007"},
        ChainRow{"ExtensionOfTheEntry",
                 {{"*.txt", "{$1}"}, {"*", "{$1}.{ext}"}},
                 false,
                 "a.txt",
                 "a.txt"},
        ChainRow{"ThreeRegexSteps",
                 {{"^(\\w+) (\\w+)", "{$2} {$1}"}, {" ", "_"}, {"^(.)", "{$1:upper}"}},
                 true,
                 "zoë müller.txt",
                 "Müller_zoë.txt"},
        ChainRow{"TransformInALaterStep",
                 {{"*.txt", "{$1}"}, {"*", "{$1:ascii}"}},
                 false,
                 "Łódź.txt",
                 "Lodz"}),
    test::RowName());

// The run reads what any step needs: a later step's {mtime} or {size} is asked for too.
TEST(ExtendedChains, AskForWhatAnyStepNeeds) {
    TPatternError error;
    const auto pattern =
        TExtendedPattern::Make({{"*", "{$1}"}, {"*", "{mtime}{$1}"}, {"*", "{size}"}}, {}, error);
    ASSERT_TRUE(pattern) << error.Message;
    EXPECT_TRUE(pattern->UsesModified());
    EXPECT_TRUE(pattern->UsesSize());
    EXPECT_FALSE(pattern->UsesCaptured());
}

TEST(ExtendedChains, AFaultNamesItsRule) {
    TPatternError error;
    EXPECT_FALSE(
        TExtendedPattern::Make({{"*", "{$1}"}, {"*", "x"}, {"*", "{$1:shout}"}}, {}, error));
    EXPECT_EQ(error.Rule, 2);
    EXPECT_TRUE(error.InNewPattern);
    EXPECT_FALSE(TExtendedPattern::Make({{"(.*)", "{$1}"}, {"a(", "x"}}, {true, false}, error));
    EXPECT_EQ(error.Rule, 1);
    EXPECT_FALSE(error.InNewPattern);
    EXPECT_FALSE(TExtendedPattern::Make({{"*", "{x}"}}, {}, error));
    EXPECT_EQ(error.Rule, 0);
}

// An entry lacking what a token needs gets no name at all, never a half-built one.
TEST(ExtendedPattern, MissingFactsGiveNoName) {
    TPatternError error;
    const auto pattern = TExtendedPattern::Make("*.jpg", "{date}_{$1}.jpg", {}, error);
    ASSERT_TRUE(pattern);
    EXPECT_TRUE(pattern->UsesCaptured());
    EXPECT_FALSE(pattern->UsesModified());
    // The old content shows that a failed NewName clears out, so a caller that reuses the string
    // does not pick up the previous entry's name.
    std::string out = "left over", missing;
    EXPECT_FALSE(pattern->NewName("a.jpg", TEntryFacts{}, out, missing));
    EXPECT_EQ(missing, "no capture date");
    EXPECT_EQ(out, "");
}

// A regular expression that backtracks without end on a name gives up within its bound: the name
// passes the name test (so that the run reports it) and gets no name, never one built from the
// matches found before; a pattern that needs much backtracking, but a bounded amount, still gives
// its answer.
struct BoundRow {
    const char* name;
    const char* oldPattern;
    const char* newPattern;
    std::string entry;
    bool passes;           // the name test's answer
    std::string expected;  // the new name; "" when the regular expression gives up
};

class ExtendedBounds : public ::testing::TestWithParam<BoundRow> {};

TEST_P(ExtendedBounds, GiveUpOnlyWhereMatchingHasNoEnd) {
    const BoundRow& r = GetParam();
    TPatternError error;
    const auto pattern = TExtendedPattern::Make(r.oldPattern, r.newPattern, {true, false}, error);
    ASSERT_TRUE(pattern) << error.Message;
    EXPECT_EQ(pattern->NamePasses(r.entry), r.passes);
    if (!r.passes) return;
    std::string out = "left over", missing;
    const bool made = pattern->NewName(r.entry, {}, out, missing);
    EXPECT_EQ(made, !r.expected.empty()) << out;
    EXPECT_EQ(out, r.expected);
    EXPECT_EQ(missing, r.expected.empty() ? "the regular expression gives up on this name" : "");
}

const std::string kLongRun = std::string(240, 'a') + "!";
std::string Underscores(int Count) {
    std::string name;
    for (int i = 0; i < Count; ++i) name += "ab_";
    return name + ".jpg";
}
const std::string kUnderscores = Underscores(40);

INSTANTIATE_TEST_SUITE_P(
    Table, ExtendedBounds,
    ::testing::Values(
        BoundRow{"NestedRepeatOnALongName", "(a+)+$", "x", kLongRun, true, ""},
        BoundRow{"NestedRepeatOnAShortName", "(a+)+$", "x", "aaaaaaaa!", false, ""},
        BoundRow{"NestedRepeatThatMatches", "(a+)+$", "x", std::string(240, 'a'), true, "x"},
        // Every match replaced, or none: the first 'z' matched before the second search gave up.
        BoundRow{"GivesUpAfterAMatch", "z|(x+x+)+y", "Q", "z" + std::string(200, 'x') + "z", true,
                 ""},
        BoundRow{"ManyCheapMatches", "x", "Q", "z" + std::string(200, 'x') + "z", true,
                 "z" + std::string(200, 'Q') + "z"},
        // Millions of steps: beyond the bound, though PCRE2's own would let it say "no".
        BoundRow{"BacktrackingBeyondTheBound", "^(.*)_(.*)_(.*)_(.*)\\.png$", "x", Underscores(80),
                 true, ""},
        BoundRow{"MuchButBoundedBacktracking", "(.*)_(.*)_(.*)\\.png$", "x", kUnderscores, false,
                 ""},
        BoundRow{"BoundedBacktrackingThatMatches", "^(.*)_(.*)_(.*)\\.jpg$", "{$3}-{$1}",
                 kUnderscores, true, "-" + kUnderscores.substr(0, kUnderscores.size() - 8)}),
    test::RowName());

// Where the extended mode's wildcard replacement and the default mode's agree: every default
// pattern with only "{$N}" placeholders that exist gives the same name in both modes.
TEST(ExtendedPattern, WildcardReplacementAgreesWithTheDefaultMode) {
    const char* names[] = {"IMG_0001-edit.JPG", "abc-def", "a.b.c", "xxyxx", "read.me.txt"};
    // The last pattern checks that both modes treat '?' alike; a wildcard reading in just one of
    // them would show on "a.b.c".
    const std::pair<const char*, const char*> patterns[] = {{"IMG*-*.JPG", "IMG{$2}--{$1}.JPG"},
                                                            {"*-*", "{$2}-{$1}"},
                                                            {"*.*", "{$2}.{$1}"},
                                                            {"x*x", "<{$1}>"},
                                                            {"*.txt", "{$1}"},
                                                            {"?.*", "{$1}"}};
    for (const auto& [oldPattern, newPattern] : patterns) {
        TPatternError error;
        const auto pattern = TExtendedPattern::Make(oldPattern, newPattern, {}, error);
        ASSERT_TRUE(pattern) << oldPattern;
        for (const char* name : names) {
            std::string out, missing;
            // No token here needs a fact, so empty facts suffice. NewName also succeeds for a name
            // the pattern does not match, such as "abc-def" with "*.txt"; whether a name matches
            // is for NamePasses to say.
            ASSERT_TRUE(pattern->NewName(name, {}, out, missing));
            EXPECT_EQ(out, ToUtf8(ReplaceByPattern(FromUtf8(name), FromUtf8(oldPattern),
                                                   FromUtf8(newPattern), 0)))
                << oldPattern << " " << name;
        }
    }
}

// Runs of digits compare by value and letters without regard to case, so "a9" comes before
// "a10b2", and "a10b2" before "a10b10". "IMG2.jpg" and "img02.jpg" are equal on both counts, yet
// their order is fixed here, so NaturalLess needs a tie-break: std::sort is not stable and could
// leave equal names either way round.
TEST(NaturalOrder, SortsLikeFileManagers) {
    std::vector<std::string> names = {"img10.jpg", "IMG2.jpg", "img1.jpg", "img02.jpg", "b",
                                      "A",         "a10b2",    "a10b10",   "a9"};
    std::sort(names.begin(), names.end(),
              [](const std::string& A, const std::string& B) { return NaturalLess(A, B); });
    EXPECT_EQ(names, (std::vector<std::string>{"A", "a9", "a10b2", "a10b10", "b", "img1.jpg",
                                               "IMG2.jpg", "img02.jpg", "img10.jpg"}));
}

// The order on code points, as it was first written: each name decoded whole, then walked.
bool NaturalLessOnCodePoints(std::string_view A, std::string_view B) {
    const Text a = FromUtf8(A), b = FromUtf8(B);
    const auto digit = [](char32_t c) { return c >= U'0' && c <= U'9'; };
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (digit(a[i]) && digit(b[j])) {
            size_t ie = i, je = j;
            while (ie < a.size() && digit(a[ie])) ++ie;
            while (je < b.size() && digit(b[je])) ++je;
            size_t is = i, js = j;
            while (is + 1 < ie && a[is] == U'0') ++is;
            while (js + 1 < je && b[js] == U'0') ++js;
            if (ie - is != je - js) return ie - is < je - js;
            for (size_t k = 0; k < ie - is; ++k)
                if (a[is + k] != b[js + k]) return a[is + k] < b[js + k];
            i = ie;
            j = je;
            continue;
        }
        const char32_t x = LowCase(a[i]), y = LowCase(b[j]);
        if (x != y) return x < y;
        ++i;
        ++j;
    }
    if ((i < a.size()) != (j < b.size())) return j < b.size();
    return A < B;
}

// Names of plain ASCII are compared on their bytes, the others on code points, and both through
// the keys a sort makes of each name first: random pairs of
// names made of digits, letters of both cases, marks, letters beyond ASCII (of both cases, one
// that lower-cases to ASCII: the Kelvin sign), a digit that is not ASCII, and bytes that are no
// UTF-8, many of them sharing a long beginning, ordered as the walk on code points orders them.
TEST(NaturalOrder, BytesAndCodePointsAgree) {
    const std::vector<std::string> pieces = {"a",
                                             "A",
                                             "z",
                                             "Z",
                                             "0",
                                             "00",
                                             "1",
                                             "9",
                                             "10",
                                             "-",
                                             ".",
                                             " ",
                                             "_",
                                             "~",
                                             "\xc3\xa9",
                                             "\xc3\x89",
                                             "\xc3\x9f",
                                             "\xe2\x84\xaa",
                                             "\xef\xbc\x91",
                                             "\xe6\x97\xa5",
                                             "\xff",
                                             "\xc3",
                                             "\x80",
                                             "k",
                                             "K"};
    std::mt19937 random(48);
    const auto name = [&](size_t Most) {
        std::string made;
        const size_t n = random() % (Most + 1);
        for (size_t k = 0; k < n; ++k) made += pieces[random() % pieces.size()];
        return made;
    };
    size_t disagree = 0, nonAscii = 0;
    std::string first;
    for (int round = 0; round < 40000; ++round) {
        std::string a = name(6), b;
        switch (round % 3) {
            case 0:
                b = name(6);
                break;
            case 1:
                b = a + name(3);
                break;  // one begins the other
            default:    // a long common beginning, then each its own
                b = a;
                a += name(3);
                b += name(3);
        }
        nonAscii += !IsAscii(a) || !IsAscii(b);
        if (round % 500 == 0) a += std::string(256 + round % 3, '7');  // no length in a byte
        for (const auto& [x, y] : {std::pair{a, b}, std::pair{b, a}, std::pair{a, a}}) {
            const bool expected = NaturalLessOnCodePoints(x, y);
            if (NaturalLess(x, y) != expected ||
                NaturalLess(NaturalKey(x), x, NaturalKey(y), y) != expected) {
                if (disagree++ == 0) first = x + " | " + y;
            }
        }
    }
    EXPECT_EQ(disagree, 0u) << "first: " << first;
    EXPECT_GT(nonAscii, 10000u);  // both walks were exercised
}

}  // namespace
}  // namespace tavrix

namespace tavrix {
namespace {

// Tokens that read the entry's own facts and values from inside the file: the value as the
// token wants it (a hash cut, a track padded), or the name of the first value the entry lacks.
struct ContentRow {
    const char* name;
    const char* newPattern;
    std::string entry;
    std::optional<int64_t> size;
    std::optional<std::string> parent;
    std::vector<std::optional<std::string>> contents;  // in the order of ContentKeys
    std::vector<std::string> keys;                     // ContentKeys() as expected
    std::string expected;                              // the new name, or "" when it lacks
    std::string missing;                               // what it lacks
};

class ExtendedContent : public ::testing::TestWithParam<ContentRow> {};

TEST_P(ExtendedContent, FillsOrNamesWhatIsMissing) {
    const ContentRow& r = GetParam();
    TPatternError error;
    const auto pattern = TExtendedPattern::Make("*", r.newPattern, {}, error);
    ASSERT_TRUE(pattern) << error.Message;
    EXPECT_EQ(pattern->ContentKeys(), r.keys);
    TEntryFacts facts;
    facts.Size = r.size;
    facts.Parent = r.parent;
    facts.Contents = r.contents;
    std::string out = "left over", missing;
    const bool made = pattern->NewName(r.entry, facts, out, missing);
    EXPECT_EQ(made, r.missing.empty()) << missing;
    EXPECT_EQ(out, r.expected);
    if (!made) {
        EXPECT_EQ(missing, r.missing);
    }
}

const std::string kSha = "2cf24dba5fb0a30e26e83b2ac5b9e29e1b161e5c1fa7425e73043362938b9824";

INSTANTIATE_TEST_SUITE_P(
    Table, ExtendedContent,
    ::testing::Values(
        ContentRow{"StemAndExt",
                   "{stem}_x.{ext}",
                   "archive.tar.gz",
                   {},
                   {},
                   {},
                   {},
                   "archive.tar_x.gz",
                   ""},
        ContentRow{"StemOfADotFile", "{stem}-1", ".bashrc", {}, {}, {}, {}, ".bashrc-1", ""},
        ContentRow{"NoExtensionAfterALeadingDot", "{ext}", ".bashrc", {}, {}, {}, {}, "", "ext"},
        ContentRow{
            "NoExtensionAfterATrailingDot", "{stem}.{ext}", "notes.", {}, {}, {}, {}, "", "ext"},
        ContentRow{"NoExtension", "{stem}.{ext}", "README", {}, {}, {}, {}, "", "ext"},
        ContentRow{"Size", "{size}-{$1}", "a.txt", 1234, {}, {}, {}, "1234-a.txt", ""},
        ContentRow{"SizeZero", "{size}", "e", 0, {}, {}, {}, "0", ""},
        ContentRow{"NoSize", "{size}", "folder", {}, {}, {}, {}, "", "size"},
        ContentRow{"Parent", "{parent}_{$1}", "a.jpg", {}, "Holiday", {}, {}, "Holiday_a.jpg", ""},
        ContentRow{"NoParent", "{parent}", "a", {}, "", {}, {}, "", "parent"},
        ContentRow{"TwoTagsInOrder",
                   "{tag:track:2} {tag:artist} - {tag:title}",
                   "x.mp3",
                   {},
                   {},
                   {"7", "ABBA", "SOS"},
                   {"tag:track", "tag:artist", "tag:title"},
                   "07 ABBA - SOS",
                   ""},
        ContentRow{
            "TrackWiderThanWidth", "{tag:track:2}", "x", {}, {}, {"123"}, {"tag:track"}, "123", ""},
        ContentRow{"TrackThatIsNoNumberIsNotPadded",
                   "{tag:track:6}",
                   "x",
                   {},
                   {},
                   {"7/12"},
                   {"tag:track"},
                   "7/12",
                   ""},
        ContentRow{"OneKeyTwice",
                   "{hash:sha256:8}-{hash:sha256}",
                   "x",
                   {},
                   {},
                   {kSha},
                   {"hash:sha256"},
                   "2cf24dba-" + kSha,
                   ""},
        ContentRow{
            "HashWholeLength", "{hash:sha256:64}", "x", {}, {}, {kSha}, {"hash:sha256"}, kSha, ""},
        ContentRow{"SecondValueMissing",
                   "{tag:artist}-{tag:album}",
                   "x",
                   {},
                   {},
                   {"ABBA", std::nullopt},
                   {"tag:artist", "tag:album"},
                   "",
                   "tag:album"},
        ContentRow{"EmptyValueIsMissing",
                   "{pdf:title}",
                   "x",
                   {},
                   {},
                   {""},
                   {"pdf:title"},
                   "",
                   "pdf:title"},
        ContentRow{"ExifKeyKept",
                   "{exif:Exif.Image.Model}_{$1}",
                   "p.jpg",
                   {},
                   {},
                   {"Canon EOS 5D"},
                   {"exif:Exif.Image.Model"},
                   "Canon EOS 5D_p.jpg",
                   ""},
        ContentRow{"Uuid",
                   "{uuid}.{ext}",
                   "a.txt",
                   {},
                   {},
                   {"0f8fad5b-d9cb-469f-a165-70867728950e"},
                   {"uuid"},
                   "0f8fad5b-d9cb-469f-a165-70867728950e.txt",
                   ""},
        ContentRow{"FewerValuesThanKeys",
                   "{pdf:author}",
                   "x",
                   {},
                   {},
                   {},
                   {"pdf:author"},
                   "",
                   "pdf:author"}),
    test::RowName());

// What a file's value may hold that a name must not: "/" and control characters (C0, DEL, C1)
// become "_"; everything else, letters of any script included, stays.
TEST(ExtendedPattern, ValuesAreMadeFitForNames) {
    const std::pair<std::string, std::string> rows[] = {
        {"AC/DC", "AC_DC"},
        {"a\nb\tc", "a_b_c"},
        {std::string("x\0y", 3), "x_y"},
        {"del\x7f", "del_"},
        {"Beyonc\u00e9 \u2013 Halo", "Beyonc\u00e9 \u2013 Halo"},
        {"..", ".."},
        {"\x1f\x20", "_ "},
        // C1 control characters in UTF-8 (U+0080..U+009F); U+00A0 and U+00FF are letters' kin.
        {"a\u0080b\u009bc\u009f", "a_b_c_"},
        {"\u00a0\u00ff\u0100", "\u00a0\u00ff\u0100"},
        // A byte that is no UTF-8 stays (Latin-1 text from a camera), a C2 at the end too.
        {"\x95\xc2", "\x95\xc2"},
    };
    for (const auto& [value, fit] : rows) {
        std::string v = value;
        ReplaceInvalid(v);
        EXPECT_EQ(v, fit) << value;
    }
}

}  // namespace
// Without its module, :ascii is an error of the pattern, never a name kept as it is; a check of
// the patterns alone (no loader) neither loads nor fails.
TEST(ExtendedAscii, WithoutTheModuleThePatternFails) {
    TPatternError error;
    EXPECT_FALSE(TExtendedPattern::Make(
        "*", "x{$1:ascii}",
        {false, false, [] { return static_cast<const TAsciiSpeller*>(nullptr); }}, error));
    EXPECT_TRUE(error.InNewPattern);
    EXPECT_NE(error.Message.find("tavrix-icu.so"), std::string::npos) << error.Message;
    TPatternError none;
    EXPECT_TRUE(TExtendedPattern::Make("*", "{$1:ascii}", {false, false, nullptr}, none));
    EXPECT_FALSE(none) << none.Message;
    TPatternError plain;
    EXPECT_TRUE(TExtendedPattern::Make(
        "*", "{$1:lower}",
        {false, false, [] { return static_cast<const TAsciiSpeller*>(nullptr); }}, plain))
        << "a pattern without :ascii needs no speller";
}

}  // namespace tavrix
