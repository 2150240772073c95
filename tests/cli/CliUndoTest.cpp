// tavrix-cli --undo and --runs, on real folders, with the journals in a folder of the test's own.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdio>

#include <algorithm>
#include <random>
#include <sstream>

#include "CliRunner.h"
#include "support/Rows.h"
#include "support/Subprocess.h"
#include "support/TempTree.h"

namespace tavrix {
namespace {

using test::Cli;
using test::Lines;
using test::ProcessResult;
using test::RunProcess;
using test::TempTree;
using test::operator<<;
using Strings = std::vector<std::string>;
constexpr int kJournalsKeptForTest = 60;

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

// A folder of the run that cannot be opened any more: its entries are skipped with that
// reason, the rest comes back, and the undo ends with 3.
TEST_F(CliUndo, AFolderThatCannotBeOpenedEndsWithThree) {
    TempTree tree{"sub/a.txt", "b.txt"};
    ASSERT_EQ(Cli({"-r", tree.Folder(), "*.txt", "{$1}.ini"}).exitCode, 0);
    ASSERT_EQ(rename(tree.Path("sub").c_str(), tree.Path("gone").c_str()), 0);
    const ProcessResult r = Cli({"--undo"});
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_EQ(Lines(r.out), (Strings{tree.Path("b.txt"), "Undone! Restored 1 files."}));
    EXPECT_EQ(Lines(r.err), (Strings{"skipped: " + tree.Path("sub/a.ini") +
                                         ": its folder cannot be opened any more",
                                     "1 entry could not be restored."}));
    EXPECT_TRUE(tree.Exists("gone/a.ini")) << "left where it is";
}

TEST_F(CliUndo, UnknownRunIdAndWrongArguments) {
    ProcessResult r = Cli({"--undo", "20000101-000000-000000"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("no journaled run '20000101-000000-000000'"), std::string::npos) << r.err;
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
// Sized for a busy machine of two cores under the sanitizers: the run cannot get ahead of the
// kill by more than what the output pipe holds (the test stops reading at the chosen line), so
// the points are drawn well before the last line, whatever the machine's speed. That bound holds
// for the walk one folder at a time, which this test asks for: with folders side by side the
// workers go on renaming while the output waits for the reader, so a kill after a few lines may
// come when every move is made (tests/cli/CliUndoKillTest.cpp and tests/filesystems/inflight.sh
// kill that walk at each of its moves).
TEST_F(CliUndo, RunKilledAtRandomPointsIsUndoneCompletely) {
    struct OneFolderAtATime {
        OneFolderAtATime() { setenv("TAVRIX_IN_FLIGHT", "1", 1); }
        ~OneFolderAtATime() { unsetenv("TAVRIX_IN_FLIGHT"); }
    } oneAtATime;
    std::mt19937 random(20261215);
    constexpr int kFolders = 10;
    constexpr int kPerFolder = 600;
    constexpr int kLastKill = kFolders * kPerFolder - 2500;  // the pipe holds under ~2,000 lines
    int killedMidRun = 0;
    for (int round = 0; round < 6; ++round) {
        const int lines = round == 0 ? 0 : std::uniform_int_distribution<int>(1, kLastKill)(random);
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

// The id of the newest run that --runs lists.
std::string NewestRunId() {
    const Strings runs = Lines(Cli({"--runs"}).out);
    return runs.empty() ? std::string() : runs[0].substr(0, runs[0].find(' '));
}

// Runs Command through the shell in the folder Folder.
ProcessResult ShellIn(const std::string& Folder, const std::string& Command) {
    return RunProcess({"/bin/sh", "-c", "cd \"$0\" && exec " + Command, Folder});
}

// $XDG_STATE_HOME is only taken when it is an absolute path; otherwise the journals go to
// ~/.local/state, as when it is not set, and never to a folder below wherever the run started.
struct StateHomeRow {
    const char* name;
    const char* value;  // nullptr: unset
};

// $HOME as the test found it, put back after each case.
class OwnHome : public CliUndo {
  protected:
    void SetUp() override {
        CliUndo::SetUp();
        const char* home = getenv("HOME");
        hadHome_ = home != nullptr;
        if (hadHome_) home_ = home;
    }
    void TearDown() override {
        if (hadHome_)
            setenv("HOME", home_.c_str(), 1);
        else
            unsetenv("HOME");
    }

  private:
    bool hadHome_ = false;
    std::string home_;
};

class StateHome : public OwnHome, public ::testing::WithParamInterface<StateHomeRow> {};

TEST_P(StateHome, ANonAbsoluteValueIsIgnoredForTheHomeFolder) {
    TempTree home, tree{"photos/a.txt", "photos/b.txt"};
    setenv("HOME", home.Folder().c_str(), 1);
    if (GetParam().value == nullptr)
        unsetenv("XDG_STATE_HOME");
    else
        setenv("XDG_STATE_HOME", GetParam().value, 1);
    const std::string cli = TAVRIX_CLI;
    ProcessResult r = ShellIn(tree.Path("photos"), cli + " . '*.txt' '{$1}.md'");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "") << "no complaint about the journal";
    EXPECT_EQ(tree.List(), (Strings{"photos/", "photos/a.md", "photos/b.md"}))
        << "no state folder here";
    ASSERT_TRUE(home.Exists(".local/state/tavrix/runs"));
    r = ShellIn(tree.Folder(), cli + " --runs");
    EXPECT_NE(r.out.find("  2 renamed  not undone  " + tree.Path("photos")), std::string::npos)
        << r.out << r.err;
    r = ShellIn("/", cli + " -q --undo");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(tree.List(), (Strings{"photos/", "photos/a.txt", "photos/b.txt"}));
}

INSTANTIATE_TEST_SUITE_P(Values, StateHome,
                         ::testing::Values(StateHomeRow{"Unset", nullptr},
                                           StateHomeRow{"Empty", ""},
                                           StateHomeRow{"Relative", "state"},
                                           StateHomeRow{"DotRelative", "./state"},
                                           StateHomeRow{"Tilde", "~/state"}),
                         test::RowName());

// Neither an absolute $XDG_STATE_HOME nor a $HOME: the run goes on, saying it has no journal.
TEST_F(OwnHome, NoStateFolderAtAllIsSaidAndTheRunGoesOn) {
    TempTree tree{"a.txt"};
    unsetenv("HOME");
    setenv("XDG_STATE_HOME", "state", 1);
    const ProcessResult r =
        ShellIn(tree.Folder(), std::string(TAVRIX_CLI) + " . '*.txt' '{$1}.md'");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("this run cannot be undone: no journal: no home folder"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(tree.List(), Strings{"a.md"});
}

// "cd photos && tavrix-cli . ..." and an undo from another folder, and from "/": the journal
// names the folder by its absolute path, so the undo acts on photos/ and nowhere else.
TEST_F(CliUndo, ARelativeFolderIsUndoneWhereTheRunWasFromAnywhere) {
    for (const std::string from : {"other", "/"}) {
        SCOPED_TRACE("undo from " + from);
        TempTree tree{"photos/a.txt", "other/a.md"};
        ProcessResult r =
            ShellIn(tree.Path("photos"), std::string(TAVRIX_CLI) + " . '*.txt' '{$1}.md'");
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, "./a.txt\nFinished! Found and Renamed 1 files.\n");
        r = ShellIn(from == "/" ? from : tree.Path(from), std::string(TAVRIX_CLI) + " --undo");
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(tree.Contents(), (Strings{"other/a.md=other/a.md", "photos/a.txt=photos/a.txt"}));
    }
}

// The run's folder is no longer the one the run walked: nothing is changed, and the run can
// still be undone once the folder is back.
struct GoneRow {
    const char* name;
    void (*replace)(TempTree& Tree);  // replaces photos/ with something else
};

class FolderGone : public CliUndo, public ::testing::WithParamInterface<GoneRow> {};

TEST_P(FolderGone, UndoRefusesAndChangesNothing) {
    TempTree tree{"photos/a.txt", "elsewhere/a.md"};
    ASSERT_EQ(Cli({tree.Path("photos"), "*.txt", "{$1}.md"}).exitCode, 0);
    const std::string id = NewestRunId();
    GetParam().replace(tree);
    const Strings before = tree.List();
    const ProcessResult r = Cli({"--undo"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("the folder of run " + id + " is no longer at " + tree.Path("photos")),
              std::string::npos)
        << r.err;
    EXPECT_EQ(tree.List(), before);
    EXPECT_NE(Cli({"--runs"}).out.find("not undone"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Replaced, FolderGone,
    ::testing::Values(
        GoneRow{"MovedAwayAndRemade",
                [](TempTree& t) {
                    ASSERT_EQ(rename(t.Path("photos").c_str(), t.Path("old").c_str()), 0);
                    t.Add("photos/a.md");
                }},
        GoneRow{"ALinkToAnotherFolder",
                [](TempTree& t) {
                    ASSERT_EQ(rename(t.Path("photos").c_str(), t.Path("old").c_str()), 0);
                    t.Link("photos", t.Path("elsewhere"));
                }},
        GoneRow{"ALinkAbove",
                [](TempTree& t) {
                    ASSERT_EQ(rename(t.Root().c_str(), (t.Folder() + ".moved").c_str()), 0);
                    ASSERT_EQ(symlink((t.Folder() + ".moved").c_str(), t.Folder().c_str()), 0);
                    // (the tree is put back for its own removal below)
                    ASSERT_EQ(unlink(t.Folder().c_str()), 0);
                    ASSERT_EQ(mkdir(t.Folder().c_str(), 0700), 0);
                    ASSERT_EQ(
                        symlink((t.Folder() + ".moved/photos").c_str(), t.Path("photos").c_str()),
                        0);
                }}),
    test::RowName());

// A journal is input: one that would make the undo act outside the run's folder is refused
// whole, naming its line, and nothing anywhere is renamed.
struct CraftedRow {
    const char* name;
    std::string folder;  // below the tree: the header's folder
    std::string body;
    const char* problem;
};

class CraftedJournal : public CliUndo, public ::testing::WithParamInterface<CraftedRow> {};

TEST_P(CraftedJournal, IsRefusedAndNothingIsRenamed) {
    const CraftedRow& row = GetParam();
    TempTree tree{"run/a.md", "victim.txt", "run/sub/b.md"};
    struct stat st;
    ASSERT_EQ(stat(tree.Path("run").c_str(), &st), 0);
    const std::string id = "20261215-120000-000001";
    state_.Add("tavrix/runs/");
    ASSERT_EQ(chmod(state_.Path("tavrix").c_str(), 0700), 0);
    ASSERT_EQ(chmod(state_.Path("tavrix/runs").c_str(), 0700), 0);
    state_.Write("tavrix/runs/" + id + ".journal",
                 "tavrix-journal 2\nid " + id + "\nstarted 2026-12-15T12:00:00Z\nfolder " +
                     (row.folder.empty() ? tree.Path("run") : row.folder) + "\ndevice " +
                     std::to_string(st.st_dev) + "\ninode " + std::to_string(st.st_ino) +
                     "\nold *\nnew *\nsubfolders yes\n\n" + row.body);
    const Strings before = tree.Contents();
    const ProcessResult r = Cli({"--undo", id});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find(row.problem), std::string::npos) << r.err;
    EXPECT_EQ(tree.Contents(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Journals, CraftedJournal,
    ::testing::Values(
        CraftedRow{"ParentFolder", "", "D ./../\n+ victim.txt\ta.md\n",
                   "line 11: a damaged folder line"},
        CraftedRow{"ParentInside", "", "D ./sub/../../\n+ victim.txt\ta.md\n",
                   "line 11: a damaged folder line"},
        CraftedRow{"DotFolder", "", "D ./././\n+ x\ta.md\n", "line 11: a damaged folder line"},
        CraftedRow{"AbsoluteFolder", "", "D /etc/\n+ x\ta.md\n", "line 11: a damaged folder line"},
        CraftedRow{"EmptyComponent", "", "D .//sub/\n+ x\tb.md\n",
                   "line 11: a damaged folder line"},
        CraftedRow{"SlashInAName", "", "D ./\n+ ../victim.txt\ta.md\n",
                   "line 12: a damaged move line"},
        CraftedRow{"EscapedSlash", "", "D ./\n+ ..\\x2fvictim.txt\ta.md\n",
                   "line 12: a damaged move line"},
        CraftedRow{"AbsoluteName", "", "D ./\n+ a.txt\t/tmp/victim.txt\n",
                   "line 12: a damaged move line"},
        CraftedRow{"DotDotName", "", "D ./\n+ a.txt\t..\n", "line 12: a damaged move line"},
        CraftedRow{"EmptyName", "", "D ./\n+ \ta.md\n", "line 12: a damaged move line"},
        CraftedRow{"RelativeRunFolder", "run", "D ./\n+ a.txt\ta.md\n",
                   "line 4: not an absolute folder"},
        CraftedRow{"FolderWithDotDot", "/tmp/../tmp", "D ./\n+ a.txt\ta.md\n",
                   "line 4: not an absolute folder"},
        // Nothing follows "end": a move after it was never the writer's.
        CraftedRow{"LineAfterTheEnd", "", "D ./\nend\n+ a.txt\ta.md\n",
                   "line 13: a line after the end"},
        CraftedRow{"TemporaryWithASlash", "", "D ./\n? a.txt\ta.md\nT ../victim.txt\n",
                   "line 13: a damaged name line"}),
    test::RowName());

TEST_F(CliUndo, AnEmptyRunIdIsNoSuchRun) {
    TempTree tree{"a.txt"};
    ASSERT_EQ(Cli({tree.Folder(), "*.txt", "{$1}.md"}).exitCode, 0);
    const ProcessResult r = Cli({"--undo", ""});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("no journaled run ''"), std::string::npos) << r.err;
    EXPECT_EQ(tree.List(), Strings{"a.md"});
}

// The state folder is trusted only as ssh trusts its own: a run still renames but says that it
// cannot be undone; --runs and --undo refuse with the reason; nothing outside is touched.
struct StateRow {
    const char* name;
    void (*spoil)(TempTree& State, TempTree& Other);
    const char* reason;
};

class UntrustedState : public CliUndo, public ::testing::WithParamInterface<StateRow> {};

TEST_P(UntrustedState, IsNotUsedAndSaysWhy) {
    TempTree tree{"a.txt"};
    TempTree other;
    for (int i = 0; i < kJournalsKeptForTest; ++i)
        other.Write("20200101-000000-" + std::to_string(100000 + i) + ".journal", "keep");
    const Strings othersBefore = other.Contents();
    state_.Add("tavrix/");
    ASSERT_EQ(chmod(state_.Path("tavrix").c_str(), 0700), 0);
    GetParam().spoil(state_, other);
    if (::testing::Test::IsSkipped()) return;
    ProcessResult r = Cli({tree.Folder(), "*.txt", "{$1}.md"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("this run cannot be undone: no journal: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(GetParam().reason), std::string::npos) << r.err;
    EXPECT_EQ(tree.List(), Strings{"a.md"});
    for (const char* action : {"--runs", "--undo"}) {
        r = Cli({action});
        EXPECT_EQ(r.exitCode, 1) << action;
        EXPECT_NE(r.err.find(GetParam().reason), std::string::npos) << action << ": " << r.err;
    }
    EXPECT_EQ(tree.List(), Strings{"a.md"});
    EXPECT_EQ(other.Contents(), othersBefore);
}

INSTANTIATE_TEST_SUITE_P(
    States, UntrustedState,
    ::testing::Values(StateRow{"RunsWritableByOthers",
                               [](TempTree& s, TempTree&) {
                                   s.Add("tavrix/runs/");
                                   ASSERT_EQ(chmod(s.Path("tavrix/runs").c_str(), 0777), 0);
                               },
                               "is writable by others than its owner"},
                      StateRow{"RunsALinkElsewhere",
                               [](TempTree& s, TempTree& o) { s.Link("tavrix/runs", o.Folder()); },
                               "is a symbolic link"},
                      StateRow{"StateFolderWritableByGroup",
                               [](TempTree& s, TempTree&) {
                                   ASSERT_EQ(chmod(s.Path("tavrix").c_str(), 0770), 0);
                               },
                               "is writable by others than its owner"},
                      StateRow{"RunsOfAnotherUser",
                               [](TempTree& s, TempTree&) {
                                   if (geteuid() != 0)
                                       GTEST_SKIP() << "needs root to give a folder away";
                                   s.Add("tavrix/runs/");
                                   ASSERT_EQ(chown(s.Path("tavrix/runs").c_str(), 65534, 65534), 0);
                               },
                               "belongs to another user"}),
    test::RowName());

// Planted files in the journal folder: a FIFO and a link to /dev/zero neither hang nor fill the
// memory; a header with an escape sequence never reaches the terminal.
TEST_F(CliUndo, PlantedFilesAreRefusedNeverRead) {
    TempTree tree{"a.txt"};
    ASSERT_EQ(Cli({tree.Folder(), "*.txt", "{$1}.md"}).exitCode, 0);
    const std::string runs = state_.Path("tavrix/runs/");
    ASSERT_EQ(mkfifo((runs + "20990101-000000-000001.journal").c_str(), 0600), 0);
    ASSERT_EQ(symlink("/dev/zero", (runs + "20990101-000000-000002.journal").c_str()), 0);
    state_.Write("tavrix/runs/20990101-000000-000003.journal",
                 "tavrix-journal 2\nid 20990101-000000-000003\nstarted \x1b]0;pwned\x07\n");
    ProcessResult r = Cli({"--runs"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(Lines(r.out).size(), 1u) << r.out;
    EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << r.out;
    for (const char* refused :
         {"000001.journal refused: not a regular file", "000002.journal refused: a symbolic link",
          "000003.journal refused: line 3: not a time"})
        EXPECT_NE(r.err.find(refused), std::string::npos) << refused << "\n" << r.err;
    r = Cli({"--undo"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(tree.List(), Strings{"a.txt"});
}

// An undo stopped by a signal, or killed, leaves the run partly undone; the next --undo goes
// on with the rest, and only then is the run undone.
class InterruptedUndo : public CliUndo, public ::testing::WithParamInterface<int> {};

TEST_P(InterruptedUndo, IsFinishedByTheNextUndo) {
    TempTree tree;
    for (int i = 0; i < 3000; ++i) tree.Write("f" + std::to_string(i) + ".txt", std::to_string(i));
    const Strings before = tree.Contents();
    ASSERT_EQ(Cli({"-q", tree.Folder(), "*.txt", "{$1}.md"}).exitCode, 0);
    const std::string id = NewestRunId();
    {
        test::RunningProcess undo({TAVRIX_CLI, "--undo"});
        undo.WaitForLines(100);
        undo.Signal(GetParam());
        const ProcessResult r = undo.Wait();
        if (GetParam() != SIGKILL) {
            EXPECT_EQ(r.exitCode, 128 + GetParam()) << r.err;
            EXPECT_NE(r.err.find("Run " + id + " is partly undone ("), std::string::npos) << r.err;
        }
    }
    const auto restored = std::count_if(before.begin(), before.end(), [&](const std::string& c) {
        return tree.Exists(c.substr(0, c.find('=')));
    });
    ASSERT_GT(restored, 0);
    ASSERT_LT(restored, 3000) << "the undo was interrupted before its end";
    std::string runs = Cli({"--runs"}).out;
    EXPECT_NE(runs.find(id + "  "), std::string::npos);
    EXPECT_NE(runs.find("partly undone ("), std::string::npos) << runs;
    EXPECT_NE(runs.find(" of 3,000)"), std::string::npos) << runs;

    const ProcessResult r = Cli({"-q", "--undo"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(tree.Contents(), before);
    runs = Cli({"--runs"}).out;
    EXPECT_NE(runs.find("3,000 renamed  undone by "), std::string::npos) << runs;
    EXPECT_EQ(Cli({"--undo", id}).exitCode, 1) << "undone already";
}

INSTANTIATE_TEST_SUITE_P(Signals, InterruptedUndo,
                         ::testing::Values(SIGINT, SIGTERM, SIGHUP, SIGKILL));

// A run that is still going cannot be undone: its journal is locked until its process ends.
TEST_F(CliUndo, ARunStillGoingIsNotUndone) {
    TempTree tree;
    for (int i = 0; i < 20000; ++i) tree.Add("f" + std::to_string(i) + ".txt");
    test::RunningProcess run({TAVRIX_CLI, tree.Folder(), "*.txt", "{$1}.md"});
    run.WaitForLines(10);
    ASSERT_TRUE(run.WaitUntilBlockedInWrite());
    const std::string id = NewestRunId();
    // Without an id too: the newest run is never passed over for an older one.
    ProcessResult r = Cli({"--undo"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("run " + id + " is still renaming"), std::string::npos) << r.err;
    r = Cli({"--undo", id});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("run " + id + " is still renaming"), std::string::npos) << r.err;
    EXPECT_NE(Cli({"--runs"}).out.find("  running  "), std::string::npos);
    run.Signal(SIGKILL);
    run.Wait();
    r = Cli({"-q", "--undo"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const Strings after = tree.List();
    EXPECT_EQ(std::count_if(after.begin(), after.end(),
                            [](const std::string& n) { return n.ends_with(".txt"); }),
              20000);
}

// The live status line shows folder names escaped, like every other line.
TEST_F(CliUndo, TheStatusLineEscapesFolderNames) {
    TempTree tree{"\x1b]0;pwned\x07/a.txt"};
    try {
        test::RunningProcess p(
            {TAVRIX_CLI, "-q", "-n", tree.Path("\x1b]0;pwned\x07"), "*.txt", "{$1}.md"},
            test::ProcessOptions{true, 80, "", false});
        const ProcessResult r = p.Wait();
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(r.err.find("seen"), std::string::npos) << "no status line was drawn";
        EXPECT_EQ(r.err.find("\x1b]0;"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("\\x1b]0;pwned\\x07"), std::string::npos) << r.err;
    } catch (const test::NoTerminal&) {
        GTEST_SKIP() << "no pseudo-terminal here";
    }
}

}  // namespace
}  // namespace tavrix
