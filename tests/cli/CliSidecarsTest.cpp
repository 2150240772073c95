// tavrix-cli -x --with-sidecars on real trees: the files named after an entry move with it or
// not at all. Each file of a row's tree holds its own first name, so the tree after the run
// ("new path=old name") shows where every file went. Each dry run against its run (-0), each
// undo back to the original tree, and a move that fails in the middle of a group (strace
// injects the fault) taken back.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <set>
#include <tuple>

#include "CliRunner.h"
#include "support/Rows.h"
#include "support/Subprocess.h"
#include "support/TempTree.h"

namespace tavrix {
namespace {

using test::operator<<;

using test::Cli;
using test::ProcessResult;
using test::TempTree;
using Strings = std::vector<std::string>;

struct SidecarRow {
    const char* name;
    Strings tree;   // the tree before the run (folders end in "/")
    Strings args;   // options and patterns, FOLDER put in front of the patterns
    Strings after;  // "path=what it held before" (its old name)
    int exitCode;
    Strings errHas = {};  // texts the run's stderr holds
};

// The outcomes of a -0 report, as (status, path below Root, new name).
std::multiset<test::TNullRecord> Outcomes(const std::string& Out, const std::string& Root) {
    const auto records = test::NullRecords(Out, Root);
    return {records.begin(), records.end()};
}

// A tree whose every file holds its own name.
void Plant(TempTree& Tree, const Strings& Paths) {
    for (const std::string& p : Paths) {
        if (p.ends_with("/"))
            Tree.Add(p);
        else
            Tree.Write(p, p.substr(p.rfind('/') + 1));
    }
}

// The arguments with FOLDER before the two patterns at the end.
Strings WithFolder(Strings Args, const TempTree& Tree) {
    Args.insert(Args.end() - 2, Tree.Folder());
    return Args;
}

class CliSidecars : public ::testing::TestWithParam<SidecarRow> {};

TEST_P(CliSidecars, DryRunRunAndUndo) {
    const SidecarRow& row = GetParam();
    TempTree state;
    setenv("XDG_STATE_HOME", state.Folder().c_str(), 1);
    TempTree tree;
    Plant(tree, row.tree);
    const Strings before = tree.Contents();
    const auto run = [&](Strings Extra) {
        Strings args = WithFolder(row.args, tree);
        args.insert(args.begin(), Extra.begin(), Extra.end());
        return Cli(args);
    };
    const ProcessResult dry = run({"-n", "-0"});
    EXPECT_EQ(tree.Contents(), before) << "the dry run changed the tree";
    const ProcessResult real = run({"-0"});
    EXPECT_EQ(real.exitCode, row.exitCode) << real.err;
    EXPECT_EQ(dry.exitCode, row.exitCode) << dry.err;
    EXPECT_EQ(tree.Contents(), row.after);
    for (const std::string& text : row.errHas) {
        EXPECT_NE(real.err.find(text), std::string::npos) << text << " not in\n" << real.err;
    }
    // The dry run predicts the run, outcome for outcome.
    EXPECT_EQ(Outcomes(dry.out, tree.Root()), Outcomes(real.out, tree.Root()));
    if (row.after != before) {
        const ProcessResult undo = Cli({"--undo"});
        EXPECT_EQ(undo.exitCode, 0) << undo.err;
    }
    EXPECT_EQ(tree.Contents(), before) << "the undo left the tree changed";
}

const std::string kHeldBack = "a file of its group cannot be renamed, so none of the group is";

INSTANTIATE_TEST_SUITE_P(
    Table, CliSidecars,
    ::testing::Values(
        SidecarRow{"RawXmpAndEditorFilesFollow",
                   {"IMG_1.JPG", "IMG_1.CR2", "IMG_1.xmp", "IMG_1.JPG.xmp", "IMG_1.CR2.xmp",
                    "IMG_2.JPG", "IMG_10.xmp", "other.txt"},
                   {"-x", "--with-sidecars", "*.JPG", "{#:3}.jpg"},
                   {"001.CR2.xmp=IMG_1.CR2.xmp", "001.CR2=IMG_1.CR2", "001.jpg.xmp=IMG_1.JPG.xmp",
                    "001.jpg=IMG_1.JPG", "001.xmp=IMG_1.xmp", "002.jpg=IMG_2.JPG",
                    "IMG_10.xmp=IMG_10.xmp", "other.txt=other.txt"},
                   0},
        // n_a.xmp is taken: a.jpg and a.xmp both stay, b's group moves.
        SidecarRow{
            "ASidecarThatCannotFollowHoldsBackItsGroup",
            {"a.jpg", "a.xmp", "n_a.xmp", "b.jpg", "b.xmp"},
            {"-x", "--with-sidecars", "*.jpg", "n_{$1}.jpg"},
            {"a.jpg=a.jpg", "a.xmp=a.xmp", "n_a.xmp=n_a.xmp", "n_b.jpg=b.jpg", "n_b.xmp=b.xmp"},
            3,
            {"a.jpg -> n_a.jpg: " + kHeldBack + " (", "a.xmp)\n",
             "a.xmp -> n_a.xmp: an entry with the new name already exists"}},
        // The main file's own new name is taken: its sidecars stay with it.
        SidecarRow{"TheMainFileCannotMove",
                   {"a.jpg", "a.xmp", "n_a.jpg"},
                   {"-x", "--with-sidecars", "a.jpg", "n_{$0}"},
                   {"a.jpg=a.jpg", "a.xmp=a.xmp", "n_a.jpg=n_a.jpg"},
                   3,
                   {"a.xmp -> n_a.xmp: " + kHeldBack}},
        // "IMG_*" matches the raw file too: it goes in IMG_1.CR2's group, once, without a number.
        SidecarRow{"AnEntryThatIsASidecarIsHandledOnce",
                   {"IMG_1.CR2", "IMG_1.JPG", "IMG_2.CR2"},
                   {"-x", "--with-sidecars", "IMG_*.*", "P{#}.{$2}"},
                   {"P1.CR2=IMG_1.CR2", "P1.JPG=IMG_1.JPG", "P2.CR2=IMG_2.CR2"},
                   0},
        SidecarRow{"GroupsInAChain",
                   {"1.jpg", "1.xmp", "2.jpg", "2.xmp"},
                   {"-x", "--with-sidecars", "--start", "2", "*.jpg", "{#}.jpg"},
                   {"2.jpg=1.jpg", "2.xmp=1.xmp", "3.jpg=2.jpg", "3.xmp=2.xmp"},
                   0},
        // Numbered the other way round: the two groups swap through temporary names.
        SidecarRow{
            "GroupsSwap",
            {"1.jpg", "1.xmp", "2.jpg", "2.xmp", "2.jpg.xmp"},
            {"-x", "--with-sidecars", "--descending", "*.jpg", "{#}.jpg"},
            {"1.jpg.xmp=2.jpg.xmp", "1.jpg=2.jpg", "1.xmp=2.xmp", "2.jpg=1.jpg", "2.xmp=1.xmp"},
            0},
        SidecarRow{"AMainFileWithoutANameKeepsItsSidecars",
                   {"a.jpg", "a.xmp"},
                   {"-x", "--with-sidecars", "*.jpg", "{date:%Y}.jpg"},
                   {"a.jpg=a.jpg", "a.xmp=a.xmp"},
                   3,
                   {"a.jpg: it has no capture date", "a.xmp: " + kHeldBack}},
        SidecarRow{"InSubfoldersAndNotExcluded",
                   {"d/", "d/a.jpg", "d/a.xmp", "d/a.CR2", "d/a/"},
                   {"-x", "-r", "--with-sidecars", "--exclude", "*.CR2", "a.jpg", "n_{$0}"},
                   {"d/a.CR2=a.CR2", "d/n_a.jpg=a.jpg", "d/n_a.xmp=a.xmp"},
                   0},
        // Without the option nothing follows.
        SidecarRow{"WithoutTheOptionAloneAsEver",
                   {"a.jpg", "a.xmp"},
                   {"-x", "*.jpg", "n_{$1}.jpg"},
                   {"a.xmp=a.xmp", "n_a.jpg=a.jpg"},
                   0}),
    test::RowName());

TEST(CliSidecarsOptions, BelongToTheExtendedMode) {
    TempTree tree;
    Plant(tree, {"a.jpg", "a.xmp"});
    const ProcessResult r = Cli({"--with-sidecars", tree.Folder(), "*.jpg", "b.jpg"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("--with-sidecars belongs to the extended mode: add -x"), std::string::npos)
        << r.err;
    EXPECT_EQ(tree.Contents(), (Strings{"a.jpg=a.jpg", "a.xmp=a.xmp"}));
}

// A move that fails in the middle of a group: the moves made are taken back (journaled), so the
// group keeps its names; when taking back fails too, the report says where the file is, and the
// undo still gives back the original tree. strace makes the second, or the second and third,
// rename of the run fail with EIO.
struct FaultRow {
    const char* name;
    const char* when;  // strace's inject=...:when=
    Strings after;
    Strings errHas;
};

class CliSidecarFault : public ::testing::TestWithParam<FaultRow> {};

TEST_P(CliSidecarFault, TakesTheGroupBack) {
    const FaultRow& row = GetParam();
    if (access("/usr/bin/strace", X_OK) != 0 ||
        test::RunProcess({"/usr/bin/strace", "-o", "/dev/null", "/bin/true"}).exitCode != 0)
        GTEST_SKIP() << "strace cannot trace here";
    TempTree state;
    setenv("XDG_STATE_HOME", state.Folder().c_str(), 1);
    TempTree tree;
    Plant(tree, {"a.jpg", "a.CR2", "a.xmp", "b.jpg"});
    const Strings before = tree.Contents();
    const ProcessResult r = test::RunProcess(
        {"/usr/bin/strace", "-f", "-E", "ASAN_OPTIONS=detect_leaks=0", "-o", "/dev/null", "-e",
         "trace=renameat2", "-e", std::string("inject=renameat2:error=EIO:when=") + row.when,
         TAVRIX_CLI, "-x", "--with-sidecars", tree.Folder(), "*.jpg", "n_{$1}.jpg"});
    EXPECT_EQ(r.exitCode, 3) << r.err;
    EXPECT_EQ(tree.Contents(), row.after) << r.err;
    for (const std::string& text : row.errHas) {
        EXPECT_NE(r.err.find(text), std::string::npos) << text << " not in\n" << r.err;
    }
    const ProcessResult undo = Cli({"--undo"});
    EXPECT_EQ(undo.exitCode, 0) << undo.err;
    EXPECT_EQ(tree.Contents(), before) << "the undo left the tree changed";
}

// The leak check cannot work under ptrace: the traced runs go without it.

// A group whose sidecar's new name is taken is held back by the plan: none of its files is
// renamed and renamed back, only the group that can move is touched.
TEST(CliSidecarsHeldBack, NoFileOfTheGroupIsTouched) {
    if (access("/usr/bin/strace", X_OK) != 0 ||
        test::RunProcess({"/usr/bin/strace", "-o", "/dev/null", "/bin/true"}).exitCode != 0)
        GTEST_SKIP() << "strace cannot trace here";
    TempTree state;
    setenv("XDG_STATE_HOME", state.Folder().c_str(), 1);
    TempTree tree;
    Plant(tree, {"a.jpg", "a.xmp", "n_a.xmp", "b.jpg", "b.xmp"});
    TempTree traces;
    const ProcessResult r =
        test::RunProcess({"/usr/bin/strace", "-f", "-E", "ASAN_OPTIONS=detect_leaks=0", "-o",
                          traces.Path("calls"), "-e", "trace=renameat2,rename,renameat", TAVRIX_CLI,
                          "-x", "--with-sidecars", tree.Folder(), "*.jpg", "n_{$1}.jpg"});
    EXPECT_EQ(r.exitCode, 3) << r.err;
    Strings moves;
    for (const std::string& line : test::Lines(traces.Read("calls")))
        if (line.find("rename") != std::string::npos && line.find("\"a.") != std::string::npos)
            moves.push_back(line);
    EXPECT_EQ(moves, Strings{}) << "the held-back group was touched";
    EXPECT_EQ(tree.Contents(), (Strings{"a.jpg=a.jpg", "a.xmp=a.xmp", "n_a.xmp=n_a.xmp",
                                        "n_b.jpg=b.jpg", "n_b.xmp=b.xmp"}));
}

INSTANTIATE_TEST_SUITE_P(
    Table, CliSidecarFault,
    ::testing::Values(
        // a.jpg moved, a.CR2 failed: a.jpg is moved back, a.xmp never tried; b moves.
        FaultRow{"SecondMoveFails",
                 "2",
                 {"a.CR2=a.CR2", "a.jpg=a.jpg", "a.xmp=a.xmp", "n_b.jpg=b.jpg"},
                 {"a.CR2 -> n_a.CR2: Input/output error", "a.jpg -> n_a.jpg: " + kHeldBack,
                  "a.xmp -> n_a.xmp: " + kHeldBack}},
        // And moving a.jpg back fails too: the report says where it is.
        FaultRow{"TakingBackFailsToo",
                 "2..3",
                 {"a.CR2=a.CR2", "a.xmp=a.xmp", "n_a.jpg=a.jpg", "n_b.jpg=b.jpg"},
                 {"a.CR2 -> n_a.CR2: Input/output error",
                  "a.jpg -> n_a.jpg: Input/output error (left as "}}),
    test::RowName());

}  // namespace
}  // namespace tavrix
