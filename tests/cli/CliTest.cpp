#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <memory>
#include <set>
#include <sstream>

#include "support/Rows.h"
#include "support/Subprocess.h"
#include "support/TempTree.h"

namespace tavrix {
namespace {

using test::operator<<;

using test::ProcessResult;
using test::RunProcess;
using test::TempTree;
using Strings = std::vector<std::string>;

ProcessResult Cli(Strings args) {
    args.insert(args.begin(), TAVRIX_CLI);
    return RunProcess(args);
}

Strings Lines(const std::string& text) {
    Strings out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

struct UsageRow {
    const char* name;
    Strings args;  // "@" stands for the temp folder
    int exitCode;
    std::string errContains;
    std::string outContains;
};

class CliUsage : public ::testing::TestWithParam<UsageRow> {};

TEST_P(CliUsage, ExitCodeAndMessage) {
    TempTree tree{"file.txt"};
    Strings args;
    for (const auto& a : GetParam().args)
        args.push_back(a == "@" ? tree.Folder() : a == "@file" ? tree.Path("file.txt") : a);
    const ProcessResult r = Cli(args);
    EXPECT_EQ(r.exitCode, GetParam().exitCode) << r.err;
    EXPECT_NE(r.err.find(GetParam().errContains), std::string::npos) << r.err;
    EXPECT_NE(r.out.find(GetParam().outContains), std::string::npos) << r.out;
    if (GetParam().exitCode != 0) {
        EXPECT_EQ(Lines(r.err).size() <= 2u, true) << "a short message: " << r.err;
    }
    EXPECT_TRUE(tree.List() == Strings{"file.txt"}) << "nothing renamed";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CliUsage,
    ::testing::Values(
        UsageRow{"NoArguments", {}, 2, "expected FOLDER OLD_PATTERN NEW_PATTERN", ""},
        UsageRow{"TwoArguments", {"@", "*"}, 2, "got 2 arguments", ""},
        // What an unquoted pattern that the shell expanded gives.
        UsageRow{"TooManyArguments", {"@", "a.txt", "b.txt", "{$1}.ini"}, 2, "got 4 arguments", ""},
        UsageRow{"UnknownOption", {"-x", "@", "a", "b"}, 2, "unknown option '-x'", ""},
        UsageRow{"MissingFolder",
                 {"/no/such/folder", "a", "b"},
                 1,
                 "/no/such/folder: no such folder",
                 ""},
        UsageRow{"FolderIsAFile", {"@file", "a", "b"}, 1, "not a folder", ""},
        UsageRow{"Help", {"--help"}, 0, "", "Usage: tavrix-cli"},
        UsageRow{"EmptyOldPattern", {"@", "", "x"}, 0, "", "Finished! Found and Renamed 0 files."},
        UsageRow{"NoMatch", {"@", "*.doc", "x"}, 0, "", "Finished! Found and Renamed 0 files."}),
    test::RowName());

TEST(Cli, PrintsOldPathsThenFinishedLine) {
    TempTree tree{"a.txt", "sub/b.txt", "c.doc"};
    const ProcessResult r = Cli({"-r", tree.Folder(), "*.txt", "{$1}.ini"});
    EXPECT_EQ(r.exitCode, 0);
    const Strings out = Lines(r.out);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(std::set<std::string>(out.begin(), out.end() - 1),
              (std::set<std::string>{tree.Path("a.txt"), tree.Path("sub/b.txt")}));
    EXPECT_EQ(out.back(), "Finished! Found and Renamed 2 files.");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(tree.List(), (Strings{"a.ini", "c.doc", "sub/", "sub/b.ini"}));
}

TEST(Cli, PatternBeginningWithDashAfterDoubleDash) {
    TempTree tree{"-x.txt"};
    const ProcessResult r = Cli({"--", tree.Folder(), "-*.txt", "{$1}.txt"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(tree.List(), Strings{"x.txt"});
}

TEST(Cli, RefusedMovesAreReportedAndCounted) {
    TempTree tree{"a.txt", "a.ini", "b.txt"};
    const ProcessResult r = Cli({tree.Folder(), "*.txt", "{$1}.ini"});
    EXPECT_EQ(r.exitCode, 0);
    const Strings err = Lines(r.err);
    ASSERT_EQ(err.size(), 2u) << r.err;
    EXPECT_EQ(err[0], "skipped: " + tree.Path("a.txt") +
                          " -> a.ini: an entry with the new name already exists");
    EXPECT_EQ(err[1], "1 entry skipped.");
    EXPECT_EQ(tree.Read("a.ini"), "a.ini");
    EXPECT_EQ(tree.Read("a.txt"), "a.txt");
    EXPECT_EQ(tree.Read("b.ini"), "b.txt");
}

// Plans that a dry run prints must be what the real run then does.
TEST(Cli, DryRunPlanEqualsTheRun) {
    TempTree tree{"a.txt",      "a.ini",      "b.txt", "x1.log",    "x2.log",      "old/",
                  "old/in.txt", "keep/k.txt", "c.txt", "c.txt.txt", ".hidden.txt", "slash_me.txt"};
    const Strings before = tree.List();
    const std::pair<std::string, std::string> patternPairs[] = {
        {"*.txt", "{$1}.ini"}, {"x*.log", "same.log"}, {"old", "new"},
        {"*_*", "{$1}/{$2}"},  {"*", "{$1}.bak"},      {"*.txt", "{$1}"}};
    for (const auto& pair : patternPairs) {
        TempTree work;
        for (const auto& p : before) work.Add(p);
        const ProcessResult plan = Cli({"-r", "-n", work.Folder(), pair.first, pair.second});
        EXPECT_TRUE(work.List() == before) << "a dry run changes nothing";
        const ProcessResult run = Cli({"-r", work.Folder(), pair.first, pair.second});
        const Strings planLines = Lines(plan.out);
        const Strings runLines = Lines(run.out);
        ASSERT_EQ(planLines.size(), runLines.size()) << pair.first << " " << plan.out << run.out;
        for (size_t i = 0; i + 1 < planLines.size(); ++i) {
            const size_t arrow = planLines[i].find(" -> ");
            ASSERT_NE(arrow, std::string::npos);
            const std::string oldPath = planLines[i].substr(0, arrow);
            EXPECT_EQ(oldPath, runLines[i]) << pair.first;
            const std::string folder = oldPath.substr(0, oldPath.rfind('/') + 1);
            const std::string newName = planLines[i].substr(arrow + 4);
            EXPECT_TRUE(work.Exists(folder.substr(work.Root().size()) + newName))
                << "planned " << newName << " is on disk";
        }
        EXPECT_EQ(planLines.back(), runLines.back());
        // The same refusals, minus the note that a dry run renamed nothing.
        Strings planErr = Lines(plan.err);
        ASSERT_FALSE(planErr.empty());
        EXPECT_EQ(planErr.back(), "Dry run: nothing was renamed.");
        planErr.pop_back();
        EXPECT_EQ(planErr, Lines(run.err)) << pair.first;
    }
}

TEST(Cli, CtrlCStopsAfterTheEntryInHandAndLosesNothing) {
    TempTree tree;
    constexpr int kFiles = 40000;  // enough that the run is still going when Ctrl-C comes
    for (int i = 0; i < kFiles; ++i) tree.Write("f" + std::to_string(i) + ".txt", "");
    test::RunningProcess p({TAVRIX_CLI, tree.Folder(), "*.txt", "{$1}.ini"});
    p.WaitForLines(50);
    p.Signal(SIGINT);
    const ProcessResult r = p.Wait();
    EXPECT_EQ(r.exitCode, 130) << r.err;
    const Strings out = Lines(r.out);
    ASSERT_FALSE(out.empty());
    const std::string finished = out.back();
    ASSERT_EQ(finished.rfind("Finished! Found and Renamed ", 0), 0u) << finished;
    const int count = std::stoi(finished.substr(28));
    EXPECT_EQ(static_cast<size_t>(count), out.size() - 1) << "one line per renamed entry";
    EXPECT_LT(count, kFiles) << "the run was stopped early";
    const Strings names = tree.List();
    EXPECT_EQ(names.size(), static_cast<size_t>(kFiles)) << "nothing lost";
    EXPECT_EQ(std::count_if(names.begin(), names.end(),
                            [](const std::string& n) { return n.ends_with(".ini"); }),
              count);
}

// On a terminal, stderr carries a live status line (redrawn in place); the paths still go to
// stdout, one a line.
TEST(Cli, LiveStatusLineOnlyOnATerminal) {
    TempTree tree;
    for (int i = 0; i < 3000; ++i) tree.Write("sub/f" + std::to_string(i) + ".txt", "");
    std::unique_ptr<test::RunningProcess> p;
    try {
        p = std::make_unique<test::RunningProcess>(
            Strings{TAVRIX_CLI, "-r", tree.Folder(), "f*", "{$1}.x"}, /*StderrOnTerminal=*/true);
    } catch (const test::NoTerminal& e) {
        GTEST_SKIP() << e.what();
    }
    const ProcessResult r = p->Wait();
    const std::string& terminal = r.err;
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.out.find("Finished! Found and Renamed 3000 files."), std::string::npos);
    EXPECT_EQ(r.out.find("\033"), std::string::npos) << "no terminal codes in the output";
    // The first entry draws the status line at once; it is cleared again at the end.
    EXPECT_NE(terminal.find(" seen, "), std::string::npos) << terminal;
    EXPECT_NE(terminal.find(" renamed, in " + tree.Root()), std::string::npos) << terminal;
    EXPECT_EQ(terminal.size() >= 4 ? terminal.substr(terminal.size() - 4) : terminal, "\r\033[K")
        << "the status line is cleared before the program ends";
}

}  // namespace
}  // namespace tavrix
