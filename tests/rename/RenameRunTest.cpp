#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <future>
#include <thread>

#include "platform/testing/ScriptedFileSystem.h"
#include "rename/RenameRun.h"
#include "support/Rows.h"
#include "support/TempTree.h"

namespace tavrix {
namespace {

using test::operator<<;

using test::TempTree;
using Strings = std::vector<std::string>;

// Records what a front end would show.
class RecordingView : public TRunView {
  public:
    void ShowEntry(const std::string& dir, const std::string& name) override {
        shown.push_back(dir + name);
    }
    void EntryHandled(const TEntryOutcome& outcome) override {
        if (outcome.Kind == TOutcomeKind::Renamed) {
            lines.push_back(outcome.OldPath());
            renames.push_back(outcome.OldPath() + " -> " + std::string(outcome.NewName));
        } else if (outcome.Kind == TOutcomeKind::Unchanged) {
            unchanged.push_back(outcome.OldPath());
        } else if (outcome.Kind == TOutcomeKind::Unreadable) {
            unreadable.push_back(std::string(outcome.Directory) + ": " +
                                 RefusalReason(outcome.Reason));
        } else {
            refused.push_back(outcome.OldPath() + " -> " + std::string(outcome.NewName) + ": " +
                              RefusalReason(outcome.Reason));
        }
    }
    bool StopRequested() override { return stopBox; }
    void ProcessMessages() override { ++pumps; }

