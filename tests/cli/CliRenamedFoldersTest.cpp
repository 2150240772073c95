// The extended mode with subfolders walks inside the folders it renames, under their new names:
// every matching entry of the tree is renamed, the dry run (-0) says exactly what the run does,
// the undo gives back the original tree, and folders side by side give what one at a time gives.
// The default mode never enters a folder it renamed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "CliRunner.h"
#include "support/Rows.h"
#include "support/TempTree.h"

namespace tavrix {
namespace {

using test::operator<<;
using test::Cli;
using test::ProcessResult;
using test::TempTree;
using Strings = std::vector<std::string>;

struct RenamedRow {
    const char* name;
    Strings entries;  // "x/" a folder; a file's content is its first path
    Strings args;     // before -0 FOLDER OLD NEW
    const char* oldPattern;
    const char* newPattern;
    Strings after;     // the tree the run leaves, as TempTree::List gives it
    Strings contents;  // "path=content" of the files it leaves
    int exitCode = 0;  // 3: something was skipped
};

class CliRenamedFolders : public ::testing::TestWithParam<RenamedRow> {};

// The -0 records of a run, with the tree's folder cut off every path.
std::string Records(const ProcessResult& R, const TempTree& Tree) {
    std::string out = R.out;
    for (size_t at; (at = out.find(Tree.Root())) != std::string::npos;)
        out.erase(at, Tree.Root().size());
    return out;
}

TEST_P(CliRenamedFolders, RenamedInsideDryRunPredictsUndoRestores) {
    const RenamedRow& r = GetParam();
    TempTree state;
    setenv("XDG_STATE_HOME", state.Folder().c_str(), 1);
    TempTree tree;
    for (const std::string& e : r.entries) tree.Add(e);
    const Strings before = tree.List(), beforeContents = tree.Contents();
    Strings args = r.args;
    args.insert(args.begin(), "-0");
    args.insert(args.end(), {tree.Folder(), r.oldPattern, r.newPattern});
    Strings dry = args;
    dry.insert(dry.begin(), "-n");

    std::string oneAtATime;
    for (const char* inFlight : {"1", "4"}) {
        SCOPED_TRACE(std::string("TAVRIX_IN_FLIGHT=") + inFlight);
        setenv("TAVRIX_IN_FLIGHT", inFlight, 1);
        const ProcessResult plan = Cli(dry);
        EXPECT_EQ(tree.List(), before) << "a dry run moves nothing";
        const ProcessResult run = Cli(args);
        EXPECT_EQ(run.exitCode, r.exitCode) << run.err;
        EXPECT_EQ(plan.exitCode, r.exitCode) << plan.err;
        EXPECT_EQ(Records(plan, tree), Records(run, tree)) << "the dry run says what the run does";
        EXPECT_EQ(plan.err, run.err);
        EXPECT_EQ(tree.List(), r.after);
        EXPECT_EQ(tree.Contents(), r.contents);
        if (oneAtATime.empty())
            oneAtATime = Records(run, tree);
        else
            EXPECT_EQ(Records(run, tree), oneAtATime) << "side by side as one at a time";
        const ProcessResult undo = Cli({"--undo"});
        EXPECT_EQ(undo.exitCode, 0) << undo.err;
        EXPECT_EQ(tree.List(), before);
        EXPECT_EQ(tree.Contents(), beforeContents);
    }
    unsetenv("TAVRIX_IN_FLIGHT");
}

INSTANTIATE_TEST_SUITE_P(
    Table, CliRenamedFolders,
    ::testing::Values(RenamedRow{"NestedThree",
                                 {"foo1/", "foo1/foo2/", "foo1/foo2/foo3.txt"},
                                 {"-x", "-r"},
                                 "foo*",
                                 "bar{$1}",
                                 {"bar1/", "bar1/bar2/", "bar1/bar2/bar3.txt"},
                                 {"bar1/bar2/bar3.txt=foo1/foo2/foo3.txt"}},
                      RenamedRow{
                          "WideAndDeep",
                          {"foo1/fooa", "foo1/keep", "foo1/foob/fooc", "foo2/foo3/foo4/foo5",
                           "other/foo6", ".foo7/foo8"},
                          {"-x", "-r"},
                          "foo*",
                          "bar{$1}",
                          {".foo7/", ".foo7/foo8", "bar1/", "bar1/bara", "bar1/barb/",
                           "bar1/barb/barc", "bar1/keep", "bar2/", "bar2/bar3/", "bar2/bar3/bar4/",
                           "bar2/bar3/bar4/bar5", "other/", "other/bar6"},
                          {".foo7/foo8=.foo7/foo8", "bar1/bara=foo1/fooa",
                           "bar1/barb/barc=foo1/foob/fooc", "bar1/keep=foo1/keep",
                           "bar2/bar3/bar4/bar5=foo2/foo3/foo4/foo5", "other/bar6=other/foo6"}},
                      // d1 -> d2 -> d3: a chain, each folder then walked under the name it took.
                      RenamedRow{"ChainOfFolders",
                                 {"d1/d1.txt", "d2/d2.txt"},
                                 {"-x", "-r", "--counter-per-folder", "--start", "2"},
                                 "d*",
                                 "d{#}",
                                 {"d2/", "d2/d2", "d3/", "d3/d2"},
                                 {"d2/d2=d1/d1.txt", "d3/d2=d2/d2.txt"}},
                      // 1 <-> 2 through a temporary name, each then walked under its new name.
                      RenamedRow{"SwappedFolders",
                                 {"1/a", "2/b"},
                                 {"-x", "-r", "--counter-per-folder", "--descending"},
                                 "*",
                                 "{#}",
                                 {"1/", "1/1", "2/", "2/1"},
                                 {"1/1=2/b", "2/1=1/a"}},
                      // foo1 cannot take bar1's name: it is walked under its own.
                      RenamedRow{"RefusedFolderWalkedUnderItsOwnName",
                                 {"foo1/foo2", "bar1/"},
                                 {"-x", "-r"},
                                 "foo*",
                                 "bar{$1}",
                                 {"bar1/", "foo1/", "foo1/bar2"},
                                 {"foo1/bar2=foo1/foo2"},
                                 3},
                      // other/foo1 cannot be renamed either, though a folder foo1 elsewhere was.
                      RenamedRow{"RefusedHereRenamedThere",
                                 {"foo1/foo2", "other/foo1/foo3", "other/bar1/"},
                                 {"-x", "-r"},
                                 "foo*",
                                 "bar{$1}",
                                 {"bar1/", "bar1/bar2", "other/", "other/bar1/", "other/foo1/",
                                  "other/foo1/bar3"},
                                 {"bar1/bar2=foo1/foo2", "other/foo1/bar3=other/foo1/foo3"},
                                 3},
                      RenamedRow{"WithoutSubfoldersOnlyTheTop",
                                 {"foo1/foo2/foo3.txt"},
                                 {"-x"},
                                 "foo*",
                                 "bar{$1}",
                                 {"bar1/", "bar1/foo2/", "bar1/foo2/foo3.txt"},
                                 {"bar1/foo2/foo3.txt=foo1/foo2/foo3.txt"}},
                      RenamedRow{"DefaultModeNeverEntersARenamedFolder",
                                 {"foo1/foo2/foo3.txt"},
                                 {"-r"},
                                 "foo*",
                                 "bar{$1}",
                                 {"bar1/", "bar1/foo2/", "bar1/foo2/foo3.txt"},
                                 {"bar1/foo2/foo3.txt=foo1/foo2/foo3.txt"}}),
    test::RowName());

}  // namespace
}  // namespace tavrix
