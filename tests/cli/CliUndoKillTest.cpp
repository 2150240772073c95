// Runs and undos of tavrix-cli killed at every system call that moves an entry (strace's fault
// injection), then undone again, as often as it takes: the tree must come back exactly (names and
// contents), with no temporary name left, and every undo must say only what is true. Needs
// root (strace may then trace the started programs) and strace; skipped loudly otherwise.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <iterator>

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
using Strings = std::vector<std::string>;

bool CanInject() {
    return geteuid() == 0 && access("/usr/bin/strace", X_OK) == 0;
}

// tavrix-cli with Args under strace: Inject are strace's injections ("renameat2:signal=KILL:
// when=3"), each also traced.
ProcessResult Injected(const Strings& Inject, const Strings& Args) {
    if (Inject.empty()) return Cli(Args);
    // (LeakSanitizer cannot work under ptrace: the sanitizer build leaves it off there.)
    Strings argv{
        "/usr/bin/strace", "-qq", "-f", "-o", "/dev/null", "-E", "ASAN_OPTIONS=detect_leaks=0"};
    std::string traced;
    for (const std::string& i : Inject) {
        const std::string call = i.substr(0, i.find(':'));
        if (traced.find(call) == std::string::npos) traced += (traced.empty() ? "" : ",") + call;
    }
    argv.push_back("-e");
    argv.push_back("trace=" + traced);
    for (const std::string& i : Inject) {
        argv.push_back("-e");
        argv.push_back("inject=" + i);
    }
    argv.push_back(TAVRIX_CLI);
    argv.insert(argv.end(), Args.begin(), Args.end());
    return RunProcess(argv);
}

bool Killed(const ProcessResult& R) {
    return R.exitCode == 128 + SIGKILL;
}

struct KillRow {
    const char* name;
    Strings tree;        // paths, each file holding its own path
    Strings run;         // tavrix-cli's arguments, the folder as "DIR"
    Strings always;      // injections for every process (the way round a refused flag)
    std::string killAt;  // the call killed: "renameat2", "unlinkat" or "mkdirat"
    int firstKill;       // its first call that is the run's own (mkdirat makes the journal's
                         // folders first)
};

class KilledEverywhere : public ::testing::TestWithParam<KillRow> {
  protected:
    void SetUp() override {
        if (!CanInject()) GTEST_SKIP() << "SKIPPED LOUDLY: needs root and strace to kill at calls";
    }
};

Strings WithFolder(Strings Args, const std::string& Folder) {
    for (std::string& a : Args)
        if (a == "DIR") a = Folder;
    return Args;
}

// The run killed at its Nth call, for every N until it ends by itself; then undos killed at
// their Mth call (again for every M), each followed by an undo killed at its first call, and by
// one that is let finish. Every round ends with the tree as it was.
TEST_P(KilledEverywhere, ComesBackExactly) {
    const KillRow& r = GetParam();
    int rounds = 0;
    for (int runKill = r.firstKill; runKill < 64; ++runKill) {
        bool runEnded = false;
        for (int undoKill = 1; undoKill < 64; ++undoKill) {
            SCOPED_TRACE("run killed at call " + std::to_string(runKill) + ", undo at " +
                         std::to_string(undoKill));
            TempTree state;
            setenv("XDG_STATE_HOME", state.Folder().c_str(), 1);
            TempTree tree(std::initializer_list<std::string>{});
            for (const std::string& p : r.tree) tree.Add(p);
            const Strings before = tree.Contents();
            const Strings folders = tree.List();
            Strings inject = r.always;
            inject.push_back(r.killAt + ":signal=KILL:when=" + std::to_string(runKill));
            const ProcessResult run = Injected(inject, WithFolder(r.run, tree.Folder()));
            if (!Killed(run)) {
                ASSERT_EQ(run.exitCode, 0) << run.err;
                runEnded = true;
            }
            inject.back() = r.killAt + ":signal=KILL:when=" + std::to_string(undoKill);
            const ProcessResult first = Injected(inject, {"-q", "--undo"});
            const bool undoEnded = !Killed(first);
            if (!undoEnded) {
                inject.back() = r.killAt + ":signal=KILL:when=1";
                Injected(inject, {"-q", "--undo"});
            }
            const ProcessResult last = Injected(r.always, {"--undo"});
            if (undoEnded && first.exitCode == 0) {
                // Undone already: the last one finds nothing left.
                EXPECT_EQ(last.exitCode, 1) << last.out << last.err;
            } else {
                EXPECT_EQ(last.exitCode, 0) << last.out << last.err;
                EXPECT_EQ(last.out.find(".tavrix-"), std::string::npos) << last.out;
            }
            EXPECT_EQ(tree.Contents(), before);
            EXPECT_EQ(tree.List(), folders) << "a folder made by the run is left, or one lost";
            for (const std::string& name : tree.List())
                EXPECT_EQ(name.find(".tavrix-"), std::string::npos) << name;
            const std::string runs = Cli({"--runs"}).out;
            EXPECT_EQ(runs.find("not undone  " + tree.Folder() + "  '"), std::string::npos) << runs;
            ++rounds;
            if (undoEnded) break;
        }
        if (runEnded) break;
    }
    EXPECT_GE(rounds, 4) << "the kills came inside the run and its undos";
}

