#include <gtest/gtest.h>
#include <signal.h>

#include <fcntl.h>
#include <pty.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <set>
#include <sstream>
#include <thread>

#include "CliRunner.h"
#include "cli/CliText.h"
#include "cli/CliView.h"
#include "support/Rows.h"
#include "support/Subprocess.h"
#include "support/TempTree.h"

namespace tavrix {
namespace {

using test::operator<<;

using test::Cli;
using test::Lines;
using test::ProcessResult;
using test::RunProcess;
using test::TempTree;
using Strings = std::vector<std::string>;

// Where a started tavrix-cli writes: stderr on a terminal of Columns columns; stdout to a file;
// stdout into a pipe that nobody reads.
test::ProcessOptions OnTerminal(int Columns = 80) {
    test::ProcessOptions o;
    o.StderrOnTerminal = true;
    o.TerminalColumns = Columns;
    return o;
}
test::ProcessOptions OutputTo(const std::string& Path) {
    test::ProcessOptions o;
    o.StdoutPath = Path;
    return o;
}
test::ProcessOptions OutputClosed() {
    test::ProcessOptions o;
    o.CloseStdout = true;
    return o;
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
        UsageRow{"UnknownOption", {"-k", "@", "a", "b"}, 2, "unknown option '-k'", ""},
        UsageRow{"MissingFolder",
                 {"/no/such/folder", "a", "b"},
                 1,
                 "/no/such/folder: no such folder",
                 ""},
        UsageRow{"FolderIsAFile", {"@file", "a", "b"}, 1, "not a folder", ""},
        UsageRow{"Help", {"--help"}, 0, "", "Usage: tavrix-cli"},
        UsageRow{"Version", {"--version"}, 0, "", "tavrix-cli (Tavrix) " TAVRIX_VERSION "\n"},
        UsageRow{"VersionSaysThereIsNoWarranty",
                 {"--version"},
                 0,
                 "",
                 "\nThere is NO WARRANTY, to the extent permitted by law.\n"},
        UsageRow{"VersionNamesTheLicence", {"--version"}, 0, "", "\nLicense MIT (Expat): <"},
        UsageRow{"BundledOptions",
                 {"-rnq", "@", "*.txt", "{$1}.ini"},
                 0,
                 "",
                 "Dry run: nothing was renamed; 1 entry would be renamed.\n"},
        UsageRow{"LongOptionsAfterTheFolder",
                 {"@", "--dry-run", "*.txt", "{$1}.ini"},
                 0,
                 "",
                 " -> file.ini"},
        UsageRow{"VerboseShowsUnchanged",
                 {"-nv", "@", "*.txt", "{$1}.txt"},
                 0,
                 "unchanged: ",
                 "; 0 entries would be renamed."},
        UsageRow{"PlaceholderWithoutStar",
                 {"-n", "@", "*.txt", "{$1}{$2}.ini"},
                 0,
                 "warning: NEW_PATTERN names {$2}, but OLD_PATTERN has only 1 '*'",
                 ""},
        UsageRow{"UndoWithDryRun",
                 {"--undo", "--dry-run"},
                 2,
                 "--undo cannot be combined with --dry-run",
                 ""},
        UsageRow{"EmptyOldPattern", {"@", "", "x"}, 2, "OLD_PATTERN is empty", ""},
        UsageRow{"EmptyOldPatternInADryRun", {"-n", "@", "", "x"}, 2, "OLD_PATTERN is empty", ""},
        UsageRow{"EmptyNewPatternIsNoUsageError",
                 {"-n", "@", "*.txt", ""},
                 3,
                 "file.txt: the new name is empty",
                 "Dry run: nothing was renamed; 0 entries would be renamed."},
        UsageRow{"NoMatch", {"@", "*.doc", "x"}, 0, "", "Finished! Found and Renamed 0 files."}),
    test::RowName());

// getopt's complaints, told as GNU programs tell them: the option by the name the user typed or
// getopt found, never by its internal value (which once printed a BEL, a tab or a NUL).
struct OptionErrorRow {
    const char* name;
    Strings args;
    std::string message;  // the whole first line on stderr
};

class CliOptionError : public ::testing::TestWithParam<OptionErrorRow> {};

TEST_P(CliOptionError, SaysWhatGetoptMeant) {
    TempTree tree{"file.txt"};
    Strings args = GetParam().args;
    for (auto& a : args)
        if (a == "@") a = tree.Folder();
    const ProcessResult r = Cli(args);
    EXPECT_EQ(r.exitCode, 2) << r.err;
    const Strings lines = Lines(r.err);
    ASSERT_EQ(lines.size(), 2u) << r.err;
    EXPECT_EQ(lines[0], "tavrix-cli: " + GetParam().message);
    EXPECT_EQ(lines[1].rfind("Usage: tavrix-cli ", 0), 0u) << lines[1];
    EXPECT_TRUE(std::none_of(
        r.err.begin(), r.err.end(),
        [](char c) { return c != '\n' && std::iscntrl(static_cast<unsigned char>(c)); }))
        << "no control bytes: " << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(tree.List() == Strings{"file.txt"}) << "nothing renamed";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CliOptionError,
    ::testing::Values(
        OptionErrorRow{
            "StartWithoutNumber", {"-x", "--start"}, "option '--start' requires an argument"},
        OptionErrorRow{"SortWithoutKey", {"-x", "--sort"}, "option '--sort' requires an argument"},
        OptionErrorRow{"StepLastAfterTheFolder",
                       {"-x", "@", "*", "{#}", "--step"},
                       "option '--step' requires an argument"},
        OptionErrorRow{"ShortenedNameRequiresArgument",
                       {"-x", "--so"},
                       "option '--sort' requires an argument"},
        OptionErrorRow{
            "UndoTakesNoValue", {"--undo=3"}, "option '--undo' doesn't allow an argument"},
        OptionErrorRow{
            "VersionTakesNoValue", {"--version=1"}, "option '--version' doesn't allow an argument"},
        OptionErrorRow{"ShortenedNameTakesNoValue",
                       {"@", "--dry=1", "a", "b"},
                       "option '--dry-run' doesn't allow an argument"},
        OptionErrorRow{
            "SecondNameOfAnOption", {"--rev=yes"}, "option '--reverse' doesn't allow an argument"},
        OptionErrorRow{"Ambiguous",
                       {"--ver"},
                       "option '--ver' is ambiguous; possibilities: '--verbose' '--version'"},
        OptionErrorRow{"AmbiguousWithAValue",
                       {"-n", "--st=2"},
                       "option '--st' is ambiguous; possibilities: '--start' '--step'"},
        OptionErrorRow{"UnknownLong",
                       {"--bogus", "@", "a", "b"},
                       "unknown option '--bogus' (use -- before a pattern that begins with '-')"},
        OptionErrorRow{"UnknownLongWithAValue",
                       {"--bogus=1"},
                       "unknown option '--bogus' (use -- before a pattern that begins with '-')"},
        OptionErrorRow{"UnknownShortInABundle",
                       {"-rkn", "@", "a", "b"},
                       "unknown option '-k' (use -- before a pattern that begins with '-')"},
        OptionErrorRow{"UnknownShortAfterALongOne",
                       {"--dry-run", "-qk", "@", "a", "b"},
                       "unknown option '-k' (use -- before a pattern that begins with '-')"},
        OptionErrorRow{
            "ControlByteInAnUnknownName",
            {"--a\ab"},
            "unknown option '--a\\x07b' (use -- before a pattern that begins with '-')"}),
    test::RowName());

// --help and --version that cannot be written (a full disk) fail, as they do in GNU programs.
TEST(Cli, HelpAndVersionToAFullDeviceAreAnError) {
    for (const char* option : {"--help", "--version"}) {
        const ProcessResult r =
            test::RunningProcess({TAVRIX_CLI, option}, OutputTo("/dev/full")).Wait();
        EXPECT_EQ(r.exitCode, 1) << option;
        EXPECT_NE(r.err.find("tavrix-cli: write error: " + std::string(std::strerror(ENOSPC))),
                  std::string::npos)
            << option << ": " << r.err;
    }
}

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
    EXPECT_EQ(r.exitCode, 3) << "something was skipped";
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
    // A folder large enough that the dry run asks its listing, not each name, whether a new
    // name is free: a third of them are taken, by files and by folders, wherever they are listed.
    for (int i = 0; i < 150; ++i) {
        const std::string n = std::to_string(1000 + i);
        tree.Add("many/m" + n + ".txt");
        if (i % 3 == 0) tree.Add("many/m" + n + (i % 2 ? ".ini" : ".ini/"));
    }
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
        // The run's count is the dry run's, which claims nothing was renamed.
        const std::string count = runLines.back().substr(28, runLines.back().find(' ', 28) - 28);
        EXPECT_EQ(planLines.back(),
                  count == "1"
                      ? "Dry run: nothing was renamed; 1 entry would be renamed."
                      : "Dry run: nothing was renamed; " + count + " entries would be renamed.");
        EXPECT_EQ(Lines(plan.err), Lines(run.err)) << "the same refusals, " << pair.first;
    }
}

