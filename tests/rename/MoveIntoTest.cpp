// Moves into folders below the entry's own (the extended mode's new names with "/") on real
// folders that change under the run, through scripted calls: a folder's journal line comes
// before the folder, and a link planted on the way at the last moment is never followed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/SysCalls.h"
#include "rename/RenameJob.h"
#include "support/ScriptedCalls.h"
#include "support/TempTree.h"

namespace tavrix {
namespace {

using test::ScriptedCalls;
using test::TempTree;
using Strings = std::vector<std::string>;

class Reasons : public TJobObserver {
  public:
    void EntryDone(const TEntryOutcome& Outcome, const TTally&) override {
        if (Outcome.Reason)
            lines.push_back(Outcome.OldPath() + ": " + RefusalReason(Outcome.Reason));
    }
    Strings lines;
};

TRunOptions Extended(const std::string& Folder, const std::string& Old, const std::string& New) {
    TExtendedOptions x;
    x.On = true;
    return {Folder, Old, New, false, false, x};
}

// Every journal's text in Folder, one after the other.
std::string Journals(const std::string& Folder) {
    std::string text;
    if (!std::filesystem::exists(Folder)) return text;
    for (const auto& e : std::filesystem::directory_iterator(Folder)) {
        std::ifstream in(e.path());
        std::stringstream all;
        all << in.rdbuf();
        text += all.str();
    }
    return text;
}

// Each folder is in the journal before it is made: a run killed at any moment after mkdir
// leaves its undo the line that says the folder is the run's.
TEST(MoveInto, AFolderIsJournaledBeforeItIsMade) {
    TempTree state;
    TempTree tree{"a.txt"};
    ScriptedCalls calls;
    Strings seen;
    calls.Before = [&](const std::string& Kind, const std::string& Name) {
        if (Kind == "mkdir" && (Name == "y" || Name == "m")) seen.push_back(Journals(state.Root()));
    };
    const auto fs = MakeLinuxFileSystem(calls);
    TRenameJob job(Extended(tree.Folder(), "a.txt", "y/m/{$0}"), *fs);
    job.SetJournalFolder(state.Folder());
    Reasons view;
    EXPECT_EQ(job.Run(view).Tally.Renamed, 1);
    EXPECT_EQ(view.lines, Strings{});
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_NE(seen[0].find("\nD ./\nM y/\n"), std::string::npos) << seen[0];
    EXPECT_EQ(seen[0].find("M y/m/"), std::string::npos) << seen[0];
    EXPECT_NE(seen[1].find("\nM y/\nM y/m/\n"), std::string::npos) << seen[1];
    EXPECT_TRUE(tree.Exists("y/m/a.txt"));
}

struct PlantRow {
    const char* name;
    Strings tree;
    std::string kind;  // the call before which the link is planted
    std::string at;    // where (below the tree), replacing what is there
    std::string newName;
};

class PlantedLink : public ::testing::TestWithParam<PlantRow> {};

// A link to a folder outside is planted where a folder of the new name is, just before the run
// makes it or opens it: the run refuses, and nothing goes outside.
TEST_P(PlantedLink, IsNeverFollowed) {
    const PlantRow& r = GetParam();
    TempTree outside;
    TempTree tree;
    for (const std::string& p : r.tree) tree.Add(p);
    ScriptedCalls calls;
    bool planted = false;
    calls.Before = [&](const std::string& Kind, const std::string& Name) {
        if (planted || Kind != r.kind || Name != r.at.substr(r.at.rfind('/') + 1)) return;
        planted = true;
        std::filesystem::remove_all(tree.Path(r.at));
        ASSERT_EQ(symlink(outside.Folder().c_str(), tree.Path(r.at).c_str()), 0);
    };
    const auto fs = MakeLinuxFileSystem(calls);
    Reasons view;
    EXPECT_EQ(TRenameJob(Extended(tree.Folder(), "a.txt", r.newName), *fs).Run(view).Tally.Renamed,
              0);
    EXPECT_TRUE(planted);
    EXPECT_EQ(view.lines, Strings{tree.Path("a.txt: ") + RefusalReason(TRefusal::LinkInPath)});
    EXPECT_TRUE(tree.Exists("a.txt"));
    EXPECT_EQ(outside.List(), Strings{});
}

INSTANTIATE_TEST_SUITE_P(
    Races, PlantedLink,
    ::testing::Values(PlantRow{"BeforeItIsMade", {"a.txt"}, "mkdir", "y", "y/{$0}"},
                      PlantRow{"BeforeTheDeeperOneIsMade", {"a.txt"}, "mkdir", "y/m", "y/m/{$0}"},
                      PlantRow{
                          "BeforeAFolderThereIsOpened", {"a.txt", "y/"}, "open", "y", "y/{$0}"}),
    [](const ::testing::TestParamInfo<PlantRow>& Info) { return std::string(Info.param.name); });

}  // namespace
}  // namespace tavrix