INSTANTIATE_TEST_SUITE_P(
    Calls, KilledEverywhere,
    ::testing::Values(
        // Two swaps by a regular expression: two cycles, each stepping aside.
        KillRow{"TwoCycles",
                {"x1_101", "x101_1", "x2_102", "x102_2"},
                {"--regex", "DIR", "^x(\\d+)_(\\d+)$", "x{$2}_{$1}"},
                {},
                "renameat2",
                1},
        // A cycle of three, and a chain in a subfolder.
        // (1-2-3 -> 2-3-1 -> 3-1-2 -> 1-2-3 is a cycle; 9-7-8 -> 7-8-9 -> 8-9-7 a chain.)
        KillRow{"ACycleOfThreeAndAChain",
                {"1-2-3", "2-3-1", "3-1-2", "s/7-8-9", "s/9-7-8"},
                {"-r", "--regex", "DIR", "^(\\d)-(\\d)-(\\d)$", "{$2}-{$3}-{$1}"},
                {},
                "renameat2",
                1},
        // Where renames cannot refuse to replace (sshfs, ntfs-3g), each move is a hard link
        // and an unlink: killed between the two, one file has two names.
        KillRow{"LinkThenUnlink",
                {"f1", "f2", "f3", "g1"},
                {"DIR", "f*", "f{$1}x"},
                {"renameat2:error=EINVAL"},
                "unlinkat",
                1},
        // Moves into folders made by the run: killed before or after a folder is made (its
        // journal line is written first), before or after an entry goes in; the undo's own
        // kills fall where it moves back and removes the folders (rmdir is an unlinkat).
        KillRow{"IntoNewFoldersKilledAtMkdir",
                {"a.txt", "b.txt", "c.txt"},
                {"-x", "DIR", "*.txt", "y/{$1}/{$0}"},
                {},
                "mkdirat",
                3},
        KillRow{"IntoNewFoldersKilledAtTheMove",
                {"a.txt", "b.txt", "s/c.txt"},
                {"-x", "-r", "DIR", "*.txt", "y/{$1}/{$0}"},
                {},
                "renameat2",
                1},
        KillRow{"IntoNewFoldersKilledAtUnlink",
                {"a.txt", "b.txt"},
                {"-x", "DIR", "*.txt", "y/{$1}/{$0}"},
                {"renameat2:error=EINVAL"},
                "unlinkat",
                1},
        KillRow{"LinkThenUnlinkInACycle",
                {"x1_101", "x101_1"},
                {"--regex", "DIR", "^x(\\d+)_(\\d+)$", "x{$2}_{$1}"},
                {"renameat2:error=EINVAL"},
                "unlinkat",
                1}),
    test::RowName());

// --undo right after a killed run takes back that run, never an older one in its place.
TEST(CliUndoAfterAKill, TakesBackTheKilledRunNotAnOlderOne) {
    if (!CanInject()) GTEST_SKIP() << "SKIPPED LOUDLY: needs root and strace to kill at calls";
    TempTree state;
    setenv("XDG_STATE_HOME", state.Folder().c_str(), 1);
    TempTree older{"old.txt"};
    ASSERT_EQ(Cli({older.Folder(), "*.txt", "{$1}.md"}).exitCode, 0);
    TempTree tree{"a.txt", "b.txt", "c.txt"};
    ASSERT_TRUE(
        Killed(Injected({"renameat2:signal=KILL:when=3"}, {tree.Folder(), "*.txt", "{$1}.ini"})));
    const ProcessResult undo = Cli({"--undo"});
    EXPECT_EQ(undo.exitCode, 0) << undo.err;
    EXPECT_EQ(tree.List(), (Strings{"a.txt", "b.txt", "c.txt"}));
    EXPECT_EQ(older.List(), Strings{"old.md"}) << "the older run stays as it is";
}

// A run that is still renaming is not passed over: --undo says so, and undoes nothing.
TEST(CliUndoAfterAKill, ARunStillRenamingIsNotPassedOver) {
    TempTree state;
    setenv("XDG_STATE_HOME", state.Folder().c_str(), 1);
    TempTree older{"old.txt"};
    ASSERT_EQ(Cli({older.Folder(), "*.txt", "{$1}.md"}).exitCode, 0);
    TempTree tree;
    for (int i = 0; i < 30000; ++i) tree.Write("f" + std::to_string(i) + ".txt", "");
    test::RunningProcess run({TAVRIX_CLI, tree.Folder(), "*.txt", "{$1}.ini"});
    run.WaitForLines(10);
    ASSERT_TRUE(run.WaitUntilBlockedInWrite()) << "the run goes on, held by its full output";
    const ProcessResult undo = Cli({"--undo"});
    run.Wait();
    EXPECT_EQ(undo.exitCode, 1) << undo.err;
    EXPECT_NE(undo.err.find("is still renaming"), std::string::npos) << undo.err;
    EXPECT_EQ(older.List(), Strings{"old.md"}) << "an older run is not undone in its place";
}

}  // namespace
}  // namespace tavrix

