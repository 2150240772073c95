// The window program's command line: it answers --version and --help without opening a window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/Subprocess.h"

namespace {

TEST(Program, VersionAndHelpAnswerOnStdout) {
    const auto version = tavrix::test::RunProcess({TAVRIX_PROGRAM, "--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out.substr(0, version.out.find('\n') + 1), "tavrix " TAVRIX_VERSION "\n");
    EXPECT_NE(version.out.find("\nThere is NO WARRANTY, to the extent permitted by law.\n"),
              std::string::npos)
        << version.out;
    const auto help = tavrix::test::RunProcess({TAVRIX_PROGRAM, "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("[FOLDER]"), std::string::npos) << help.out;
}

// Without any display (over ssh, in a script, in a package's build) --help and --version still
// answer.
TEST(Program, VersionAndHelpNeedNoDisplay) {
    for (const char* option : {"--version", "--help"}) {
        const auto r =
            tavrix::test::RunProcess({"/usr/bin/env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY",
                                      "-u", "QT_QPA_PLATFORM", TAVRIX_PROGRAM, option});
        EXPECT_EQ(r.exitCode, 0) << option << "\n" << r.err;
        EXPECT_NE(
            r.out.find(std::string(option) == "--version" ? "tavrix " TAVRIX_VERSION : "[FOLDER]"),
            std::string::npos)
            << option << "\n"
            << r.out;
    }
}

// --help speaks the user's language, chosen as gettext chooses it (LANGUAGE counts unless the
// locale is exactly C or POSIX); without one (C), it is English as it always was.
TEST(Program, HelpSpeaksTheLocalesLanguage) {
    const char* const english = "Renames many files at once by pattern.";
    const char* const german = "Benennt viele Dateien auf einmal nach einem Muster um.";
    const char* const french = "Renomme beaucoup de fichiers d'un coup selon un modèle.";
    const struct {
        const char* locale;    // LANG and LC_ALL
        const char* language;  // LANGUAGE
        const char* description;
    } rows[] = {
        {"C", "", english},        {"de_DE.UTF-8", "", german},      {"fr_FR.UTF-8", "", french},
        {"C.UTF-8", "de", german}, {"en_GB.UTF-8", "fr:de", french}, {"C", "de", english},
        {"POSIX", "fr", english},
    };
    for (const auto& [locale, language, description] : rows) {
        const std::string lang = std::string("LANG=") + locale;
        const std::string all = std::string("LC_ALL=") + locale;
        const auto help = tavrix::test::RunProcess({"/usr/bin/env", lang, all,
                                                    std::string("LANGUAGE=") + language,
                                                    TAVRIX_PROGRAM, "--help"});
        EXPECT_EQ(help.exitCode, 0) << locale;
        EXPECT_NE(help.out.find(description), std::string::npos)
            << locale << " " << language << "\n"
            << help.out;
    }
}

// Without a display the window cannot open: a clear message and exit 1, not Qt's abort; a wrong
// option is still told as such (exit 2), and --help and --version answer.
TEST(Program, WithoutADisplaySaysSo) {
    const struct {
        std::vector<std::string> settings;  // for env
        std::vector<std::string> args;
        int exitCode;
        const char* message;
    } rows[] = {
        {{"-u", "DISPLAY"}, {"/tmp"}, 1, "tavrix: cannot connect to a display"},
        {{"-u", "DISPLAY"}, {}, 1, "tavrix: cannot connect to a display"},
        {{"-u", "DISPLAY"}, {"--bogus"}, 2, "tavrix: Unknown option 'bogus'."},
        {{"-u", "DISPLAY"}, {"--", "--bogus"}, 1, "tavrix: cannot connect to a display"},
        // A display that is named but cannot be reached.
        {{"DISPLAY=:97"}, {"/tmp"}, 1, "tavrix: cannot connect to a display: "},
        {{"DISPLAY=:97"}, {"--bogus", "/tmp"}, 1, "tavrix: cannot connect to a display: "},
    };
    for (const auto& row : rows) {
        // env's options (-u) before its settings.
        std::vector<std::string> argv{"/usr/bin/env", "-u", "WAYLAND_DISPLAY", "-u",
                                      "QT_QPA_PLATFORM"};
        argv.insert(argv.end(), row.settings.begin(), row.settings.end());
        argv.insert(argv.end(), {"LC_ALL=C", "LANGUAGE="});
        argv.push_back(TAVRIX_PROGRAM);
        argv.insert(argv.end(), row.args.begin(), row.args.end());
        const auto r = tavrix::test::RunProcess(argv);
        const std::string what = row.settings.back() + " " + (row.args.empty() ? "" : row.args[0]);
        EXPECT_EQ(r.exitCode, row.exitCode) << what << "\n" << r.err;
        EXPECT_EQ(r.err.rfind(row.message, 0), 0u) << what << "\n" << r.err;
        EXPECT_EQ(r.out, "") << what;
    }
}

// --help and --version that cannot be written (a full disk) fail, as in GNU programs.
TEST(Program, HelpAndVersionToAFullDeviceAreAnError) {
    for (const char* option : {"--help", "--version"}) {
        tavrix::test::ProcessOptions o;
        o.StdoutPath = "/dev/full";
        const auto r = tavrix::test::RunningProcess({TAVRIX_PROGRAM, option}, o).Wait();
        EXPECT_EQ(r.exitCode, 1) << option << "\n" << r.err;
        EXPECT_NE(r.err.find("tavrix: write error: "), std::string::npos) << option << r.err;
    }
}

}  // namespace

// A folder on the command line that cannot be opened: the box and, for a start from a terminal,
// stderr say why; the window then opens on the current folder (here it waits for the box, which
// nobody closes, so the program is ended by timeout). (One path that is an entry but no folder,
// /dev/null, is a pick of that entry: tests/ui/PickedTest.cpp.)
TEST(Program, AFolderThatCannotBeOpenedSaysWhy) {
    const std::pair<const char*, const char*> rows[] = {
        {"/no/such/folder", "there is no such folder"},
        {"/dev/null/folder", "it is not a folder"},
    };
    for (const auto& [folder, why] : rows) {
        const auto r = tavrix::test::RunProcess({"/usr/bin/env", "QT_QPA_PLATFORM=offscreen",
                                                 "LC_ALL=C", "LANGUAGE=", "/usr/bin/timeout", "2",
                                                 TAVRIX_PROGRAM, folder});
        EXPECT_NE(r.err.find(std::string("tavrix: Cannot open the folder \"") + folder +
                             "\": " + why + ".\n"),
                  std::string::npos)
            << r.err;
    }
}