// The finished line's count, checked against the lines above it and the files on disk.
void ExpectStoppedEarlyAndNothingLost(const ProcessResult& r, const TempTree& tree, int files) {
    const Strings out = Lines(r.out);
    ASSERT_FALSE(out.empty());
    const std::string finished = out.back();
    ASSERT_EQ(finished.rfind("Finished! Found and Renamed ", 0), 0u) << finished;
    const int count = std::stoi(finished.substr(28));
    EXPECT_EQ(static_cast<size_t>(count), out.size() - 1) << "one line per renamed entry";
    EXPECT_LT(count, files) << "the run was stopped early";
    const Strings names = tree.List();
    EXPECT_EQ(names.size(), static_cast<size_t>(files)) << "nothing lost";
    EXPECT_EQ(std::count_if(names.begin(), names.end(),
                            [](const std::string& n) { return n.ends_with(".ini"); }),
              count);
}

struct SignalRow {
    const char* name;
    int signal;
    int exitCode;
    std::string message;
    bool blockedOnOutput;  // the signal comes while the program waits to write to a full pipe
};

class CliSignal : public ::testing::TestWithParam<SignalRow> {};

TEST_P(CliSignal, StopsAfterTheEntryInHandAndLosesNothing) {
    const SignalRow& row = GetParam();
    TempTree tree;
    constexpr int kFiles = 40000;  // enough that the run is still going when the signal comes
    for (int i = 0; i < kFiles; ++i) tree.Write("f" + std::to_string(i) + ".txt", "");
    test::RunningProcess p({TAVRIX_CLI, tree.Folder(), "*.txt", "{$1}.ini"});
    if (row.blockedOnOutput) {
        // Nothing is read yet: the pipe fills up (64 KiB, about a thousand lines) and the
        // program waits in write() when the signal comes.
        ASSERT_TRUE(p.WaitUntilBlockedInWrite());
    } else {
        p.WaitForLines(50);
    }
    p.Signal(row.signal);
    const ProcessResult r = p.Wait();
    EXPECT_EQ(r.exitCode, row.exitCode) << r.err;
    EXPECT_NE(r.err.find(row.message), std::string::npos) << r.err;
    ExpectStoppedEarlyAndNothingLost(r, tree, kFiles);
}

