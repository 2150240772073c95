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

}  // namespace
