// tavrix-cli --from / --from0: a list of entries instead of a folder, on real trees: lists in
// files and on standard input, NUL-separated, across folders, with missing, duplicate and odd
// paths; each dry run against its run, each undo back to the original tree.
#include <gtest/gtest.h>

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

struct FromRow {
    const char* name;
    Strings tree;                                            // the tree before the run
    std::vector<std::pair<std::string, std::string>> links;  // path, target
    Strings listed;  // paths below the tree's root ("@" before one: written absolute)
    bool nul;        // --from0
    bool onStdin;    // the list on standard input, paths relative to the tree's root
    Strings args;    // options and patterns
    Strings after;   // the tree after the run
    int exitCode;
    std::string errHas;  // a text the run's stderr holds ("" none)
};

// The outcomes of a -0 report, as (status, path below Root, new name).
std::set<test::TNullRecord> Outcomes(const std::string& Out, const std::string& Root) {
    const auto records = test::NullRecords(Out, Root);
    return {records.begin(), records.end()};
}

class CliFrom : public ::testing::TestWithParam<FromRow> {};

TEST_P(CliFrom, DryRunRunAndUndo) {
    const FromRow& row = GetParam();
    TempTree state;
    setenv("XDG_STATE_HOME", state.Folder().c_str(), 1);
    TempTree tree;
    for (const std::string& p : row.tree) tree.Add(p);
    for (const auto& [path, target] : row.links) tree.Link(path, target);
    const Strings before = tree.List();
    std::string list;
    for (const std::string& p : row.listed) {
        list += p.starts_with("@") ? tree.Path(p.substr(1)) : (row.onStdin ? p : tree.Path(p));
        list += row.nul ? '\0' : '\n';
    }
    TempTree lists;
    lists.Write("list", list);
    const auto run = [&](Strings Extra) {
        Strings args = Extra;
        args.insert(args.end(), {"-0", row.nul ? "--from0" : "--from"});
        args.push_back(row.onStdin ? "-" : lists.Path("list"));
        args.insert(args.end(), row.args.begin(), row.args.end());
        if (!row.onStdin) return Cli(args);
        std::string command = "cd '" + tree.Folder() + "' && '" TAVRIX_CLI "'";
        for (const std::string& a : args) command += " '" + a + "'";
        command += " < '" + lists.Path("list") + "'";
        return test::RunProcess({"/bin/sh", "-c", command});
    };
    const ProcessResult dry = run({"-n"});
    EXPECT_EQ(tree.List(), before) << "the dry run changed the tree";
    const ProcessResult real = run({});
    EXPECT_EQ(real.exitCode, row.exitCode) << real.err;
    EXPECT_EQ(dry.exitCode, row.exitCode) << dry.err;
    EXPECT_EQ(tree.List(), row.after);
    if (!row.errHas.empty()) {
        EXPECT_NE(real.err.find(row.errHas), std::string::npos) << real.err;
    }
    // The dry run predicts the run, outcome for outcome.
    const std::string root = tree.Root();
    EXPECT_EQ(Outcomes(dry.out, root), Outcomes(real.out, root));
    if (row.after != before) {
        const ProcessResult undo = Cli({"--undo"});
        EXPECT_EQ(undo.exitCode, 0) << undo.err;
    }
    EXPECT_EQ(tree.List(), before) << "the undo left the tree changed";
}