INSTANTIATE_TEST_SUITE_P(
    Signals, CliSignal,
    ::testing::Values(SignalRow{"CtrlC", SIGINT, 130, "Stopped by Ctrl-C.", false},
                      SignalRow{"CtrlCWhileOutputIsBlocked", SIGINT, 130, "Stopped by Ctrl-C.",
                                true},
                      SignalRow{"Term", SIGTERM, 143, "Stopped by SIGTERM.", false},
                      SignalRow{"HangUp", SIGHUP, 129, "Stopped by SIGHUP.", false}),
    test::RowName());

struct OutputRow {
    const char* name;
    test::ProcessOptions options;
    std::string reason;
};

class CliOutputFails : public ::testing::TestWithParam<OutputRow> {};

// The list of renamed entries cannot be written: the run stops at the entry in hand, says why on
// stderr and ends with 4.
TEST_P(CliOutputFails, StopsAndExitsWithFour) {
    TempTree tree;
    constexpr int kFiles = 5000;
    for (int i = 0; i < kFiles; ++i) tree.Write("f" + std::to_string(i) + ".txt", "");
    test::RunningProcess p({TAVRIX_CLI, tree.Folder(), "*.txt", "{$1}.ini"}, GetParam().options);
    const ProcessResult r = p.Wait();
    EXPECT_EQ(r.exitCode, 4) << r.err;
    EXPECT_NE(r.err.find("the list of renamed entries could not be written: " + GetParam().reason),
              std::string::npos)
        << r.err;
    const Strings names = tree.List();
    EXPECT_EQ(names.size(), static_cast<size_t>(kFiles)) << "nothing lost";
    EXPECT_LT(std::count_if(names.begin(), names.end(),
                            [](const std::string& n) { return n.ends_with(".ini"); }),
              kFiles)
        << "the run stopped when the output failed";
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, CliOutputFails,
    ::testing::Values(OutputRow{"FullDisk", OutputTo("/dev/full"), std::strerror(ENOSPC)},
                      OutputRow{"ClosedPipe", OutputClosed(), std::strerror(EPIPE)}),
    test::RowName());

