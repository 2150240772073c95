// The command line in the user's language: its messages and help come from po/LANG.po; under C
// (and in a language without a catalogue) they are English, as they always were.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "cli/CliOptions.h"
#include "support/Rows.h"
#include "support/Subprocess.h"
#include "support/TempTree.h"

namespace {

using tavrix::test::RunProcess;
using tavrix::test::TempTree;

struct LanguageRow {
    const char* name;
    const char* locale;    // LANG and LC_ALL
    const char* finished;  // the finished line after two renames
    const char* skipped;   // the start of the line for a skipped rename
    const char* reason;    // and its reason: the engine's words
    const char* help;      // a line of --help
    const char* dryRun;    // the last line of a dry run of 1,234 renames: digits grouped
};

class CliLanguage : public ::testing::TestWithParam<LanguageRow> {};

TEST_P(CliLanguage, SpeaksTheLocalesLanguage) {
    const LanguageRow& r = GetParam();
    TempTree tree{"a.txt", "b.txt", "c.txt", "c.md"};
    const auto env = [&](std::vector<std::string> args) {
        args.insert(args.begin(), {"/usr/bin/env", std::string("LANG=") + r.locale,
                                   std::string("LC_ALL=") + r.locale, "LANGUAGE=", TAVRIX_CLI});
        return RunProcess(args);
    };
    const auto run = env({"--no-journal", tree.Folder(), "*.txt", "{$1}.md"});
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_NE(run.out.find(r.finished), std::string::npos) << run.out;
    EXPECT_EQ(run.err.rfind(r.skipped, 0), 0u) << run.err;
    EXPECT_NE(run.err.find(r.reason), std::string::npos) << run.err;
    const auto help = env({"--help"});
    EXPECT_NE(help.out.find(r.help), std::string::npos) << help.out;

    TempTree many;
    for (int i = 0; i < 1234; ++i) many.Write("f" + std::to_string(i), "");
    const auto plan = env({"-n", "-q", many.Folder(), "f*", "g{$1}"});
    EXPECT_EQ(plan.exitCode, 0) << plan.err;
    EXPECT_EQ(plan.out, std::string(r.dryRun) + "\n");
    const auto json = env({"-n", "--json", many.Folder(), "f*", "g{$1}"});
    EXPECT_NE(json.out.find("\"renamed\": 1234,"), std::string::npos)
        << "scripts get plain numbers";
}

INSTANTIATE_TEST_SUITE_P(
    Languages, CliLanguage,
    ::testing::Values(
        LanguageRow{"C", "C", "Finished! Found and Renamed 2 files.\n",
                    "skipped: ", ": an entry with the new name already exists\n",
                    "Renames every file and folder in FOLDER",
                    "Dry run: nothing was renamed; 1,234 entries would be renamed."},
        LanguageRow{"English", "en_GB.UTF-8", "Finished! Found and Renamed 2 files.\n",
                    "skipped: ", ": an entry with the new name already exists\n",
                    "Renames every file and folder in FOLDER",
                    "Dry run: nothing was renamed; 1,234 entries would be renamed."},
        LanguageRow{"German", "de_DE.UTF-8", "Fertig! 2 Dateien gefunden und umbenannt.\n",
                    "übersprungen: ", ": ein Eintrag mit dem neuen Namen existiert schon\n",
                    "Benennt jede Datei und jeden Ordner in ORDNER um",
                    "Probelauf: Nichts wurde umbenannt; 1.234 Einträge würden umbenannt."},
        LanguageRow{"French", "fr_FR.UTF-8", "Terminé ! 2 fichiers trouvés et renommés.\n",
                    "ignoré: ", ": un élément portant le nouveau nom existe déjà\n",
                    "Renomme chaque fichier et chaque dossier de DOSSIER",
                    "Essai à blanc : rien n'a été renommé ; 1\u202f234 éléments seraient "
                    "renommés."}),
    tavrix::test::RowName());

}  // namespace

