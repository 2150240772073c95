// The command line in the user's language: its messages and help come from po/LANG.po; under C
// (and in a language without a catalogue) they are English, as they always were.
#include <gtest/gtest.h>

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