namespace tavrix {
namespace {

// A swap of two is two entries: in the run's count, in --runs and in its undo, which shows no
// temporary name.
TEST(CliCounts, ASwapOfTwoIsTwo) {
    TempTree state;
    setenv("XDG_STATE_HOME", state.Folder().c_str(), 1);
    TempTree tree{"x1_2", "x2_1"};
    const ProcessResult run = Cli({"--regex", tree.Folder(), "^x(\\d)_(\\d)$", "x{$2}_{$1}"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("Renamed 2 files."), std::string::npos) << run.out;
    EXPECT_NE(Cli({"--runs"}).out.find("  2 renamed  "), std::string::npos);
    const ProcessResult undo = Cli({"--undo"});
    EXPECT_EQ(undo.exitCode, 0) << undo.err;
    Strings lines = Lines(undo.out);
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (Strings{tree.Path("x1_2"), tree.Path("x2_1"), "Undone! Restored 2 files."}));
    EXPECT_EQ(tree.Contents(), (Strings{"x1_2=x1_2", "x2_1=x2_1"}));
}

// The number in "N ... not in it" of Text, or -1.
long NumberBefore(const std::string& Text, const std::string& After) {
    const size_t at = Text.find(After);
    if (at == std::string::npos) return -1;
    size_t begin = at;
    while (begin > 0 &&
           (std::isdigit(static_cast<unsigned char>(Text[begin - 1])) || Text[begin - 1] == ','))
        --begin;
    std::string digits;
    for (size_t i = begin; i < at; ++i)
        if (Text[i] != ',') digits += Text[i];
    return digits.empty() ? -1 : std::stol(digits);
}

// The journals on a file system too small for them: the journal stops growing during a swap
// of 4,000 entries. The run, --runs and the undo say so, with how many renames it lacks, and
// the undo claims only what it restored.
TEST(CliIncompleteJournal, IsSaidEverywhereAndTheUndoClaimsOnlyWhatItRestored) {
    if (geteuid() != 0) GTEST_SKIP() << "SKIPPED LOUDLY: needs root to mount a small tmpfs";
    TempTree holder{"small/"};
    const std::string small = holder.Path("small");
    ASSERT_EQ(mount("tavrix-test", small.c_str(), "tmpfs", 0, "size=300k"), 0);
    struct Unmount {
        std::string path;
        ~Unmount() { umount(path.c_str()); }
    } unmount{small};
    setenv("XDG_STATE_HOME", small.c_str(), 1);
    TempTree tree;
    for (int i = 0; i < 2000; ++i) {
        tree.Write("x" + std::to_string(i) + "_" + std::to_string(i + 5000), "a");
        tree.Write("x" + std::to_string(i + 5000) + "_" + std::to_string(i), "b");
    }
    const Strings before = tree.Contents();
    const ProcessResult run =
        Cli({"-q", "--regex", tree.Folder(), "^x(\\d+)_(\\d+)$", "x{$2}_{$1}"});
    EXPECT_EQ(run.exitCode, 3) << run.err;
    EXPECT_NE(run.out.find("Finished! Found and Renamed 4000 files."), std::string::npos)
        << run.out;
    const long lost = NumberBefore(run.out, " of these renames are not in it and cannot be undone");
    ASSERT_GT(lost, 0) << run.out;
    EXPECT_LT(lost, 4000);
    const std::string runs = Cli({"--runs"}).out;
    EXPECT_EQ(NumberBefore(runs, " renames not recorded"), lost) << runs;
    const ProcessResult undo = Cli({"-q", "--undo"});
    EXPECT_EQ(undo.exitCode, 3) << undo.out << undo.err;
    const long restored = NumberBefore(undo.out, " files.");
    EXPECT_NE(undo.out.find("The journal of this run is incomplete: "), std::string::npos);
    EXPECT_EQ(NumberBefore(undo.out, " of its renames are not in it"), lost) << undo.out;
    // What it claims is what is back: the entries under their names of before.
    const Strings after = tree.Contents();
    Strings back;
    std::set_intersection(after.begin(), after.end(), before.begin(), before.end(),
                          std::back_inserter(back));
    EXPECT_EQ(static_cast<long>(back.size()), restored);
    EXPECT_LE(restored + lost, 4000);
    EXPECT_GE(restored + lost, 3998) << "only the cycle cut by the stop may be neither";
    for (const std::string& entry : after)
        EXPECT_EQ(entry.find(".tavrix-"), std::string::npos) << entry;
}

}  // namespace
}  // namespace tavrix