namespace {

// LANGUAGE as gettext reads it: it counts unless the locale is exactly C or POSIX.
struct LanguageListRow {
    const char* name;
    const char* lang;      // LANG (LC_ALL and LC_MESSAGES unset)
    const char* language;  // LANGUAGE
    const char* finished;  // the finished line of a run over nothing
};

class CliLanguageList : public ::testing::TestWithParam<LanguageListRow> {};

TEST_P(CliLanguageList, CountsUnlessTheLocaleIsCOrPosix) {
    const LanguageListRow& r = GetParam();
    TempTree tree{"a.txt"};
    const auto run = RunProcess(
        {"/usr/bin/env", "-u", "LC_ALL", "-u", "LC_MESSAGES", std::string("LANG=") + r.lang,
         std::string("LANGUAGE=") + r.language, TAVRIX_CLI, "-n", tree.Folder(), "*.doc", "x"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, std::string(r.finished) + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CliLanguageList,
    ::testing::Values(
        LanguageListRow{"CUtf8", "C.UTF-8", "de",
                        "Probelauf: Nichts wurde umbenannt; 0 Einträge würden umbenannt."},
        LanguageListRow{"FirstOfTheList", "en_US.UTF-8", "fr:de",
                        "Essai à blanc : rien n'a été renommé ; 0 éléments seraient renommés."},
        LanguageListRow{"UnknownFirst", "en_US.UTF-8", "es:de",
                        "Probelauf: Nichts wurde umbenannt; 0 Einträge würden umbenannt."},
        LanguageListRow{"C", "C", "de",
                        "Dry run: nothing was renamed; 0 entries would be renamed."},
        LanguageListRow{"Posix", "POSIX", "fr",
                        "Dry run: nothing was renamed; 0 entries would be renamed."}),
    tavrix::test::RowName());

// --help fits 80 columns in every language, and ends with where to report bugs and the home page.
TEST(CliHelp, FitsEightyColumnsAndEndsWithTheAddresses) {
    for (const char* locale : {"C", "de_DE.UTF-8", "fr_FR.UTF-8"}) {
        const auto help = RunProcess(
            {"/usr/bin/env", std::string("LC_ALL=") + locale, "LANGUAGE=", TAVRIX_CLI, "--help"});
        EXPECT_EQ(help.exitCode, 0) << locale;
        std::vector<std::string> lines;
        std::istringstream in(help.out);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        ASSERT_GT(lines.size(), 40u) << locale;
        for (const std::string& line : lines) {
            // Columns: characters, not bytes (every character of ours is one column wide).
            const auto columns = std::count_if(line.begin(), line.end(), [](char c) {
                return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
            });
            EXPECT_LE(columns, 80) << locale << ": " << line;
            EXPECT_EQ(line.find('\t'), std::string::npos) << locale << ": " << line;
        }
        // A description's first line is no lone word with the rest below it (a token's line too
        // long for 80 columns, cut just before its end: "  {tag:artist}, ...  a" / "      a" /
        // "      song's tags ...").
        const auto continued = [](const std::string& Line) {
            return Line.rfind(std::string(16, ' '), 0) == 0 && Line.size() > 16 && Line[16] != ' ';
        };
        for (size_t i = 1; i + 1 < lines.size(); ++i) {
            if (!continued(lines[i - 1]) && continued(lines[i]) && continued(lines[i + 1])) {
                EXPECT_NE(lines[i].find(' ', 16), std::string::npos)
                    << locale << ": a word alone: " << lines[i] << "\n"
                    << lines[i + 1];
            }
        }
        EXPECT_NE(lines[lines.size() - 2].find("<support@tavrix.example.org>"), std::string::npos)
            << locale;
        EXPECT_NE(lines.back().find("<https://tavrix.example.org/software/tavrix/>"),
                  std::string::npos)
            << locale;
    }
}

}  // namespace

namespace tavrix {
namespace {

// A help line longer than the terminal goes on under its option's or token's description, or at
// its own indentation; words stay whole.
struct FitRow {
    const char* name;
    std::string text;
    size_t width;
    std::string expected;
};

class FitHelp : public ::testing::TestWithParam<FitRow> {};

TEST_P(FitHelp, BreaksAtBlanksUnderTheDescription) {
    EXPECT_EQ(FitHelpLines(GetParam().text, GetParam().width), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FitHelp,
    ::testing::Values(FitRow{"ShortLinesStay", "ab cd\n\n  -x  y\n", 5, "ab cd\n\n  -x  y\n"},
                      FitRow{"Paragraph", "one two three four\n", 9, "one two\nthree\nfour\n"},
                      FitRow{"ExactWidthStays", "one two\n", 7, "one two\n"},
                      FitRow{"Option", "  -r, --subfolders  include all subfolders\n", 30,
                             "  -r, --subfolders  include\n                    all\n"
                             "                    subfolders\n"},
                      FitRow{"LongOption", "      --counter-per-folder  starts again\n", 34,
                             "      --counter-per-folder  starts\n                    again\n"},
                      FitRow{"Token", "  {#}, {#:3}    the number\n", 20,
                             "  {#}, {#:3}    the\n"
                             "                number\n"},
                      FitRow{"IndentedLine", "    a b c\n", 7, "    a b\n    c\n"},
                      FitRow{"CharactersNotBytes", "\u00e9t\u00e9 \u00e9t\u00e9\n", 7,
                             "\u00e9t\u00e9 \u00e9t\u00e9\n"},
                      FitRow{"WordLongerThanTheLine", "abcdefgh ij\n", 4, "abcdefgh\nij\n"},
                      FitRow{"RunOfBlanks", "ab    cd\n", 4, "ab\ncd\n"},
                      FitRow{"NoNewlineAtTheEnd", "ab cd", 3, "ab\ncd"}),
    test::RowName());

}  // namespace
}  // namespace tavrix
