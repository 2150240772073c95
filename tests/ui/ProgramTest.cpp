// The window program's command line: it answers --version and --help without opening a window.
#include <gtest/gtest.h>

#include "support/Subprocess.h"

namespace {

TEST(Program, VersionAndHelpAnswerOnStdout) {
    const auto version = tavrix::test::RunProcess({TAVRIX_PROGRAM, "--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "tavrix " TAVRIX_VERSION "\n");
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

// --help speaks the locale's language; without one (C), it is English as it always was.
TEST(Program, HelpSpeaksTheLocalesLanguage) {
    const std::pair<const char*, const char*> rows[] = {
        {"C", "Renames many files at once by pattern."},
        {"de_DE.UTF-8", "Benennt viele Dateien auf einmal nach einem Muster um."},
        {"fr_FR.UTF-8", "Renomme beaucoup de fichiers d'un coup selon un modèle."},
    };
    for (const auto& [locale, description] : rows) {
        const std::string lang = std::string("LANG=") + locale;
        const std::string all = std::string("LC_ALL=") + locale;
        const auto help = tavrix::test::RunProcess(
            {"/usr/bin/env", lang, all, "LANGUAGE=", TAVRIX_PROGRAM, "--help"});
        EXPECT_EQ(help.exitCode, 0) << locale;
        EXPECT_NE(help.out.find(description), std::string::npos) << locale << "\n" << help.out;
    }
}

}  // namespace

// A folder on the command line that cannot be opened: the box and, for a start from a terminal,
// stderr say why; the window then opens on the current folder (here it waits for the box, which
// nobody closes, so the program is ended by timeout).
TEST(Program, AFolderThatCannotBeOpenedSaysWhy) {
    const std::pair<const char*, const char*> rows[] = {
        {"/no/such/folder", "there is no such folder"},
        {"/dev/null", "it is not a folder"},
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