    Strings shown;
    Strings lines;
    Strings renames;  // "old path -> new name"
    Strings unchanged;
    Strings unreadable;  // "folder: reason"
    Strings refused;
    bool stopBox = false;
    int pumps = 0;
};

// A dry run and then the run of Options, each on its own copy of the scripted tree that Script
// makes: what the plan foresaw next to what the run did.
struct PlanAndRun {
    PlanAndRun(const std::function<void(ScriptedFileSystem&)>& Script, TRunOptions Options) {
        Script(plannedFs);
        Script(renamedFs);
        Options.DryRun = true;
        planned = TRenameRun(Options, plan, plannedFs).Execute();
        Options.DryRun = false;
        ran = TRenameRun(Options, run, renamedFs).Execute();
    }
    ScriptedFileSystem plannedFs;
    ScriptedFileSystem renamedFs;
    RecordingView plan;
    RecordingView run;
    int32_t planned = 0;
    int32_t ran = 0;
};

// The run as both front ends start it.
int32_t RunRename(const std::string& folder, const std::string& oldPattern,
                  const std::string& newPattern, bool subFolders, RecordingView& view) {
    TRenameRun run({folder, oldPattern, newPattern, subFolders, false}, view);
    return run.Execute();
}

// Every file's content is the path it was created under; the contents must all survive.
Strings ContentSet(const TempTree& tree) {
    Strings out;
    for (const auto& entry : tree.Contents()) out.push_back(entry.substr(entry.find('=') + 1));
    std::sort(out.begin(), out.end());
    return out;
}

struct RunRow {
    const char* name;
    Strings tree;
    std::string oldPattern;
    std::string newPattern;
    bool subFolders;
    Strings expectedTree;
    int32_t expectedCount;
};

class RenameRunTable : public ::testing::TestWithParam<RunRow> {};

TEST_P(RenameRunTable, RenamesInPlaceAndLosesNothing) {
    const RunRow& r = GetParam();
    TempTree tree;
    for (const auto& p : r.tree) tree.Add(p);
    const Strings before = ContentSet(tree);
    RecordingView view;
    const std::string folder = tree.Folder();
    EXPECT_EQ(RunRename(folder, r.oldPattern, r.newPattern, r.subFolders, view), r.expectedCount);
    EXPECT_EQ(tree.List(), r.expectedTree);
    EXPECT_EQ(ContentSet(tree), before) << "every file keeps its content";
    EXPECT_EQ(view.lines.size(), static_cast<size_t>(r.expectedCount));
}

INSTANTIATE_TEST_SUITE_P(
    Behaviour, RenameRunTable,
    ::testing::Values(
        RunRow{"NoMatch", {"a.txt"}, "*.doc", "{$1}.pdf", false, {"a.txt"}, 0},
        RunRow{"EmptyOldPattern", {"a.txt"}, "", "x", false, {"a.txt"}, 0},
        RunRow{"OneRenamed", {"a.txt", "b.doc"}, "*.txt", "{$1}.ini", false, {"a.ini", "b.doc"}, 1},
        RunRow{"DotEntriesIgnoredWithStar", {"a"}, "*", "{$1}.bak", false, {"a.bak"}, 1},
        RunRow{"FolderRenamedAndNotEntered",
               {"dir/dir.txt"},
               "dir*",
               "x{$1}",
               true,
               {"x/", "x/dir.txt"},
               1},
        RunRow{"NameBeginningWithDot",
               {".hidden.txt"},
               "*.txt",
               "{$1}.ini",
               false,
               {".hidden.ini"},
               1},
        // An entry that the patterns give its own name back is unchanged: not moved, not counted.
        RunRow{"SameNameUnchanged", {"a.txt"}, "*.txt", "{$1}.txt", false, {"a.txt"}, 0},
        RunRow{"QuestionCapturesNothing",
               {"IMG_0001-edit.JPG"},
               "IMG_000?-edit.JPG",
               "X{$1}.JPG",
               false,
               {"IMG_0001-edit.JPG"},
               0},
        RunRow{"OnlyStarsMatchNothing", {"a", "b"}, "**", "x", false, {"a", "b"}, 0},
        RunRow{"SubfoldersOnlyWhenAsked",
               {"sub/a.txt"},
               "*.txt",
               "{$1}.ini",
               false,
               {"sub/", "sub/a.txt"},
               0},
        RunRow{"SubfoldersWalked",
               {"sub/deep/a.txt", "b.txt"},
               "*.txt",
               "{$1}.ini",
               true,
               {"b.ini", "sub/", "sub/deep/", "sub/deep/a.ini"},
               2},
        RunRow{"CaseIgnoredCaptureKeepsCase",
               {"HOLIDAY.JPG"},
               "*.jpg",
               "{$1}.jpeg",
               false,
               {"HOLIDAY.jpeg"},
               1},
        RunRow{"ExistingFileNeverReplaced",
               {"a.txt", "a.ini"},
               "*.txt",
               "{$1}.ini",
               false,
               {"a.ini", "a.txt"},
               0},
        RunRow{"ExistingFolderNeverReplaced",
               {"a.txt", "a.ini/"},
               "*.txt",
               "{$1}.ini",
               false,
               {"a.ini/", "a.txt"},
               0},
        RunRow{"SeparatorRefused", {"a_b.txt"}, "*_*", "{$1}/{$2}", false, {"a_b.txt"}, 0},
        RunRow{"DotDotRefused", {"a.txt"}, "*.txt", "..", false, {"a.txt"}, 0},
        RunRow{"DotRefused", {"a.txt"}, "*.txt", ".", false, {"a.txt"}, 0},
        RunRow{"EmptyNewNameRefused", {"x.txt"}, "*.txt", "", false, {"x.txt"}, 0},
        RunRow{"ParentEscapeRefused", {"a.txt"}, "*.txt", "../{$1}.txt", false, {"a.txt"}, 0},
        RunRow{"InvalidUtf8Kept",
               {"\xFF\xFE-IMG_1.JPG"},
               "*IMG_*.JPG",
               "{$1}P{$2}.jpg",
               false,
               {"\xFF\xFE-P1.jpg"},
               1},
        RunRow{"NewlineKept", {"a\nb.txt"}, "*.txt", "{$1}.ini", false, {"a\nb.ini"}, 1},
        RunRow{"LeadingDashKept", {"-rf.txt"}, "*.txt", "{$1}.ini", false, {"-rf.ini"}, 1},
        RunRow{"LeadingBlankKept", {" lead.txt"}, "*.txt", "{$1}.ini", false, {" lead.ini"}, 1},
        RunRow{"AccentedNames",
               {"\xC3\x89T\xC3\x89.jpg"},
               "*.JPG",
               "{$1}.png",
               false,
               {"\xC3\x89T\xC3\x89.png"},
               1}),
    test::RowName());

TEST(RenameRun, TwoEntriesAimingAtOneNameLeaveBothFilesIntact) {
    TempTree tree{"x1.txt", "x2.txt"};
    const Strings before = ContentSet(tree);
    RecordingView view;
    const std::string folder = tree.Folder();
    EXPECT_EQ(RunRename(folder, "x*.txt", "same.txt", false, view), 1);
    // The listing order decides which one wins; the other keeps its name.
    const Strings names = tree.List();
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], "same.txt");
    EXPECT_TRUE(names[1] == "x1.txt" || names[1] == "x2.txt") << names[1];
    EXPECT_EQ(ContentSet(tree), before);
    ASSERT_EQ(view.refused.size(), 1u);
    EXPECT_NE(view.refused[0].find("already exists"), std::string::npos);
}