INSTANTIATE_TEST_SUITE_P(
    Table, CliFrom,
    ::testing::Values(
        FromRow{"AcrossFoldersOnlyTheListedAndMatching",
                {"a/", "a/x1.txt", "a/x2.txt", "b/", "b/x3.txt", "b/keep.txt"},
                {},
                {"a/x1.txt", "b/x3.txt", "b/keep.txt"},
                false,
                false,
                {"x*", "y{$1}"},
                {"a/", "a/x2.txt", "a/y1.txt", "b/", "b/keep.txt", "b/y3.txt"},
                0,
                ""},
        FromRow{"DuplicatesCountOnce",
                {"x1.txt", "x2.txt"},
                {},
                {"x1.txt", "x1.txt", "./x1.txt", "@x1.txt"},
                false,
                true,
                {"x*", "y{$1}"},
                {"x2.txt", "y1.txt"},
                0,
                ""},
        FromRow{"MissingAndOddPathsAreSkipped",
                {"x1.txt", "d/"},
                {},
                {"gone.txt", "nofolder/x.txt", "x1.txt", "d/.", "d/.."},
                false,
                true,
                {"*", "n{$1}"},
                {"d/", "nx1.txt"},
                3,
                "skipped: gone.txt: No such file or directory"},
        FromRow{"NulSeparatedNamesWithNewlines",
                {"x\nline.txt", "x two.txt"},
                {},
                {"x\nline.txt", "x two.txt"},
                true,
                false,
                {"x*", "y{$1}"},
                {"y\nline.txt", "y two.txt"},
                0,
                ""},
        FromRow{"AListedFolderIsRenamedNotEntered",
                {"xdir/", "xdir/x1.txt", "xdir/sub/", "xdir/sub/x2.txt"},
                {},
                {"xdir"},
                false,
                false,
                {"-r", "x*", "y{$1}"},
                {"ydir/", "ydir/sub/", "ydir/sub/x2.txt", "ydir/x1.txt"},
                0,
                ""},
        FromRow{"AFolderAndItsEntriesBothListed",
                {"xdir/", "xdir/x1.txt", "xdir/deep/", "xdir/deep/x2.txt"},
                {},
                {"xdir", "xdir/x1.txt", "xdir/deep/x2.txt", "xdir/deep"},
                false,
                false,
                {"x*", "y{$1}"},
                {"ydir/", "ydir/deep/", "ydir/deep/y2.txt", "ydir/y1.txt"},
                0,
                ""},
        FromRow{"ALinkIsRenamedItselfNeverFollowed",
                {"t/", "t/xin.txt"},
                {{"xlink", "t"}},
                {"xlink", "xlink/"},
                false,
                false,
                {"x*", "y{$1}"},
                {"t/", "t/xin.txt", "ylink"},
                0,
                ""},
        // --with-sidecars: the files beside a listed entry go with it, listed
        // or not; an entry not listed keeps its own.
        FromRow{"SidecarsGoWithAListedEntry",
                {"d/", "d/a.JPG", "d/a.xmp", "d/a.JPG.xmp", "d/b.JPG", "d/b.xmp"},
                {},
                {"d/a.JPG"},
                false,
                false,
                {"-x", "--with-sidecars", "*.JPG", "n_{$1}.jpg"},
                {"d/", "d/b.JPG", "d/b.xmp", "d/n_a.jpg", "d/n_a.jpg.xmp", "d/n_a.xmp"},
                0,
                ""},
        FromRow{"ExtendedModeNumbersEachFolder",
                {"a/", "a/p2.jpg", "a/p10.jpg", "b/", "b/p1.jpg", "b/other.jpg"},
                {},
                {"a/p10.jpg", "a/p2.jpg", "b/p1.jpg", "b/other.jpg"},
                true,
                false,
                {"-x", "--counter-per-folder", "p*.jpg", "img_{#:2}.jpg"},
                {"a/", "a/img_01.jpg", "a/img_02.jpg", "b/", "b/img_01.jpg", "b/other.jpg"},
                0,
                ""},
        FromRow{"ExtendedClashIsSkippedBothKept",
                {"a1.txt", "a2.txt"},
                {},
                {"a1.txt", "a2.txt"},
                false,
                false,
                {"-x", "a*.txt", "same.txt"},
                {"a1.txt", "a2.txt"},
                3,
                "another entry gets the same name"}),
    test::RowName());

// What is wrong with the arguments or the list is said before anything is renamed.
TEST(CliFromErrors, UsageAndUnreadableList) {
    TempTree tree{"x1.txt"};
    const ProcessResult folderToo = Cli({"--from", "-", tree.Folder(), "x*", "y{$1}"});
    EXPECT_EQ(folderToo.exitCode, 2);
    EXPECT_NE(folderToo.err.find("--from FILE takes OLD_PATTERN NEW_PATTERN"), std::string::npos)
        << folderToo.err;
    const ProcessResult noList = Cli({"--from", tree.Path("none"), "x*", "y{$1}"});
    EXPECT_EQ(noList.exitCode, 1);
    EXPECT_NE(noList.err.find("No such file or directory"), std::string::npos) << noList.err;
    EXPECT_EQ(tree.List(), (Strings{"x1.txt"}));
}

}  // namespace
}  // namespace tavrix