// On a terminal, stderr carries a live status line (redrawn in place); the paths still go to
// stdout, one a line.
TEST(Cli, LiveStatusLineOnlyOnATerminal) {
    TempTree tree;
    for (int i = 0; i < 3000; ++i) tree.Write("sub/f" + std::to_string(i) + ".txt", "");
    std::unique_ptr<test::RunningProcess> p;
    try {
        p = std::make_unique<test::RunningProcess>(
            Strings{TAVRIX_CLI, "-r", tree.Folder(), "f*", "{$1}.x"}, OnTerminal());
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

// A terminal that cannot redraw a line (TERM=dumb) gets no status line: its codes would show.
TEST(Cli, NoStatusLineOnADumbTerminal) {
    TempTree tree;
    for (int i = 0; i < 3000; ++i) tree.Write("sub/f" + std::to_string(i) + ".txt", "");
    for (const char* term : {"TERM=dumb", "TERM=xterm"}) {
        std::unique_ptr<test::RunningProcess> p;
        try {
            p = std::make_unique<test::RunningProcess>(
                Strings{"/usr/bin/env", term, TAVRIX_CLI, "-rn", tree.Folder(), "f*", "{$1}.x"},
                OnTerminal());
        } catch (const test::NoTerminal& e) {
            GTEST_SKIP() << e.what();
        }
        const ProcessResult r = p->Wait();
        EXPECT_EQ(r.exitCode, 0) << term;
        EXPECT_NE(r.out.find("3,000 entries would be renamed."), std::string::npos) << r.out;
        const bool dumb = std::string(term) == "TERM=dumb";
        EXPECT_EQ(r.err.find("\033") == std::string::npos, dumb) << term;
        EXPECT_EQ(r.err.find(" seen, ") == std::string::npos, dumb) << term << ": " << r.err;
    }
}

// Every status line drawn on a terminal of Columns columns, from what the terminal received.
Strings StatusLines(const std::string& terminal) {
    Strings lines;
    const std::string clear = "\r\033[K";
    for (size_t at = terminal.find(clear); at != std::string::npos;) {
        const size_t next = terminal.find(clear, at + clear.size());
        lines.push_back(terminal.substr(at + clear.size(), next == std::string::npos
                                                               ? std::string::npos
                                                               : next - at - clear.size()));
        at = next;
    }
    return lines;
}

class CliNarrowTerminal : public ::testing::TestWithParam<int> {};

// The status line fits any width: it never reaches the last column, and the run ends normally.
TEST_P(CliNarrowTerminal, StatusLineFitsAndTheRunEnds) {
    const int columns = GetParam();
    TempTree tree;
    for (int i = 0; i < 3000; ++i) tree.Write("sub/f" + std::to_string(i) + ".txt", "");
    std::unique_ptr<test::RunningProcess> p;
    try {
        p = std::make_unique<test::RunningProcess>(
            Strings{TAVRIX_CLI, "-r", tree.Folder(), "f*", "{$1}.x"}, OnTerminal(columns));
    } catch (const test::NoTerminal& e) {
        GTEST_SKIP() << e.what();
    }
    const ProcessResult r = p->Wait();
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("Finished! Found and Renamed 3000 files."), std::string::npos);
    for (const std::string& line : StatusLines(r.err))
        EXPECT_LT(line.size(), static_cast<size_t>(columns)) << line;
}

INSTANTIATE_TEST_SUITE_P(Widths, CliNarrowTerminal, ::testing::Values(1, 2, 3, 4, 12));

// The status line keeps its end and is never cut inside a UTF-8 sequence, whatever the width.
struct FitRow {
    const char* name;
    std::string line;
    int columns;
    std::string expected;
};

class StatusLineFit : public ::testing::TestWithParam<FitRow> {};

TEST_P(StatusLineFit, KeepsTheEndAndWholeCharacters) {
    EXPECT_EQ(FitStatusLine(GetParam().line, GetParam().columns), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Widths, StatusLineFit,
    ::testing::Values(FitRow{"Fits", "abc", 4, "abc"}, FitRow{"LastColumnFree", "abcd", 4, "bcd"},
                      FitRow{"KeepsTheEnd", "abcdefgh", 6, "...gh"},
                      // "é" is two bytes: the cut moves past its second byte, never into it.
                      FitRow{"NeverInsideACharacter", "ab\xC3\xA9\xC3\xA9", 5, "..."},
                      FitRow{"WholeCharacterKept", "ab\xC3\xA9\xC3\xA9", 6, "...\xC3\xA9"},
                      FitRow{"OneColumn", "abc", 1, ""},
                      FitRow{"NoRoomForDots", "abcdef", 3, "ef"}),
    test::RowName());

TEST(Cli, TerminalNarrowedDuringTheRun) {
    TempTree tree;
    for (int i = 0; i < 20000; ++i) tree.Write("sub/f" + std::to_string(i) + ".txt", "");
    std::unique_ptr<test::RunningProcess> p;
    try {
        p = std::make_unique<test::RunningProcess>(
            Strings{TAVRIX_CLI, "-r", tree.Folder(), "f*", "{$1}.x"}, OnTerminal());
    } catch (const test::NoTerminal& e) {
        GTEST_SKIP() << e.what();
    }
    p->WaitForLines(100);
    p->SetTerminalColumns(2);
    const ProcessResult r = p->Wait();
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("Finished! Found and Renamed 20000 files."), std::string::npos);
}

TEST(Cli, EntriesThatKeepTheirNameAreNeitherPrintedNorCounted) {
    TempTree tree{"IMG_0001-edit.JPG", "IMG_0002-edit.JPG", "name"};
    // '?' captures nothing, so the first pair also earns a warning about its {$1}.
    for (const Strings& patterns :
         {Strings{"IMG_000?-edit.JPG", "X{$1}.JPG",
                  "tavrix-cli: warning: NEW_PATTERN names {$1}, but OLD_PATTERN has no '*'; it "
                  "stays in the new name as typed\n"},
          Strings{"**", "x", ""}, Strings{"*", "{$1}", ""}}) {
        const ProcessResult r = Cli({tree.Folder(), patterns[0], patterns[1]});
        EXPECT_EQ(r.exitCode, 0) << patterns[0];
        EXPECT_EQ(r.out, "Finished! Found and Renamed 0 files.\n") << patterns[0];
        EXPECT_EQ(r.err, patterns[2]) << patterns[0];
    }
    EXPECT_EQ(tree.List(), (Strings{"IMG_0001-edit.JPG", "IMG_0002-edit.JPG", "name"}));
}

// A folder that cannot be read gets its own stderr line and the count; the exit code says that
// not everything went through. As root, the program runs as the user nobody (root reads every
// folder whatever its permissions).
TEST(Cli, UnreadableFolderIsReportedAndEndsWithThree) {
    TempTree tree{"locked/a.txt", "open/b.txt"};
    chmod(tree.Root().c_str(), 0755);
    chmod(tree.Path("open").c_str(), 0777);
    chmod(tree.Path("locked").c_str(), 0);
    // No journal: the user nobody cannot write to the test's state folder.
    Strings args{TAVRIX_CLI, "--no-journal", "-r", tree.Folder(), "*.txt", "{$1}.ini"};
    if (test::PermissionsAreIgnored()) {
        if (access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "root, and no setpriv here";
        args.insert(args.begin(),
                    {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
    }
    const ProcessResult r = test::RunProcess(args);
    EXPECT_EQ(r.exitCode, 3) << r.err;
    EXPECT_EQ(Lines(r.out),
              (Strings{tree.Path("open/b.txt"), "Finished! Found and Renamed 1 files."}));
    EXPECT_EQ(Lines(r.err),
              (Strings{"unreadable: " + tree.Path("locked/") + ": " + std::strerror(EACCES),
                       "1 folder could not be read."}));
    // --json: the folder's record has no new name.
    args.insert(args.end() - 4, "--json");
    const ProcessResult json = test::RunProcess(args);
    EXPECT_EQ(json.exitCode, 3) << json.err;
    EXPECT_EQ(Lines(json.out),
              (Strings{"{\"status\": \"unreadable\", \"path\": \"" + tree.Path("locked/") +
                           "\", \"new\": null, \"reason\": \"" + std::strerror(EACCES) + "\"}",
                       "{\"finished\": true, \"renamed\": 0, \"skipped\": 0, \"unchanged\": 0, "
                       "\"unreadable\": 1}"}));

    // The chosen folder itself: reported as unreadable, never taken for an empty folder.
    chmod(tree.Path("locked").c_str(), 0);
    args.back() = "{$1}.md";
    args[args.size() - 3] = tree.Path("locked");
    args.erase(std::find(args.begin(), args.end(), "--json"));
    const ProcessResult chosen = test::RunProcess(args);
    EXPECT_EQ(chosen.exitCode, 3) << chosen.err;
    EXPECT_EQ(Lines(chosen.out), Strings{"Finished! Found and Renamed 0 files."});
    EXPECT_EQ(Lines(chosen.err),
              (Strings{"unreadable: " + tree.Path("locked/") + ": " + std::strerror(EACCES),
                       "1 folder could not be read."}));
}

// Names that scripts must get back byte for byte: a newline, a blank, an escape sequence, bytes
// that are not UTF-8.
const Strings kOddNames = {"a\nb.txt", " lead.txt", "x\x1b]0;title\x07.txt", "\xff\xfe.txt"};

// -0 gives STATUS, OLD PATH, NEW NAME for every outcome, each closed by a NUL, and nothing else.
TEST(Cli, NullSeparatedOutcomesCarryExactBytes) {
    TempTree tree;
    for (const std::string& name : kOddNames) tree.Add(name);
    tree.Add("taken.txt");
    tree.Add("taken.ini");
    const ProcessResult r = Cli({"-0", tree.Folder(), "*.txt", "{$1}.ini"});
    EXPECT_EQ(r.exitCode, 3) << r.err;
    std::set<Strings> records;
    size_t at = 0;
    while (at < r.out.size()) {
        Strings fields;
        for (int i = 0; i < 3; ++i) {
            const size_t nul = r.out.find('\0', at);
            ASSERT_NE(nul, std::string::npos) << "every field ends with a NUL";
            fields.push_back(r.out.substr(at, nul - at));
            at = nul + 1;
        }
        records.insert(fields);
    }
    std::set<Strings> expected{{"skipped", tree.Path("taken.txt"), "taken.ini"}};
    for (const std::string& name : kOddNames)
        expected.insert({"renamed", tree.Path(name), name.substr(0, name.size() - 4) + ".ini"});
    EXPECT_EQ(records, expected);
}

// --json: one object a line; bytes that are not UTF-8 come as lone surrogates, control
// characters as JSON escapes; a closing object counts every kind.
TEST(Cli, JsonLinesEscapeLosslessly) {
    TempTree tree;
    tree.Add(" \xff\n\"q\"\\.txt");
    const ProcessResult r = Cli({"--json", tree.Folder(), "*.txt", "{$1}.ini"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(
        Lines(r.out),
        (Strings{"{\"status\": \"renamed\", \"path\": \"" + tree.Root() +
                     " \\udcff\\n\\\"q\\\"\\\\.txt\", \"new\": \" \\udcff\\n\\\"q\\\"\\\\.ini\", "
                     "\"reason\": null}",
                 "{\"finished\": true, \"renamed\": 1, \"skipped\": 0, \"unchanged\": 0, "
                 "\"unreadable\": 0}"}));
    EXPECT_TRUE(tree.Exists(" \xff\n\"q\"\\.ini"));
}

// A crafted name can neither move the cursor nor retitle the terminal: no control byte reaches
// human output raw, on stdout or on stderr.
TEST(Cli, HumanOutputEscapesControlCharacters) {
    TempTree tree;
    tree.Add("x\x1b]0;title\x07\nz.txt");
    tree.Add("x\x1b]0;title\x07\nz.ini");  // so that the rename is also reported on stderr
    tree.Add("y\x1b[2J.txt");
    tree.Add("del\x7f.txt");  // DEL is a control character too
    const ProcessResult r = Cli({tree.Folder(), "*.txt", "{$1}.ini"});
    EXPECT_EQ(r.exitCode, 3) << r.err;
    for (const std::string* text : {&r.out, &r.err}) {
        for (const char c : *text) {
            const auto b = static_cast<unsigned char>(c);
            EXPECT_TRUE(b == '\n' || (b >= 0x20 && b != 0x7F)) << "raw byte " << int(b);
        }
    }
    EXPECT_NE(r.out.find(tree.Root() + "y\\x1b[2J.txt"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(tree.Root() + "del\\x7f.txt"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("x\\x1b]0;title\\x07\\nz.txt"), std::string::npos) << r.err;
}

// A name that would read as another one (an invisible or direction-changing character, a C1
// control, a byte that is not UTF-8) is escaped in every line that names it: the dry run's, the
// run's on stdout, a skipped entry's on stderr, and in a folder's name.
struct LyingNameRow {
    const char* name;
    std::string bytes;  // in the name
    std::string shown;  // as the lines write it
};

class CliLyingNames : public ::testing::TestWithParam<LyingNameRow> {};

TEST_P(CliLyingNames, AreEscapedInEveryLine) {
    const LyingNameRow& r = GetParam();
    TempTree tree;
    tree.Add("x" + r.bytes + "y.txt");
    tree.Add("x" + r.bytes + "y.ini");  // taken: this one is skipped
    tree.Add("d" + r.bytes + "/x" + r.bytes + "z.txt");
    const std::string root = tree.Root();
    const std::string folder = "d" + r.shown + "/";
    const ProcessResult plan = Cli({"-n", "-r", tree.Folder(), "*.txt", "{$1}.ini"});
    EXPECT_EQ(plan.exitCode, 3) << plan.err;
    const ProcessResult run = Cli({"-r", tree.Folder(), "*.txt", "{$1}.ini"});
    EXPECT_EQ(run.exitCode, 3) << run.err;
    EXPECT_EQ(tree.List(), (Strings{"d" + r.bytes + "/", "d" + r.bytes + "/x" + r.bytes + "z.ini",
                                    "x" + r.bytes + "y.ini", "x" + r.bytes + "y.txt"}));
    for (const std::string* text : {&plan.out, &plan.err, &run.out, &run.err})
        EXPECT_EQ(text->find(r.bytes), std::string::npos) << "shown raw: " << *text;
    EXPECT_NE(plan.out.find(root + folder + "x" + r.shown + "z.txt -> x" + r.shown + "z.ini\n"),
              std::string::npos)
        << plan.out;
    EXPECT_NE(run.out.find(root + folder + "x" + r.shown + "z.txt\n"), std::string::npos)
        << run.out;
    EXPECT_NE(run.err.find("skipped: " + root + "x" + r.shown + "y.txt -> x" + r.shown + "y.ini: "),
              std::string::npos)
        << run.err;
}

INSTANTIATE_TEST_SUITE_P(Table, CliLyingNames,
                         ::testing::Values(LyingNameRow{"RightToLeftOverride", "\u202e", "\\u202e"},
                                           LyingNameRow{"ZeroWidthSpace", "\u200b", "\\u200b"},
                                           LyingNameRow{"ByteOrderMark", "\ufeff", "\\ufeff"},
                                           LyingNameRow{"LeftToRightIsolate", "\u2066", "\\u2066"},
                                           LyingNameRow{"Tag", "\U000e0041", "\\U000e0041"},
                                           LyingNameRow{"FirstC1Control", "\u0080", "\\u0080"},
                                           LyingNameRow{"SecondC1Control", "\u0081", "\\u0081"},
                                           LyingNameRow{"LastC1Control", "\u009f", "\\u009f"},
                                           LyingNameRow{"Delete", "\x7f", "\\x7f"},
                                           LyingNameRow{"NotUtf8", "\xff", "\\xff"}),
                         test::RowName());

// Characters next to those classes are written as they are.
TEST(Cli, VisibleNeighboursOfTheEscapedClassesAreKept) {
    TempTree tree;
    tree.Add("a\u00a0b\u2010c\u202fd\u2070e.txt");
    const ProcessResult r = Cli({"-n", tree.Folder(), "*.txt", "{$1}.ini"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find(tree.Root() + "a\u00a0b\u2010c\u202fd\u2070e.txt -> "
                                       "a\u00a0b\u2010c\u202fd\u2070e.ini\n"),
              std::string::npos)
        << r.out;
}

// A folder's name is escaped in the lines of its plain entries too.
TEST(Cli, FolderNamesAreEscapedInTheLinesOfPlainNames) {
    TempTree tree;
    tree.Add("d\x1b]0;t\x07/a.txt");
    tree.Add("del\x7f/sixteen-bytes-ab.txt");
    const ProcessResult r = Cli({"-r", tree.Folder(), "*.txt", "{$1}.ini"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find(tree.Root() + "d\\x1b]0;t\\x07/a.txt\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(tree.Root() + "del\\x7f/sixteen-bytes-ab.txt\n"), std::string::npos)
        << r.out;
}

// A dry run's line has three parts, each escaped on its own: a control byte in one part does
// not change how the others are written.
TEST(Cli, DryRunLinesEscapeEachPartOnItsOwn) {
    TempTree tree;
    tree.Add("sixteen-bytes-ok\x1b[2J.txt");
    tree.Add("plain-name-longer-than-a-word.txt");
    const ProcessResult r = Cli({"-n", tree.Folder(), "*.txt", "{$1}.ini"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::vector<std::string> lines = Lines(r.out);
    std::sort(lines.begin(), lines.end() - 1);
    EXPECT_EQ(lines,
              (Strings{tree.Root() + "plain-name-longer-than-a-word.txt -> "
                                     "plain-name-longer-than-a-word.ini",
                       tree.Root() + "sixteen-bytes-ok\\x1b[2J.txt -> sixteen-bytes-ok\\x1b[2J.ini",
                       lines.back()}));
}

// Printable ASCII is told eight bytes at a time: every byte value, in every place of a word and
// of the tail, among neighbours at both ends of the printable range, against a look at each byte.
TEST(Cli, PlainAsciiTellsEveryByteThatNeedsAnEscape) {
    for (const char neighbour : {' ', '~', 'a'}) {
        for (const size_t length : {7u, 8u, 13u, 16u, 23u}) {
            for (size_t at = 0; at < length; ++at) {
                for (int b = 0; b < 256; ++b) {
                    std::string bytes(length, neighbour);
                    bytes[at] = static_cast<char>(b);
                    ASSERT_EQ(IsPrintableAscii(bytes), b >= 0x20 && b < 0x7F)
                        << "byte " << b << " at " << at << " of " << length;
                }
            }
        }
    }
    EXPECT_TRUE(IsPrintableAscii(""));
}

// A view's stdout and stderr as one file (2>&1), stderr unbuffered as it is: what they say, in
// the order it reaches the file.
class OneFile {
  public:
    OneFile() : file_(std::tmpfile()) {
        if (file_ == nullptr) return;
        out_ = fdopen(dup(fileno(file_)), "w");
        err_ = fdopen(dup(fileno(file_)), "w");
        if (err_ != nullptr) std::setvbuf(err_, nullptr, _IONBF, 0);
    }
    ~OneFile() {
        for (FILE* f : {out_, err_, file_})
            if (f != nullptr) std::fclose(f);
    }
    OneFile(const OneFile&) = delete;
    OneFile& operator=(const OneFile&) = delete;

    bool Open() const { return out_ != nullptr && err_ != nullptr; }
    FILE* Out() const { return out_; }
    FILE* Err() const { return err_; }
    // Closes stdout and stderr (the view must be gone) and gives back what they wrote.
    std::string Text() {
        std::fclose(out_);
        std::fclose(err_);
        out_ = err_ = nullptr;
        std::rewind(file_);
        std::string text;
        for (int c; (c = std::fgetc(file_)) != EOF;) text += static_cast<char>(c);
        return text;
    }

  private:
    FILE* file_;
    FILE* out_ = nullptr;
    FILE* err_ = nullptr;
};

// The list of renamed entries is gathered and handed to stdout in blocks; whatever else is
// written (a skipped entry on stderr, the finished line) still comes after the lines before it,
// as when stdout and stderr are one file (2>&1).
TEST(CliView, ListLinesStayInOrderWithEverythingElse) {
    OneFile file;
    ASSERT_TRUE(file.Open());
    {
        TCliView view(file.Out(), file.Err(), TCliOptions{}, std::stop_source());
        const auto entry = [&](TOutcomeKind Kind, const char* Name, std::error_code Reason = {}) {
            view.EntryDone({Kind, "d/", Name, "n", Reason, {}}, {});
        };
        entry(TOutcomeKind::Renamed, "a");
        entry(TOutcomeKind::Renamed, "b");
        entry(TOutcomeKind::Skipped, "c", std::make_error_code(std::errc::file_exists));
        entry(TOutcomeKind::Renamed, "d");
        // A control byte first in a line is escaped like any other.
        view.EntryDone({TOutcomeKind::Renamed,
                        "\x1b"
                        "e/",
                        "f",
                        "n",
                        {},
                        {}},
                       {});
        TJobResult result;
        result.Tally.Renamed = 4;
        view.Finished(result);
    }
    EXPECT_EQ(file.Text(),
              "d/a\nd/b\nskipped: d/c -> n: an entry with the new name already exists\nd/d\n"
              "\\x1be/f\nFinished! Found and Renamed 4 files.\n");
}

// The list is laid out in room of its own (8 KiB): lines of every length around that room's
// size (a deep folder's path can be longer than the room), after a first line of several
// lengths, plain or to be escaped anywhere up to their last byte, of a run and of a dry run,
// come out whole and in order, with a problem on stderr among them.
TEST(CliView, LinesOfEveryLengthAroundTheListsRoomComeOutWhole) {
    constexpr size_t kRoom = 8192;
    for (const bool dryRun : {false, true}) {
        for (const size_t first : {2u, 100u, 4095u}) {
            for (size_t second = kRoom - first - 4; second <= kRoom - first + 4; ++second) {
                OneFile file;
                ASSERT_TRUE(file.Open());
                std::string expected;
                {
                    TCliOptions options;
                    options.Run.DryRun = dryRun;
                    TCliView view(file.Out(), file.Err(), options, std::stop_source());
                    // A line of Length bytes before its newline; Odd: its last byte a control
                    // byte (the new name's in a dry run).
                    const auto line = [&](size_t Length, bool Odd) {
                        const std::string tail = dryRun ? " -> n" : "";
                        const size_t fixed = 3 + tail.size();  // "d/", the name's one byte
                        const std::string directory =
                            std::string(Length > fixed ? Length - fixed : 0, 'a') + "d/";
                        const std::string newName = Odd && dryRun ? "n\x1b" : "n";
                        const std::string name = Odd && !dryRun ? "\x1b" : "f";
                        view.EntryDone({TOutcomeKind::Renamed, directory, name, newName, {}, {}},
                                       {});
                        expected += directory + (Odd && !dryRun ? "\\x1b" : "f") +
                                    (dryRun ? Odd ? " -> n\\x1b" : " -> n" : "") + "\n";
                    };
                    line(first, false);
                    line(second, (second & 1) != 0);
                    line(second, (second & 1) == 0);
                    view.EntryDone({TOutcomeKind::Skipped,
                                    "d/",
                                    "s",
                                    "n",
                                    std::make_error_code(std::errc::file_exists),
                                    {}},
                                   {});
                    expected += "skipped: d/s -> n: an entry with the new name already exists\n";
                    line(20000, false);
                    line(7, true);
                }
                const std::string text = file.Text();
                ASSERT_TRUE(text == expected)
                    << "dry run " << dryRun << ", lines of " << first << " and " << second
                    << " bytes: " << text.size() << " bytes instead of " << expected.size()
                    << ", first difference at "
                    << std::mismatch(text.begin(), text.end(), expected.begin(), expected.end())
                               .first -
                           text.begin();
            }
        }
    }
}

// On a terminal each line shows as soon as its entry is renamed, not when a block is full.
TEST(CliView, OnATerminalEachLineShowsAtOnce) {
    int master = -1;
    int slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
        GTEST_SKIP() << "no pseudo-terminal here";
    FILE* out = fdopen(slave, "w");
    ASSERT_NE(out, nullptr);
    {
        TCliView view(out, stderr, TCliOptions{}, std::stop_source());
        view.EntryDone({TOutcomeKind::Renamed, "d/", "first", "n", {}, {}}, {});
        fcntl(master, F_SETFL, O_NONBLOCK);
        char got[64] = {};
        const ssize_t n = read(master, got, sizeof got - 1);
        EXPECT_GT(n, 0) << "nothing on the terminal yet";
        EXPECT_NE(std::string(got).find("d/first"), std::string::npos) << got;
    }
    std::fclose(out);
    close(master);
}

}  // namespace
}  // namespace tavrix
