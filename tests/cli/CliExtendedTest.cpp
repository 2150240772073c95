// The extended mode from the command line: tokens against names through -n --json -x, the order
// and numbering of {#}, a photo series by capture date with its undo, the settings in --runs,
// and the default mode left exactly as it was.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <exiv2/exiv2.hpp>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "CliRunner.h"
#include "support/Rows.h"
#include "support/Subprocess.h"
#include "support/TempTree.h"

namespace tavrix {
namespace {

using test::operator<<;

using test::Cli;
using test::Lines;
using test::ProcessResult;
using test::TempTree;
using Strings = std::vector<std::string>;

// The "new" of every renamed entry of a --json dry run, by the entry's name.
std::map<std::string, std::string> Planned(const ProcessResult& R, const TempTree& Tree) {
    std::map<std::string, std::string> planned;
    for (const std::string& line : Lines(R.out)) {
        if (line.find("\"status\": \"renamed\"") == std::string::npos) continue;
        const auto field = [&](const std::string& Key) {
            const size_t at = line.find("\"" + Key + "\": \"") + Key.size() + 5;
            return line.substr(at, line.find('"', at) - at);
        };
        planned[field("path").substr(Tree.Root().size())] = field("new");
    }
    return planned;
}

struct TokenRow {
    const char* name;
    Strings options;
    Strings entries;
    const char* oldPattern;
    const char* newPattern;
    std::map<std::string, std::string> expected;  // path below the folder -> new name
    Strings moreRules = {};                       // pairs of patterns after the first
};

class CliExtendedTokens : public ::testing::TestWithParam<TokenRow> {};

TEST_P(CliExtendedTokens, PlanAsTheTableSays) {
    const TokenRow& r = GetParam();
    TempTree tree;
    for (const std::string& e : r.entries) tree.Add(e);
    const Strings before = tree.List();
    Strings args = {"-n", "--json"};
    args.insert(args.end(), r.options.begin(), r.options.end());
    args.insert(args.end(), {tree.Folder(), r.oldPattern, r.newPattern});
    args.insert(args.end(), r.moreRules.begin(), r.moreRules.end());
    const ProcessResult plan = Cli(args);
    EXPECT_EQ(plan.exitCode, 0) << plan.err;
    EXPECT_EQ(Planned(plan, tree), r.expected) << plan.out;
    EXPECT_EQ(tree.List(), before) << "a dry run renames nothing";
}

INSTANTIATE_TEST_SUITE_P(
    Table, CliExtendedTokens,
    ::testing::Values(
        TokenRow{"CounterNaturalOrder",
                 {"-x"},
                 {"img10.jpg", "img9.jpg", "IMG1.jpg", "notes.txt"},
                 "img*.jpg",
                 "photo_{#:3}.jpg",
                 {{"IMG1.jpg", "photo_001.jpg"},
                  {"img9.jpg", "photo_002.jpg"},
                  {"img10.jpg", "photo_003.jpg"}}},
        TokenRow{"StartStepDescending",
                 {"-x", "--start", "10", "--step", "-2", "--descending"},
                 {"a", "b", "c"},
                 "*",
                 "{#}{$0}",
                 {{"c", "10c"}, {"b", "8b"}, {"a", "6a"}}},
        TokenRow{"CounterAcrossFoldersInNaturalOrder",
                 {"-x", "-r"},
                 {"d10/x.txt", "d2/x.txt", "d2/y.txt", "top.txt"},
                 "*.txt",
                 "{#:2}_{$1}.txt",
                 {{"top.txt", "01_top.txt"},
                  {"d2/x.txt", "02_x.txt"},
                  {"d2/y.txt", "03_y.txt"},
                  {"d10/x.txt", "04_x.txt"}}},
        // The words people use: --reverse for --descending, exif for date, time for mtime.
        // The ends of --start and --step; a negative number's sign before its digits.
        TokenRow{
            "CounterAtTheBounds",
            {"-x", "--start", "1000000000000000", "--step", "1000000000"},
            {"a", "b", "c"},
            "*",
            "{#}{$0}",
            {{"a", "1000000000000000a"}, {"b", "1000001000000000b"}, {"c", "1000002000000000c"}}},
        TokenRow{"CounterAtTheNegativeBounds",
                 {"-x", "--start=-1000000000000000", "--step=-1000000000"},
                 {"a", "b"},
                 "*",
                 "{#}{$0}",
                 {{"a", "-1000000000000000a"}, {"b", "-1000001000000000b"}}},
        TokenRow{"NegativeCounterWidth",
                 {"-x", "--start=-2"},
                 {"a", "b", "c", "d"},
                 "*",
                 "{#:3}_{$0}",
                 {{"a", "-002_a"}, {"b", "-001_b"}, {"c", "000_c"}, {"d", "001_d"}}},
        TokenRow{"SortAliases",
                 {"-x", "--sort", "time", "--reverse"},
                 {"a", "b"},
                 "*",
                 "{#}{$0}",
                 {{"b", "1b"}, {"a", "2a"}}},
        TokenRow{"CounterPerFolder",
                 {"-x", "-r", "--counter-per-folder"},
                 {"a/p.txt", "a/q.txt", "b/p.txt"},
                 "*.txt",
                 "{#}.txt",
                 {{"a/p.txt", "1.txt"}, {"a/q.txt", "2.txt"}, {"b/p.txt", "1.txt"}}},
        TokenRow{"CaseOnUtf8AndInvalidBytes",
                 {"-x"},
                 {"été à lyon.TXT", "ab\xff.TXT"},
                 "*.txt",
                 "{$1:title}.txt",
                 {{"été à lyon.TXT", "Été À Lyon.txt"},
                  {"ab\\udcff.TXT", "Ab\\udcff.txt"}}},  // JSON's escape of the byte
        TokenRow{"RegexGroupsAndNames",
                 {"--regex"},
                 {"IMG_0042-beach.JPG", "IMG_7-x.jpg", "other.jpg"},
                 "^img_(?<num>\\d+)-(\\w+)",
                 "{$2:upper}_{$num}",
                 {{"IMG_0042-beach.JPG", "BEACH_0042.JPG"}, {"IMG_7-x.jpg", "X_7.jpg"}}},
        TokenRow{"RegexCaseSensitive",
                 {"--regex", "--case-sensitive"},
                 {"a.JPG", "b.jpg"},
                 "\\.jpg$",
                 ".jpeg",
                 {{"b.jpg", "b.jpeg"}}},
        // An empty match beside a letter of two bytes: the letter stays whole.
        TokenRow{"RegexEmptyMatchesBesideALetter",
                 {"--regex"},
                 {"\u00e91"},
                 "z*",
                 "-",
                 {{"\u00e91", "-\u00e9-1-"}}},
        // Several rules: each takes the name the one before made; a rule that does not match
        // that name leaves it; the first alone chooses the entries.
        TokenRow{"TwoRules",
                 {"-x"},
                 {"IMG 001.JPG", "IMG 002.JPG", "notes.txt"},
                 "*.JPG",
                 "{$1}.jpg",
                 {{"IMG 001.JPG", "photo-001.jpg"}, {"IMG 002.JPG", "photo-002.jpg"}},
                 {"IMG *", "photo-{$1}"}},
        TokenRow{"ThreeRulesWithCounterAndCase",
                 {"-x"},
                 {"b.TXT", "a.TXT", "c.md"},
                 "*.txt",
                 "{$1}_{#:2}.txt",
                 {{"a.TXT", "A_01.TXT"}, {"b.TXT", "B_02.TXT"}},
                 {"*.txt", "{$1:upper}.txt", "*_*.txt", "{$1}_{#:2}.TXT"}},
        TokenRow{"LaterRuleThatDoesNotMatchLeavesTheName",
                 {"-x"},
                 {"a.txt", "b.txt"},
                 "*.txt",
                 "{$1}.md",
                 {{"a.txt", "A.md"}, {"b.txt", "b.md"}},
                 {"a.md", "A.md"}},
        TokenRow{"LaterRulesOnlyNameTheFirstRulesEntries",
                 {"-x"},
                 {"keep.doc", "x.txt"},
                 "*.txt",
                 "{$1}.doc",
                 {{"x.txt", "y.doc"}},
                 {"*.doc", "y.doc"}},
        TokenRow{"RegexRules",
                 {"--regex"},
                 {"IMG_0042 beach.JPG"},
                 "^img_(\\d+) (\\w+)",
                 "{$2}_{$1}",
                 {{"IMG_0042 beach.JPG", "Beach_42.jpg"}},
                 {"_0+", "_", "\\.JPG$", ".jpg", "^(\\w)", "{$1:upper}"}},
        TokenRow{"ExtensionTokenReadsTheEntry",
                 {"-x"},
                 {"a.txt"},
                 "*.txt",
                 "{$1}",
                 {{"a.txt", "a-txt"}},
                 {"*", "{$1}-{ext}"}},
        // Choosing what is renamed, with and without -x.
        TokenRow{"FilesOnly",
                 {"-r", "--files-only"},
                 {"a.txt", "d/", "d/b.txt"},
                 "*",
                 "n{$1}",
                 {{"a.txt", "na.txt"}, {"d/b.txt", "nb.txt"}}},
        // The renamed folder is walked under its new name, and its own folder renamed too.
        TokenRow{"FoldersOnlyExtended",
                 {"-x", "-r", "--folders-only"},
                 {"a.txt", "d/", "d/e/"},
                 "*",
                 "n{$1}",
                 {{"d", "nd"}, {"nd/e", "ne"}}},
        TokenRow{"MaxDepth",
                 {"-r", "--max-depth", "1"},
                 {"a.txt", "d/b.txt", "d/e/c.txt"},
                 "*.txt",
                 "{$1}.md",
                 {{"a.txt", "a.md"}, {"d/b.txt", "b.md"}}},
        TokenRow{"MaxDepthZeroIsTheFolderAlone",
                 {"-x", "-r", "--max-depth", "0"},
                 {"a.txt", "d/b.txt"},
                 "*.txt",
                 "{$1}.md",
                 {{"a.txt", "a.md"}}},
        TokenRow{"HiddenFoldersWalked",
                 {"-r", "--hidden"},
                 {"a.txt", ".h/b.txt"},
                 "*.txt",
                 "{$1}.md",
                 {{"a.txt", "a.md"}, {".h/b.txt", "b.md"}}},
        TokenRow{"HiddenFoldersNotWalkedWithout",
                 {"-r"},
                 {"a.txt", ".h/b.txt"},
                 "*.txt",
                 "{$1}.md",
                 {{"a.txt", "a.md"}}},
        TokenRow{"ExcludeNeitherRenamedNorEntered",
                 {"-r", "--exclude", "skip*", "--exclude", "*.bak"},
                 {"a.txt", "skip.txt", "x.bak", "skipdir/b.txt", "d/c.txt"},
                 "*",
                 "n{$1}",
                 {{"a.txt", "na.txt"}, {"d", "nd"}}},
        TokenRow{"FiltersTogetherExtended",
                 {"-x", "-r", "--files-only", "--max-depth", "1", "--exclude", "*.md"},
                 {"a.txt", "a.md", "d/b.txt", "d/e/c.txt"},
                 "*",
                 "{#}-{$1}",
                 {{"a.txt", "1-a.txt"}, {"d/b.txt", "2-b.txt"}}},
        // {#} for each name apart.
        TokenRow{"CounterPerName",
                 {"-x", "--counter-per-name"},
                 {"a-2024.jpg", "b-2024.jpg", "c-2025.jpg"},
                 "*-*.jpg",
                 "{$2}_{#:3}.jpg",
                 {{"a-2024.jpg", "2024_001.jpg"},
                  {"b-2024.jpg", "2024_002.jpg"},
                  {"c-2025.jpg", "2025_001.jpg"}}},
        TokenRow{
            "LiteralBraces", {"-x"}, {"a.txt"}, "*.txt", "{{{$1}}}.txt", {{"a.txt", "{a}.txt"}}},
        // Without -x the new pattern means what it always meant: {$0}, {$01} and {$9} stay.
        TokenRow{"DefaultModeKeepsTokensLiteral",
                 {},
                 {"a.txt"},
                 "*.txt",
                 "{$0}{$01}{$9}{#}{$1:upper}.txt",
                 {{"a.txt", "{$0}{$01}{$9}{#}{$1:upper}.txt"}}}),
    test::RowName());

struct ErrorRow {
    const char* name;
    Strings args;  // "@" is the folder
    const char* says;
};

class CliExtendedErrors : public ::testing::TestWithParam<ErrorRow> {};

TEST_P(CliExtendedErrors, RefusedBeforeAnythingIsRenamed) {
    TempTree tree{"a.txt"};
    Strings args;
    for (const std::string& a : GetParam().args) args.push_back(a == "@" ? tree.Folder() : a);
    const ProcessResult r = Cli(args);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find(GetParam().says), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(tree.List(), Strings{"a.txt"});
}

INSTANTIATE_TEST_SUITE_P(
    Table, CliExtendedErrors,
    ::testing::Values(
        ErrorRow{"UnknownTokenWithCaret",
                 {"-x", "@", "*.txt", "ab{nope}.txt"},
                 "NEW_PATTERN: {nope} is no token, at character 3:\n"
                 "  ab{nope}.txt\n    ^\n"},
        ErrorRow{"InvalidRegex",
                 {"--regex", "@", "a(b", "x"},
                 "OLD_PATTERN: missing closing parenthesis, at character 4"},
        ErrorRow{"SortNeedsExtended", {"--sort", "date", "@", "*", "x"}, "add -x"},
        ErrorRow{"UnknownSortKey", {"-x", "--sort", "colour", "@", "*", "x"}, "not 'colour'"},
        ErrorRow{"StartNotANumber", {"-x", "--start", "1a", "@", "*", "x"}, "not '1a'"},
        // Numbers whose products would pass what 64 bits hold are refused before the run.
        ErrorRow{
            "StepBeyondItsBound",
            {"-x", "--start", "1000000000000000", "--step", "1000000000000000", "@", "*", "n-{#}"},
            "--step takes a whole number from -1,000,000,000 to 1,000,000,000, not "
            "'1000000000000000'"},
        ErrorRow{"StepBelowItsBound",
                 {"-x", "--step=-1000000001", "@", "*", "{#}"},
                 "--step takes a whole number from -1,000,000,000 to 1,000,000,000, not "
                 "'-1000000001'"},
        ErrorRow{"StartBeyondItsBound",
                 {"-x", "--start", "1000000000000001", "@", "*", "{#}"},
                 "--start takes a whole number from -1,000,000,000,000,000 to "
                 "1,000,000,000,000,000, not '1000000000000001'"},
        ErrorRow{"StartBelowItsBound",
                 {"-x", "--start=-1000000000000001", "@", "*", "{#}"},
                 "not '-1000000000000001'"},
        ErrorRow{"RuleWithoutPartner",
                 {"-x", "@", "*", "x", "*.md", "y", "last*"},
                 "OLD_PATTERN 3 'last*' has no NEW_PATTERN"},
        ErrorRow{"SeveralRulesNeedExtended", {"@", "*", "x", "*", "y"}, "got 5 arguments"},
        ErrorRow{"ErrorInALaterRule",
                 {"-x", "@", "*", "x", "*", "y{$2}"},
                 "NEW_PATTERN 2: {$2}, but the old pattern has only 1 capture, at character 2:\n"
                 "  y{$2}\n   ^\n"}),
    test::RowName());

// An entry that gets no new name (its regular expression gave up on it, or it lacks what a token
// needs) is skipped with the reason alone, in the dry run and the run alike: no fake target
// ("-> :"), nothing renamed to a name built from part of the matches; the other entries are
// renamed. --json and -0 keep their fields, the new name empty.
struct NoNameRow {
    const char* name;
    Strings options;
    Strings entries;
    const char* oldPattern;
    const char* newPattern;
    std::string skipped;  // the entry that gets no name
    const char* reason;
    Strings after;  // the folder after the run
};

class CliNoName : public ::testing::TestWithParam<NoNameRow> {};

TEST_P(CliNoName, SkippedWithTheReasonAlone) {
    const NoNameRow& r = GetParam();
    TempTree tree;
    for (const std::string& e : r.entries) tree.Add(e);
    const Strings before = tree.Contents();
    const std::string line = "skipped: " + tree.Path(r.skipped) + ": " + r.reason + "\n";
    for (const std::string form : {"", "--json", "-0"}) {  // the dry run's three outputs
        Strings args = r.options;
        args.insert(args.begin(), "-n");
        if (!form.empty()) args.insert(args.begin(), form);
        args.insert(args.end(), {tree.Folder(), r.oldPattern, r.newPattern});
        const ProcessResult plan = Cli(args);
        EXPECT_EQ(plan.exitCode, 3) << form << plan.err;
        EXPECT_NE(plan.err.find(line), std::string::npos) << form << plan.err;
        EXPECT_EQ(plan.err.find(" -> "), std::string::npos) << form << plan.err;
        if (form == "--json") {
            EXPECT_NE(
                plan.out.find("{\"status\": \"skipped\", \"path\": \"" + tree.Path(r.skipped) +
                              "\", \"new\": \"\", \"reason\": \"" + r.reason + "\"}\n"),
                std::string::npos)
                << plan.out;
        }
        if (form == "-0") {
            EXPECT_NE(plan.out.find(std::string("skipped\0", 8) + tree.Path(r.skipped) +
                                    std::string("\0\0", 2)),
                      std::string::npos)
                << plan.out;
        }
        EXPECT_EQ(tree.Contents(), before) << form;
    }
    Strings args = r.options;
    args.insert(args.end(), {tree.Folder(), r.oldPattern, r.newPattern});
    const ProcessResult run = Cli(args);
    EXPECT_EQ(run.exitCode, 3) << run.err;
    EXPECT_NE(run.err.find(line), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find(" -> "), std::string::npos) << run.err;
    EXPECT_EQ(tree.List(), r.after);
    EXPECT_EQ(tree.Read(r.skipped), r.skipped) << "the skipped entry is untouched";
}

const std::string kLongRun = std::string(240, 'a') + "!";
const std::string kLongX = "z" + std::string(200, 'x') + "z";

INSTANTIATE_TEST_SUITE_P(Table, CliNoName,
                         ::testing::Values(NoNameRow{"RegexGivesUp",
                                                     {"--regex"},
                                                     {kLongRun, "aaaa"},
                                                     "(a+)+$",
                                                     "x",
                                                     kLongRun,
                                                     "the regular expression gives up on this name",
                                                     {kLongRun, "x"}},
                                           // The first 'z' matched before the search gave up: the
                                           // name is not half replaced.
                                           NoNameRow{"RegexGivesUpAfterAMatch",
                                                     {"--regex"},
                                                     {kLongX, "zz"},
                                                     "z|(x+x+)+y",
                                                     "Q",
                                                     kLongX,
                                                     "the regular expression gives up on this name",
                                                     {"QQ", kLongX}},
                                           NoNameRow{"NoCaptureDate",
                                                     {"-x"},
                                                     {"notes.txt", "b.md"},
                                                     "*",
                                                     "{date}_{$1}",
                                                     "notes.txt",
                                                     "it has no capture date",
                                                     {"b.md", "notes.txt"}}),
                         test::RowName());

// A run of several rules is journaled with every rule: --runs shows them all, the undo puts
// every name back, and the journal keeps the rules for the next reader.
TEST(CliExtended, SeveralRulesAreJournaledShownAndUndone) {
    TempTree state;
    setenv("XDG_STATE_HOME", state.Folder().c_str(), 1);
    TempTree tree{"IMG 1.JPG", "IMG 2.JPG"};
    const ProcessResult run =
        Cli({"-x", tree.Folder(), "*.JPG", "{$1}.jpg", "IMG *", "p\t{$1}", "*", "{$1:upper}"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(tree.List(), (Strings{"P\t1.JPG", "P\t2.JPG"}));
    const ProcessResult runs = Cli({"--runs"});
    EXPECT_NE(runs.out.find("'*.JPG' -> '{$1}.jpg', then 'IMG *' -> 'p\\t{$1}', then '*' -> "
                            "'{$1:upper}'"),
              std::string::npos)
        << runs.out;
    const ProcessResult undo = Cli({"--undo"});
    EXPECT_EQ(undo.exitCode, 0) << undo.err;
    EXPECT_EQ(tree.List(), (Strings{"IMG 1.JPG", "IMG 2.JPG"}));
}

// Presets: saved without a folder, listed, used on a folder with the command line's options
// taking precedence, refused when damaged (nothing renamed), deleted; and a journaled run used
// again on another folder.
TEST(CliPresets, SavedListedUsedRefusedAndDeleted) {
    TempTree config, state;
    setenv("XDG_CONFIG_HOME", config.Folder().c_str(), 1);
    setenv("XDG_STATE_HOME", state.Folder().c_str(), 1);
    TempTree tree{"IMG 1.JPG", "IMG 2.JPG", "a.txt"};
    const ProcessResult saved =
        Cli({"-x", "--save-preset", "trip", "*.JPG", "{$1}.jpg", "IMG *", "trip_{#:2}"});
    ASSERT_EQ(saved.exitCode, 0) << saved.err;
    EXPECT_EQ(tree.List(), (Strings{"IMG 1.JPG", "IMG 2.JPG", "a.txt"})) << "nothing renamed";
    const ProcessResult listed = Cli({"--presets"});
    EXPECT_NE(listed.out.find("trip  '*.JPG' -> '{$1}.jpg', then 'IMG *' -> 'trip_{#:2}' (-x"),
              std::string::npos)
        << listed.out;
    const ProcessResult later =
        Cli({"-n", "--json", "--preset", "trip", "--start", "7", tree.Folder()});
    EXPECT_EQ(later.exitCode, 0) << later.err;
    EXPECT_EQ(Planned(later, tree), (std::map<std::string, std::string>{{"IMG 1.JPG", "trip_07"},
                                                                        {"IMG 2.JPG", "trip_08"}}));
    const ProcessResult used = Cli({"--preset", "trip", tree.Folder()});
    EXPECT_EQ(used.exitCode, 0) << used.err;
    EXPECT_EQ(tree.List(), (Strings{"a.txt", "trip_01", "trip_02"}));
    // Used again from the journal, on another folder.
    TempTree other{"IMG 5.JPG"};
    const std::string id = Lines(Cli({"--runs"}).out).at(0).substr(0, 22);
    const ProcessResult again = Cli({"--again", id, other.Folder()});
    EXPECT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(other.List(), Strings{"trip_01"});
    EXPECT_EQ(Cli({"--again", "20990101-000000-000000", other.Folder()}).exitCode, 1);
    // Damaged by hand: refused with its line, nothing renamed.
    TempTree fresh{"IMG 3.JPG"};
    {
        FILE* f = std::fopen((config.Path("tavrix/presets/trip.preset")).c_str(), "a");
        ASSERT_NE(f, nullptr);
        std::fputs("colour red\n", f);
        std::fclose(f);
    }
    const ProcessResult refused = Cli({"--preset", "trip", fresh.Folder()});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_NE(refused.err.find("the preset trip cannot be used: line 17: an unknown key 'colour'"),
              std::string::npos)
        << refused.err;
    EXPECT_EQ(fresh.List(), Strings{"IMG 3.JPG"});
    EXPECT_EQ(Cli({"--presets"}).exitCode, 3);
    EXPECT_EQ(Cli({"--delete-preset", "trip"}).exitCode, 0);
    EXPECT_NE(Cli({"--presets"}).out.find("No presets in "), std::string::npos);
    EXPECT_EQ(Cli({"--preset", "trip", fresh.Folder()}).exitCode, 1) << "no such preset";
    EXPECT_EQ(Cli({"--preset", "../trip", fresh.Folder()}).exitCode, 2);
    EXPECT_EQ(Cli({"--save-preset", "x", "a", "b", "c", "d"}).exitCode, 2) << "pairs need -x";
    EXPECT_EQ(Cli({"--save-preset", "x", tree.Folder(), "a", "b"}).exitCode, 2) << "no FOLDER";
}

// --on-conflict suffix: a name taken by an entry that stays or by an earlier entry of the plan
// gets " (2)", ... before its extension; the dry run predicts exactly what the run does, and
// the undo takes it back.
TEST(CliExtended, ClashesNumberedPredictedAndUndone) {
    TempTree state;
    setenv("XDG_STATE_HOME", state.Folder().c_str(), 1);
    TempTree tree{"IMG_1.JPG", "IMG_2.JPG", "photo.jpg", "IMG_dir/"};
    const Strings before = tree.List();
    const Strings args = {"-x", "--on-conflict", "suffix", tree.Folder(), "IMG_*", "photo.jpg"};
    Strings dry = args;
    dry.insert(dry.begin(), "-n");
    const ProcessResult plan = Cli(dry);
    EXPECT_EQ(plan.exitCode, 0) << plan.err;
    const std::string root = tree.Folder() + "/";
    EXPECT_EQ(Lines(plan.out),
              (Strings{root + "IMG_1.JPG -> photo (2).jpg", root + "IMG_2.JPG -> photo (3).jpg",
                       root + "IMG_dir -> photo.jpg (2)",
                       "Dry run: nothing was renamed; 3 entries would be renamed."}))
        << plan.out;
    const ProcessResult run = Cli(args);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(tree.List(),
              (Strings{"photo (2).jpg", "photo (3).jpg", "photo.jpg", "photo.jpg (2)/"}));
    // Without it, today's skip.
    const ProcessResult undo = Cli({"--undo"});
    EXPECT_EQ(undo.exitCode, 0) << undo.err;
    EXPECT_EQ(tree.List(), before);
    const ProcessResult skipped = Cli({"-x", tree.Folder(), "IMG_1*", "photo.jpg"});
    EXPECT_EQ(skipped.exitCode, 3);
    EXPECT_EQ(tree.List(), before);
}

// A JPEG with DateTimeOriginal = When ("2024:07:09 14:03:59"), or none when When is empty.
void MakePhoto(const std::string& Path, const std::string& When) {
    auto image = Exiv2::ImageFactory::create(Exiv2::ImageType::jpeg, Path);
    ASSERT_TRUE(image.get() != nullptr);
    if (!When.empty()) {
        Exiv2::ExifData exif;
        exif["Exif.Photo.DateTimeOriginal"] = When;
        image->setExifData(exif);
        image->writeMetadata();
    }
}

// A series of photos named in no useful order, renamed by their capture date and numbered in
// that order; one without a date is skipped, never half-named; the undo puts every name back.
// Dates that the program's own Exif reader leaves alone (here one only in XMP) are read by a
// module that the program opens only when a run needs one: a tavrix-cli that cannot find it
// (installed without it) says so for each such photo, rather than calling the photo dateless,
// and renames nothing by that date; a plain Exif date it reads itself; a run that reads no date
// does not need the module.
TEST(CliExtended, WithoutTheMetadataModuleDatesSayWhy) {
    TempTree tree{"photos/"};
    MakePhoto(tree.Path("photos/DSC_1.jpg"), "2024:07:09 18:00:00");
    {
        auto image =
            Exiv2::ImageFactory::create(Exiv2::ImageType::jpeg, tree.Path("photos/XMP_2.jpg"));
        Exiv2::XmpData xmp;
        xmp["Xmp.exif.DateTimeOriginal"] = std::string("2024-07-10T08:00:00");
        image->setXmpData(xmp);
        image->writeMetadata();
    }
    const std::string copy = test::CopyCliWithoutReaders(tree.Root());
    ASSERT_FALSE(copy.empty());
    const ProcessResult dated =
        test::RunProcess({copy, "-n", "-x", tree.Path("photos"), "*.jpg", "{date:%Y-%m-%d}.jpg"});
    EXPECT_NE(dated.err.find("skipped: " + tree.Path("photos/XMP_2.jpg") + ": " +
                             std::error_code(ELIBACC, std::generic_category()).message()),
              std::string::npos)
        << dated.err;
    EXPECT_EQ(dated.err.find("DSC_1.jpg"), std::string::npos) << dated.err;
    EXPECT_NE(dated.out.find("DSC_1.jpg -> 2024-07-09.jpg"), std::string::npos) << dated.out;
    EXPECT_EQ(dated.out.find("XMP_2.jpg"), std::string::npos) << dated.out;
    const ProcessResult plain =
        test::RunProcess({copy, "-n", "-x", tree.Path("photos"), "*.jpg", "{$1}_{#}.jpg"});
    EXPECT_EQ(plain.exitCode, 0) << plain.err;
    EXPECT_NE(plain.out.find("DSC_1.jpg -> DSC_1_1.jpg"), std::string::npos) << plain.out;
    // The program in its own folder finds it.
    const ProcessResult found =
        Cli({"-n", "-x", tree.Path("photos"), "*.jpg", "{date:%Y-%m-%d}.jpg"});
    EXPECT_NE(found.out.find("DSC_1.jpg -> 2024-07-09.jpg"), std::string::npos) << found.err;
    EXPECT_NE(found.out.find("XMP_2.jpg -> 2024-07-10.jpg"), std::string::npos) << found.err;
}

TEST(CliExtended, PhotoSeriesByCaptureDateThenUndone) {
    TempTree state;  // this test's own journals: its undo takes back its own run
    setenv("XDG_STATE_HOME", state.Folder().c_str(), 1);
    TempTree tree;
    MakePhoto(tree.Path("DSC_9.jpg"), "2024:07:09 18:00:00");
    MakePhoto(tree.Path("DSC_10.jpg"), "2024:07:08 09:30:00");
    MakePhoto(tree.Path("IMG_1.jpg"), "2024:07:09 07:15:00");
    MakePhoto(tree.Path("scan.jpg"), "");
    const Strings before = tree.Contents();

    const Strings args = {"-x",          "--sort", "date",
                          tree.Folder(), "*.jpg",  "{date:%Y-%m-%d}_{#:3}.jpg"};
    Strings dry = args;
    dry.insert(dry.begin(), "-n");
    const ProcessResult plan = Cli(dry);
    const ProcessResult run = Cli(args);
    EXPECT_EQ(run.exitCode, 3) << run.err;
    EXPECT_EQ(tree.List(), (Strings{"2024-07-08_001.jpg", "2024-07-09_002.jpg",
                                    "2024-07-09_003.jpg", "scan.jpg"}));
    // No fake target: the entry got no new name.
    EXPECT_NE(run.err.find("skipped: " + tree.Path("scan.jpg") + ": it has no capture date\n"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(run.err.find(" -> "), std::string::npos) << run.err;
    // The dry run predicted it line for line.
    const Strings planned = Lines(plan.out);
    ASSERT_EQ(planned.size(), 4u) << plan.out;
    EXPECT_EQ(planned[0], tree.Path("DSC_10.jpg") + " -> 2024-07-08_001.jpg");
    EXPECT_EQ(planned[1], tree.Path("IMG_1.jpg") + " -> 2024-07-09_002.jpg");
    EXPECT_EQ(planned[2], tree.Path("DSC_9.jpg") + " -> 2024-07-09_003.jpg");

    const ProcessResult runs = Cli({"--runs"});
    EXPECT_NE(runs.out.find("(-x regex=no case-sensitive=no start=1 step=1 sort=date "
                            "order=ascending counter=run)"),
              std::string::npos)
        << runs.out;

    const ProcessResult undo = Cli({"--undo"});
    EXPECT_EQ(undo.exitCode, 0) << undo.err;
    EXPECT_EQ(tree.Contents(), before);
}

// Modification times, in the order of the times, formatted as asked.
TEST(CliExtended, ModificationTimeTokenAndOrder) {
    TempTree tree{"late.txt", "early.txt", "middle.txt"};
    const auto touch = [&](const char* Name, time_t When) {
        const timespec times[2] = {{When, 0}, {When, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, tree.Path(Name).c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
    };
    touch("early.txt", 1'700'000'000);   // 2023-11-14 22:13:20 UTC
    touch("middle.txt", 1'710'000'000);  // 2024-03-09
    touch("late.txt", 1'720'000'000);    // 2024-07-03
    const ProcessResult r =
        Cli({"-x", "--sort", "mtime", tree.Folder(), "*.txt", "{#}_{mtime:%Y%m}_{$1}.txt"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(tree.List(),
              (Strings{"1_202311_early.txt", "2_202403_middle.txt", "3_202407_late.txt"}));
}

}  // namespace
}  // namespace tavrix

namespace tavrix {
namespace {

// A tree, a run of the extended mode, and what the run must give: "old -> new" for each entry
// that moves (the rest keep their names).
struct PlanRow {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;  // name, content ("" a folder)
    Strings args;                                            // before FOLDER OLD NEW
    const char* oldPattern;
    const char* newPattern;
    std::map<std::string, std::string> moves;  // old name -> new name
    Strings skipped;  // the skipped lines' ends, in any order ("%F/": the tree's folder)
};

class CliPlannedRuns : public ::testing::TestWithParam<PlanRow> {};

// The run carries out the plan whatever the listing order: every entry under its planned name
// with its own content, nothing replaced or lost; the dry run predicted it line for line; the
// undo restores the tree exactly.
TEST_P(CliPlannedRuns, GiveThePlannedTreeAndUndoRestoresIt) {
    const PlanRow& r = GetParam();
    TempTree state;
    setenv("XDG_STATE_HOME", state.Folder().c_str(), 1);
    TempTree tree;
    for (const auto& [name, content] : r.files)  // a folder holds x, its own name
        tree.Write(content.empty() ? name + "/x" : name, content.empty() ? name : content);
    const Strings before = tree.Contents();
    Strings args = r.args;
    args.insert(args.end(), {tree.Folder(), r.oldPattern, r.newPattern});
    Strings dry = args;
    dry.insert(dry.begin(), "-n");
    const ProcessResult plan = Cli(dry);
    const ProcessResult run = Cli(args);
    // Line for line: the dry run's "path -> new" are the run's paths, in the same order.
    const Strings planned = Lines(plan.out), done = Lines(run.out);
    ASSERT_EQ(planned.size(), done.size()) << plan.out << run.out;
    for (size_t i = 0; i + 1 < planned.size(); ++i)
        EXPECT_EQ(planned[i].substr(0, planned[i].find(" -> ")), done[i]);
    EXPECT_EQ(plan.err, run.err);
    // The planned tree: each moved entry's content under its new name.
    for (const auto& [name, content] : r.files) {
        const auto moved = r.moves.find(name);
        const std::string now = moved == r.moves.end() ? name : moved->second;
        if (content.empty())
            EXPECT_EQ(tree.Read(now + "/x"), name) << now << " is " << name << ", contents and all";
        else
            EXPECT_EQ(tree.Read(now), content) << now;
    }
    EXPECT_EQ(tree.Contents().size(), before.size()) << "nothing lost, nothing left behind";
    for (std::string end : r.skipped) {
        if (const size_t at = end.find("%F/"); at != std::string::npos)
            end.replace(at, 2, tree.Folder());
        EXPECT_NE(run.err.find(end + "\n"), std::string::npos) << end << " in " << run.err;
    }
    EXPECT_EQ(static_cast<int>(done.size()) - 1, static_cast<int>(r.moves.size()));
    const ProcessResult undo = Cli({"--undo"});
    EXPECT_EQ(undo.exitCode, 0) << undo.err;
    EXPECT_EQ(tree.Contents(), before);
}

std::vector<std::pair<std::string, std::string>> Numbered(const char* Prefix, int From, int To,
                                                          int Width) {
    std::vector<std::pair<std::string, std::string>> files;
    for (int i = From; i <= To; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "%s%0*d.txt", Prefix, Width, i);
        files.emplace_back(name, std::string("content of ") + name);
    }
    return files;
}

std::map<std::string, std::string> Shifted(const char* Prefix, int From, int To, int By) {
    std::map<std::string, std::string> moves;
    for (int i = From; i <= To; ++i) {
        char from[64], to[64];
        std::snprintf(from, sizeof from, "%s%02d.txt", Prefix, i);
        std::snprintf(to, sizeof to, "%s%02d.txt", Prefix, i + By);
        moves[from] = to;
    }
    return moves;
}

INSTANTIATE_TEST_SUITE_P(
    Table, CliPlannedRuns,
    ::testing::Values(PlanRow{"ShiftUpByOne",
                              Numbered("file", 1, 5, 2),
                              {"-x", "--start", "2"},
                              "file*.txt",
                              "file{#:2}.txt",
                              Shifted("file", 1, 5, 1),
                              {}},
                      PlanRow{"ShiftDownByOne",
                              Numbered("file", 2, 6, 2),
                              {"-x"},
                              "file*.txt",
                              "file{#:2}.txt",
                              Shifted("file", 2, 6, -1),
                              {}},
                      PlanRow{"ShiftUpByTen",
                              Numbered("file", 1, 25, 2),
                              {"-x", "--start", "11"},
                              "file*.txt",
                              "file{#:2}.txt",
                              Shifted("file", 1, 25, 10),
                              {}},
                      PlanRow{"ShiftDownByTen",
                              Numbered("file", 11, 35, 2),
                              {"-x"},
                              "file*.txt",
                              "file{#:2}.txt",
                              Shifted("file", 11, 35, -10),
                              {}},
                      PlanRow{"Swap",
                              {{"1", "one"}, {"2", "two"}},
                              {"-x", "--descending"},
                              "*",
                              "{#}",
                              {{"1", "2"}, {"2", "1"}},
                              {}},
                      // By size: "3" (1 byte) -> 1, "1" (2 bytes) -> 2, "2" (3 bytes) -> 3.
                      PlanRow{"ThreeCycle",
                              {{"1", "xx"}, {"2", "xxx"}, {"3", "x"}},
                              {"-x", "--sort", "size"},
                              "*",
                              "{#}",
                              {{"3", "1"}, {"1", "2"}, {"2", "3"}},
                              {}},
                      PlanRow{"ChainThroughRenamedFolders",
                              {{"d1", ""}, {"d2", ""}, {"d3", ""}},
                              {"-x", "--start", "2"},
                              "d*",
                              "d{#}",
                              {{"d1", "d2"}, {"d2", "d3"}, {"d3", "d4"}},
                              {}},
                      PlanRow{"TwoToOneCollision",
                              {{"a1.txt", "a"}, {"b1.txt", "b"}, {"c2.txt", "c"}},
                              {"--regex"},
                              "^\\w(\\d)\\.txt$",
                              "n{$1}.txt",
                              {{"c2.txt", "n2.txt"}},
                              {"a1.txt -> n1.txt: another entry gets the same name (%F/b1.txt)",
                               "b1.txt -> n1.txt: another entry gets the same name (%F/a1.txt)"}},
                      // Three aim at one name: the first names the second, the others the first.
                      PlanRow{"ThreeToOneCollision",
                              {{"a1.txt", "a"}, {"b1.txt", "b"}, {"c1.txt", "c"}, {"d2.txt", "d"}},
                              {"--regex"},
                              "^\\w(\\d)\\.txt$",
                              "n{$1}.txt",
                              {{"d2.txt", "n2.txt"}},
                              {"a1.txt -> n1.txt: another entry gets the same name (%F/b1.txt)",
                               "b1.txt -> n1.txt: another entry gets the same name (%F/a1.txt)",
                               "c1.txt -> n1.txt: another entry gets the same name (%F/a1.txt)"}}),
    test::RowName());

// Killed at any move of chains and cycles, the run is still undone exactly.
TEST(CliPlannedRuns, KilledAtRandomMovesUndoStillRestores) {
    std::srand(20261216);
    int midway = 0;  // kills that left a tree neither as before nor finished
    for (int attempt = 0; attempt < 6; ++attempt) {
        TempTree state;
        setenv("XDG_STATE_HOME", state.Folder().c_str(), 1);
        TempTree tree;
        for (int i = 1; i <= 400; ++i) tree.Write("f" + std::to_string(i), "c" + std::to_string(i));
        const Strings before = tree.Contents();
        // Even attempts: 200 swaps; odd ones: chains of a shift by ten.
        Strings args = {TAVRIX_CLI, "-x"};
        if (attempt % 2 == 0)
            args.push_back("--descending");
        else
            args.insert(args.end(), {"--start", "11"});
        args.insert(args.end(), {tree.Folder(), "f*", "f{#}"});
        {
            test::RunningProcess p(args);
            p.WaitForLines(1 + static_cast<size_t>(std::rand() % 300));
            p.Signal(SIGKILL);
            const ProcessResult killed = p.Wait();
            midway += killed.out.find("Finished!") == std::string::npos;
        }
        const ProcessResult undo = Cli({"--undo"});
        EXPECT_EQ(undo.exitCode, 0) << undo.err;
        EXPECT_EQ(tree.Contents(), before) << "attempt " << attempt;
    }
    EXPECT_GT(midway, 0) << "no kill came before the end of its run";
}

}  // namespace
}  // namespace tavrix
