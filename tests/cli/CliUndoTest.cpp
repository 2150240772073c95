// tavrix-cli --undo and --runs, on real folders, with the journals in a folder of the test's own.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <algorithm>
#include <random>
#include <sstream>

#include "CliRunner.h"
#include "support/Subprocess.h"
#include "support/TempTree.h"

namespace tavrix {
namespace {

using test::Cli;
using test::Lines;
using test::ProcessResult;
using test::RunProcess;
using test::TempTree;
using Strings = std::vector<std::string>;

// Journals go to a fresh folder for each test (the programs it starts inherit the variable).
class CliUndo : public ::testing::Test {
  protected:
    void SetUp() override { setenv("XDG_STATE_HOME", state_.Folder().c_str(), 1); }
    TempTree state_;
};

TEST_F(CliUndo, RunThenUndoRestoresTheTreeAndListsTheRestoredPaths) {
    TempTree tree{"a.txt", "s/b.txt", "keep.md"};
    const Strings before = tree.Contents();
    ProcessResult r = Cli({"-r", tree.Folder(), "*.txt", "{$1}.ini"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");

    r = Cli({"--runs"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    Strings runs = Lines(r.out);
    ASSERT_EQ(runs.size(), 1u) << r.out;
    const std::string id = runs[0].substr(0, runs[0].find(' '));
    EXPECT_NE(runs[0].find("  2 renamed  not undone  " + tree.Folder() +
                           "  '*.txt' -> '{$1}.ini' with subfolders"),
              std::string::npos)
        << runs[0];

    r = Cli({"--undo"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    Strings out = Lines(r.out);
    std::sort(out.begin(), out.end() - 1);
    EXPECT_EQ(out,
              (Strings{tree.Path("a.txt"), tree.Path("s/b.txt"), "Undone! Restored 2 files."}));
    EXPECT_EQ(tree.Contents(), before);

    r = Cli({"--runs"});
    runs = Lines(r.out);
    ASSERT_EQ(runs.size(), 2u) << r.out;
    EXPECT_NE(runs[0].find("  2 renamed  not undone  " + tree.Folder() + "  undo of " + id),
              std::string::npos)
        << runs[0];
    EXPECT_NE(runs[1].find("undone by " + runs[0].substr(0, runs[0].find(' '))), std::string::npos)
        << runs[1];

    r = Cli({"--undo"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("nothing to undo"), std::string::npos) << r.err;
    r = Cli({"--undo", id});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("was undone already"), std::string::npos) << r.err;
}

TEST_F(CliUndo, EntriesThatCannotComeBackAreSkippedWithTheirReason) {
    TempTree tree{"a.txt", "b.txt"};
    ASSERT_EQ(Cli({tree.Folder(), "*.txt", "{$1}.ini"}).exitCode, 0);
    tree.Write("a.txt", "new");
    const ProcessResult r = Cli({"--undo"});
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_EQ(Lines(r.out), (Strings{tree.Path("b.txt"), "Undone! Restored 1 files."}));
    EXPECT_EQ(Lines(r.err), (Strings{"skipped: " + tree.Path("a.ini") +
                                         ": an entry with the old name exists again",
                                     "1 entry could not be restored."}));
    EXPECT_EQ(tree.Read("a.txt"), "new");
}

TEST_F(CliUndo, UnknownRunIdAndWrongArguments) {
    ProcessResult r = Cli({"--undo", "20000101-000000-000000"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("no journaled run 20000101-000000-000000"), std::string::npos) << r.err;
    r = Cli({"--undo", "a", "b"});
    EXPECT_EQ(r.exitCode, 2);
    r = Cli({"--runs", "x"});
    EXPECT_EQ(r.exitCode, 2);
    r = Cli({"--runs"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.out.find("No journaled runs"), std::string::npos) << r.out;
}

TEST_F(CliUndo, AJournalThatCannotBeCreatedIsSaidFirstAndTheRunGoesOn) {
    TempTree tree{"a.txt"};
    state_.Write("blocked", "a file where the state folder would be");
    setenv("XDG_STATE_HOME", state_.Path("blocked").c_str(), 1);
    const ProcessResult r = Cli({tree.Folder(), "*.txt", "{$1}.ini"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    ASSERT_FALSE(r.err.empty());
    EXPECT_EQ(Lines(r.err)[0].rfind(
                  "tavrix-cli: this run cannot be undone: no journal: cannot create ", 0),
              0u)
        << r.err;
    EXPECT_EQ(tree.List(), Strings{"a.ini"});
}

// A run killed with SIGKILL at a random point, then undone: the tree is exactly as before.
TEST_F(CliUndo, RunKilledAtRandomPointsIsUndoneCompletely) {
    std::mt19937 random(20261215);
    constexpr int kFolders = 20;
    constexpr int kPerFolder = 1000;
    int killedMidRun = 0;
    for (int round = 0; round < 6; ++round) {
        const int lines = round == 0 ? 0 : std::uniform_int_distribution<int>(1, 19000)(random);
        SCOPED_TRACE("killed after " + std::to_string(lines) + " lines of output");
        TempTree tree;
        for (int f = 0; f < kFolders; ++f)
            for (int i = 0; i < kPerFolder; ++i)
                tree.Write("d" + std::to_string(f) + "/f" + std::to_string(i) + ".txt",
                           std::to_string(f * kPerFolder + i));
        const Strings before = tree.Contents();
        {
            test::RunningProcess p({TAVRIX_CLI, "-r", tree.Folder(), "*.txt", "{$1}.ini"});
            if (lines > 0) p.WaitForLines(static_cast<size_t>(lines));
            p.Signal(SIGKILL);
            p.Wait();
        }
        const Strings after = tree.List();
        const auto renamed = std::count_if(
            after.begin(), after.end(), [](const std::string& n) { return n.ends_with(".ini"); });
        if (renamed > 0 && renamed < kFolders * kPerFolder) ++killedMidRun;
        const ProcessResult undo = Cli({"-q", "--undo"});
        EXPECT_TRUE(undo.exitCode == 0 || (undo.exitCode == 1 && lines == 0)) << undo.err;
        EXPECT_EQ(tree.Contents(), before);
    }
    EXPECT_GE(killedMidRun, 4) << "the kills came while the runs were renaming";
}

}  // namespace
}  // namespace tavrix