TEST(RenameRun, FiveThousandFilesEachRenamedExactlyOnce) {
    TempTree tree;
    for (int i = 0; i < 5000; ++i) tree.Write("f" + std::to_string(i), std::to_string(i));
    RecordingView view;
    const std::string folder = tree.Folder();
    EXPECT_EQ(RunRename(folder, "*", "{$1}.bak", false, view), 5000);
    const Strings names = tree.List();
    ASSERT_EQ(names.size(), 5000u);
    for (const auto& n : names) {
        ASSERT_EQ(n.size() - n.find(".bak"), 4u) << n << " renamed more than once";
        ASSERT_EQ(tree.Read(n), n.substr(1, n.size() - 5)) << "content of " << n;
    }
}

TEST(RenameRun, StopBoxTickedBeforeEndsAfterFirstHandledEntry) {
    TempTree tree{"a.txt", "b.txt", "c.txt"};
    RecordingView view;
    view.stopBox = true;
    const std::string folder = tree.Folder();
    EXPECT_EQ(RunRename(folder, "*.txt", "{$1}.ini", false, view), 1);
    EXPECT_EQ(view.shown.size(), 1u);
    const Strings names = tree.List();
    EXPECT_EQ(std::count_if(names.begin(), names.end(),
                            [](const std::string& n) { return n.ends_with(".ini"); }),
              1);
}

TEST(RenameRun, RefusedMoveStillReadsStopAndPumps) {
    TempTree tree{"a.txt", "a.ini"};
    RecordingView view;
    view.stopBox = true;
    TRenameRun run({tree.Root(), "*.txt", "{$1}.ini", false, false}, view);
    bool stop = false;
    run.HandleFoundEntry(tree.Root(), TSearchRec{"a.txt", 0, 0, 0}, stop);
    EXPECT_TRUE(stop);
    EXPECT_EQ(view.pumps, 1);
    EXPECT_EQ(view.refused.size(), 1u);
    EXPECT_EQ(run.Renamed(), 0);
}

TEST(RenameRun, DotFoldersSkippedWithoutAnyEffect) {
    TempTree tree;
    RecordingView view;
    view.stopBox = true;
    TRenameRun run({tree.Root(), "*", "x", false, false}, view);
    for (const char* name : {".", ".."}) {
        bool stop = false;
        run.HandleFoundEntry(tree.Root(), TSearchRec{name, faDirectory, 0, 0}, stop);
        EXPECT_FALSE(stop) << name;
    }
    EXPECT_EQ(view.pumps, 0);
    EXPECT_TRUE(view.shown.empty());
}

// The listing order is fixed by the scripted file system: "dx" comes first and frees its name,
// which "d" then takes. The plan must foresee that, whatever a real file system's order.
TEST(RenameRun, DryRunPlansAChainInOneFolderAsTheRunMakesIt) {
    const PlanAndRun both(
        [](ScriptedFileSystem& fs) {
            fs.AddEntry("/r/", "dx", 0);
            fs.AddEntry("/r/", "d", 0);
        },
        {"/r", "*", "{$1}x", false, false});
    EXPECT_EQ(both.planned, 2);
    EXPECT_EQ(both.ran, 2);
    EXPECT_EQ(both.plan.renames, (Strings{"/r/dx -> dxx", "/r/d -> dx"}));
    EXPECT_EQ(both.plan.renames, both.run.renames);
    EXPECT_EQ(both.plan.refused, both.run.refused);
    EXPECT_TRUE(both.plannedFs.Moves.empty()) << "a dry run moves nothing";
}

// Every outcome reaches the view, and the run counts each kind.
TEST(RenameRun, ReportsEveryOutcomeAndCountsEachKind) {
    ScriptedFileSystem fs;
    fs.AddEntry("/r/", "a.txt", 0);  // renamed
    fs.AddEntry("/r/", "b.txt", 0);  // skipped: b.ini exists
    fs.AddEntry("/r/", "b.ini", 0);  // unchanged
    fs.AddEntry("/r/", "locked", faDirectory);
    fs.AddEntry("/r/", "broken", faDirectory);
    fs.AddEntry("/r/broken/", "c.txt", 0);
    fs.AddEntry("/r/broken/", "d.txt", 0);
    fs.Folders["/r/locked/"].OpenError = EACCES;
    fs.Folders["/r/broken/"].FailAfter = 1;
    RecordingView view;
    TRenameRun run({"/r", "*.*", "{$1}.ini", true, false}, view, fs);
    EXPECT_EQ(run.Execute(), 2);
    EXPECT_EQ(view.renames, (Strings{"/r/a.txt -> a.ini", "/r/broken/c.txt -> c.ini"}));
    EXPECT_EQ(view.unchanged, Strings{"/r/b.ini"});
    EXPECT_EQ(view.refused,
              Strings{"/r/b.txt -> b.ini: an entry with the new name already exists"});
    EXPECT_EQ(view.unreadable, (Strings{"/r/locked/: " + std::generic_category().message(EACCES),
                                        "/r/broken/: " + std::generic_category().message(EIO)}));
    EXPECT_EQ(run.Renamed(), 2);
    EXPECT_EQ(run.Unchanged(), 1);
    EXPECT_EQ(run.Skipped(), 1);
    EXPECT_EQ(run.Unreadable(), 2);
}

// Nothing in the engine, the finder or the platform layer is shared between runs: two runs go on
// in two threads at once, each renaming exactly its own tree, and a run in a worker thread can be
// stopped from another thread.
TEST(RenameRun, RunsInWorkerThreadsAndStopsFromAnother) {
    TempTree first;
    TempTree second;
    for (int i = 0; i < 2000; ++i) {
        first.Write("a" + std::to_string(i) + ".txt", "");
        second.Write("b" + std::to_string(i) + ".txt", "");
    }
    RecordingView firstView;
    RecordingView secondView;
    TRenameRun firstRun({first.Folder(), "*.txt", "{$1}.ini", false, false}, firstView);
    TRenameRun secondRun({second.Folder(), "*.txt", "{$1}.md", false, false}, secondView);
    std::thread a([&] { firstRun.Execute(); });
    std::thread b([&] { secondRun.Execute(); });
    a.join();
    b.join();
    EXPECT_EQ(firstRun.Renamed(), 2000);
    EXPECT_EQ(secondRun.Renamed(), 2000);
    for (const std::string& n : first.List()) EXPECT_TRUE(n.ends_with(".ini")) << n;
    for (const std::string& n : second.List()) EXPECT_TRUE(n.ends_with(".md")) << n;

    // A view that waits for the stop, so the stop surely comes while the walk is under way.
    class WaitingView : public RecordingView {
      public:
        void ProcessMessages() override {
            if (++pumps == 10) started.set_value();
            if (pumps == 11) stopped.get_future().wait();
        }
        std::promise<void> started;
        std::promise<void> stopped;
    } waiting;
    TRenameRun stoppable({first.Folder(), "*.ini", "{$1}.txt", false, false}, waiting);
    std::thread worker([&] { stoppable.Execute(); });
    waiting.started.get_future().wait();
    stoppable.Stop();
    waiting.stopped.set_value();
    worker.join();
    EXPECT_LT(stoppable.Renamed(), 2000) << "the run ended early";
    EXPECT_EQ(first.List().size(), 2000u) << "nothing lost";
}

// A listing can show a folder that the run has just renamed once more, under its new name. The
// walk never enters it: entries inside a renamed folder are not renamed, so the dry run (which
// renames nothing and sees no such second showing) and the run agree.
TEST(RenameRun, AFolderShownAgainUnderItsNewNameIsNotEntered) {
    const PlanAndRun both(
        [](ScriptedFileSystem& fs) {
            fs.ListsMovedEntriesAgain = true;
            fs.AddEntry("/r/", "d1", faDirectory);
            fs.AddEntry("/r/", "d2", faDirectory);
            fs.AddEntry("/r/d1/", "x", 0);
            fs.AddEntry("/r/d2/", "y", 0);
        },
        {"/r", "*", "{$1}_", true, false});
    EXPECT_EQ(both.run.renames, (Strings{"/r/d1 -> d1_", "/r/d2 -> d2_"}));
    EXPECT_EQ(both.plan.renames, both.run.renames);
    EXPECT_EQ(both.renamedFs.Moves.size(), 2u);
    EXPECT_TRUE(both.run.unreadable.empty()) << "the old paths are gone, as they should be";
}

// The same on the real file system, with enough folders that its listing order can show renamed
// ones again.
TEST(RenameRun, ThousandsOfRenamedFoldersAreNeverEntered) {
    TempTree tree;
    for (int i = 0; i < 3000; ++i) tree.Write("f" + std::to_string(10000 + i) + "/in", "");
    RecordingView plan;
    RecordingView run;
    EXPECT_EQ(TRenameRun({tree.Folder(), "*", "{$1}_", true, true}, plan).Execute(), 3000);
    EXPECT_EQ(TRenameRun({tree.Folder(), "*", "{$1}_", true, false}, run).Execute(), 3000);
    EXPECT_EQ(run.lines.size(), 3000u);
    EXPECT_TRUE(tree.Exists("f10000_/in")) << "nothing inside a renamed folder is renamed";
}

TEST(RenameRun, ResultLinesAreOldFullPathsInRenamingOrder) {
    TempTree tree{"a.txt", "sub/b.txt"};
    RecordingView view;
    const std::string folder = tree.Folder();
    RunRename(folder, "*.txt", "{$1}.ini", true, view);
    EXPECT_EQ(view.lines, (Strings{tree.Path("a.txt"), tree.Path("sub/b.txt")}));
}

struct NameRow {
    const char* name;
    std::string newName;
    std::error_code expected;
};

class NewNameGuard : public ::testing::TestWithParam<NameRow> {};

TEST_P(NewNameGuard, RefusesNamesThatLeaveTheFolder) {
    EXPECT_EQ(CheckNewName(GetParam().newName), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Names, NewNameGuard,
                         ::testing::Values(NameRow{"Plain", "a.txt", {}},
                                           NameRow{"Empty", "", TRefusal::EmptyName},
                                           NameRow{"Dot", ".", TRefusal::DotName},
                                           NameRow{"DotDot", "..", TRefusal::DotName},
                                           NameRow{"ThreeDotsAllowed", "...", {}},
                                           NameRow{"Hidden", ".a", {}},
                                           NameRow{"Slash", "a/b", TRefusal::Separator},
                                           NameRow{"Nul", std::string("a\0b", 3), TRefusal::Nul},
                                           NameRow{"Backslash", "a\\b", {}}),
                         test::RowName());

}  // namespace
}  // namespace tavrix
