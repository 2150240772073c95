#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <thread>
#include <tuple>

#include "platform/testing/ScriptedFileSystem.h"
#include "rename/RenameJob.h"
#include "support/Rows.h"
#include "support/TempTree.h"

namespace tavrix {
namespace {

using test::operator<<;

using test::TempTree;
using Strings = std::vector<std::string>;

// Records what a front end would show; with its stop box ticked, requests the stop after each
// handled entry, as the window does.
class RecordingView : public TJobObserver {
  public:
    void EntryDone(const TEntryOutcome& outcome, const TTally& tally) override {
        last = tally;
        if (outcome.Kind != TOutcomeKind::Unreadable) shown.push_back(outcome.OldPath());
        if (outcome.Kind != TOutcomeKind::Unreadable && stopBox) stop.request_stop();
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
            others.emplace_back(outcome.Other);
        }
    }
    void Finished(const TJobResult& r) override {
        result = r;
        ++finished;
    }

    Strings shown;
    Strings lines;
    Strings renames;  // "old path -> new name"
    Strings unchanged;
    Strings unreadable;  // "folder: reason"
    Strings refused;
    Strings others;  // the Other of each refused entry
    bool stopBox = false;
    std::stop_source stop;
    TTally last;  // the tally handed with the last outcome
    TJobResult result;
    int finished = 0;
};

// The job of Options, reported to View and stopped through its stop source.
TJobResult RunJob(const TRunOptions& Options, RecordingView& View,
                  FileSystem& Files = RealFileSystem()) {
    return TRenameJob(Options, Files).Run(View, View.stop.get_token());
}

// A dry run and then the run of Options, each on its own copy of the scripted tree that Script
// makes: what the plan foresaw next to what the run did.
struct PlanAndRun {
    PlanAndRun(const std::function<void(ScriptedFileSystem&)>& Script, TRunOptions Options) {
        Script(plannedFs);
        Script(renamedFs);
        Options.DryRun = true;
        planned = RunJob(Options, plan, plannedFs).Tally.Renamed;
        Options.DryRun = false;
        ran = RunJob(Options, run, renamedFs).Tally.Renamed;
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
    return RunJob({folder, oldPattern, newPattern, subFolders, false}, view).Tally.Renamed;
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
        RunRow{
            "NulRefused", {"a_b.txt"}, "*_*", std::string("{$1}\0{$2}", 9), false, {"a_b.txt"}, 0},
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
               1},
        // The long s (U+017F) is upper case 'S': a name that holds it is worked on as characters,
        // never as bytes, by the name test and by the new name alike.
        RunRow{"LongSIsAnS",
               {"ki\xC5\xBF.txt", "ki.txt"},
               "*s.txt",
               "{$1}z.txt",
               false,
               {"ki.txt", "kiz.txt"},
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

// The dry run foresees the second entry's skip too, though the name they aim at does not pass
// the name test (the real run need not remember it; the plan must).
TEST(RenameRun, TwoEntriesAimingAtOneNameArePlannedAsTheRunGoes) {
    const PlanAndRun both(
        [](ScriptedFileSystem& fs) {
            fs.AddEntry("/r/", "x1.txt", 0);
            fs.AddEntry("/r/", "x2.txt", 0);
        },
        {"/r", "x*.txt", "same.ini", false, false});
    EXPECT_EQ(both.ran, 1);
    EXPECT_EQ(both.planned, 1);
    EXPECT_EQ(both.plan.renames, both.run.renames);
    EXPECT_EQ(both.plan.refused, both.run.refused);
}

// Thousands of files whose new names the listing may show again, some of which pass the name
// test again: each file is renamed exactly once, into the name its old name gives.
struct OnceRow {
    const char* name;
    const char* oldPattern;
    const char* newPattern;
    const char* suffix;  // of every old name
    std::string (*expected)(const std::string& Stem);
};

class EachRenamedOnce : public ::testing::TestWithParam<OnceRow> {};

TEST_P(EachRenamedOnce, InThousandsOfFiles) {
    const OnceRow& r = GetParam();
    TempTree tree;
    constexpr int kFiles = 3000;
    for (int i = 0; i < kFiles; ++i)
        tree.Write("f" + std::to_string(i) + r.suffix, std::to_string(i));
    RecordingView view;
    EXPECT_EQ(RunRename(tree.Folder(), r.oldPattern, r.newPattern, false, view), kFiles);
    const Strings names = tree.List();
    ASSERT_EQ(names.size(), static_cast<size_t>(kFiles));
    for (const auto& n : names) {
        const std::string stem = "f" + tree.Read(n);
        ASSERT_EQ(n, r.expected(stem)) << "renamed more than once, or wrongly";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, EachRenamedOnce,
    ::testing::Values(
        OnceRow{"EveryNameAgain", "*", "{$1}.bak", "",
                [](const std::string& s) { return s + ".bak"; }},
        // New names that end as the old pattern does: the walk would rename them again.
        OnceRow{"SameEnd", "*.txt", "x{$1}.txt", ".txt",
                [](const std::string& s) { return "x" + s + ".txt"; }},
        OnceRow{"SameEndOtherCase", "*.TXT", "{$1}-1.txt", ".txt",
                [](const std::string& s) { return s + "-1.txt"; }},
        OnceRow{"EndLongerThanTheOldOne", "*t", "{$1}.tt", ".t",
                [](const std::string& s) { return s + "..tt"; }},
        // New names that can never pass: the usual case, nothing to remember.
        OnceRow{"OtherEnd", "*.txt", "{$1}.ini", ".txt",
                [](const std::string& s) { return s + ".ini"; }},
        OnceRow{"EndThatHoldsTheOldOne", "*.txt", "{$1}.txt.bak", ".txt",
                [](const std::string& s) { return s + ".txt.bak"; }}),
    test::RowName());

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

TEST(RenameRun, ARefusedMoveStillReadsTheStopBox) {
    ScriptedFileSystem fs;
    fs.AddEntry("/r/", "a.txt", 0);  // refused: a.ini exists
    fs.AddEntry("/r/", "a.ini", 0);
    fs.AddEntry("/r/", "b.txt", 0);
    RecordingView view;
    view.stopBox = true;
    const TJobResult result = RunJob({"/r", "*.txt", "{$1}.ini", false, false}, view, fs);
    EXPECT_EQ(view.refused.size(), 1u);
    EXPECT_TRUE(fs.Moves.empty()) << "b.txt comes after the stop";
    EXPECT_TRUE(result.Stopped);
    EXPECT_EQ(result.Tally.Renamed, 0);
    EXPECT_EQ(result.Tally.Skipped, 1);
}

TEST(RenameRun, DotFoldersAreNoHandledEntries) {
    TempTree tree;
    RecordingView view;
    view.stopBox = true;
    const TJobResult result = RunJob({tree.Root(), "*", "x", false, false}, view);
    EXPECT_TRUE(view.shown.empty());
    EXPECT_FALSE(result.Stopped) << "the stop box is read after handled entries only";
    EXPECT_EQ(result.Tally.Listed, 2) << "\".\" and \"..\" were listed";
    EXPECT_EQ(view.finished, 1);
}

// A move the plan finds refused frees nothing: "dx" cannot become "dxx" (taken), so "d", aiming
// at "dx", is refused too, as in the run.
TEST(RenameRun, DryRunKeepsTheNameOfARefusedMoveTaken) {
    const PlanAndRun both(
        [](ScriptedFileSystem& fs) {
            fs.AddEntry("/r/", "dx", 0);
            fs.AddEntry("/r/", "d", 0);
            fs.AddEntry("/r/", "dxx", 0);
        },
        {"/r", "*", "{$1}x", false, false});
    EXPECT_EQ(both.run.renames, (Strings{"/r/dxx -> dxxx"}));
    EXPECT_EQ(both.plan.renames, both.run.renames);
    EXPECT_EQ(both.plan.refused, both.run.refused);
    EXPECT_EQ(both.planned, 1);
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
    const TJobResult result = RunJob({"/r", "*.*", "{$1}.ini", true, false}, view, fs);
    EXPECT_EQ(view.renames, (Strings{"/r/a.txt -> a.ini", "/r/broken/c.txt -> c.ini"}));
    EXPECT_EQ(view.unchanged, Strings{"/r/b.ini"});
    EXPECT_EQ(view.refused,
              Strings{"/r/b.txt -> b.ini: an entry with the new name already exists"});
    EXPECT_EQ(view.unreadable, (Strings{"/r/locked/: " + std::generic_category().message(EACCES),
                                        "/r/broken/: " + std::generic_category().message(EIO)}));
    const TTally& t = result.Tally;
    EXPECT_EQ(std::tuple(t.Renamed, t.Unchanged, t.Skipped, t.Unreadable), std::tuple(2, 1, 1, 2));
    EXPECT_EQ(view.last.Unreadable, 2) << "the tally handed over with the last outcome";
    EXPECT_FALSE(result.Stopped);
    EXPECT_EQ(view.finished, 1);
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
    TJobResult firstResult;
    TJobResult secondResult;
    std::thread a([&] {
        firstResult = RunJob({first.Folder(), "*.txt", "{$1}.ini", false, false}, firstView);
    });
    std::thread b([&] {
        secondResult = RunJob({second.Folder(), "*.txt", "{$1}.md", false, false}, secondView);
    });
    a.join();
    b.join();
    EXPECT_EQ(firstResult.Tally.Renamed, 2000);
    EXPECT_EQ(secondResult.Tally.Renamed, 2000);
    for (const std::string& n : first.List()) EXPECT_TRUE(n.ends_with(".ini")) << n;
    for (const std::string& n : second.List()) EXPECT_TRUE(n.ends_with(".md")) << n;

    // An observer that waits for the stop, so the stop surely comes while the walk is under way.
    class WaitingView : public RecordingView {
      public:
        void Walking(const std::string&, const TTally&) override {
            if (++listed == 10) started.set_value();
            // Bounded: a slip that never stops the walk fails below instead of hanging.
            if (listed == 11) stopped.get_future().wait_for(std::chrono::seconds(30));
        }
        int listed = 0;
        std::promise<void> started;
        std::promise<void> stopped;
    } waiting;
    std::stop_source stop;
    TJobResult stoppedResult;
    std::thread worker([&] {
        stoppedResult = TRenameJob({first.Folder(), "*.ini", "{$1}.txt", false, false})
                            .Run(waiting, stop.get_token());
    });
    ASSERT_EQ(waiting.started.get_future().wait_for(std::chrono::seconds(30)),
              std::future_status::ready);
    stop.request_stop();
    waiting.stopped.set_value();
    worker.join();
    EXPECT_TRUE(stoppedResult.Stopped);
    // The stop came after the tenth entry, and at the latest during the eleventh.
    EXPECT_GE(stoppedResult.Tally.Listed, 10);
    EXPECT_LE(stoppedResult.Tally.Listed, 11) << "the walk ended after the entry in hand";
    EXPECT_LT(stoppedResult.Tally.Renamed, 2000) << "the run ended early";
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
    EXPECT_EQ(RunJob({tree.Folder(), "*", "{$1}_", true, true}, plan).Tally.Renamed, 3000);
    EXPECT_EQ(RunJob({tree.Folder(), "*", "{$1}_", true, false}, run).Tally.Renamed, 3000);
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

// A stop is honoured between entries that do not match too: a preview replaced while its walk
// lists only names it passes over ends at once, not at the end of the folder.
TEST(RenameRun, AStopEndsAWalkThroughNamesThatDoNotMatch) {
    ScriptedFileSystem fs;
    for (int i = 0; i < 100000; ++i) fs.AddEntry("/r/", "n" + std::to_string(i), 0);
    class StopAtTen : public RecordingView {
      public:
        void Walking(const std::string&, const TTally& Tally) override {
            if (Tally.Listed == 10) stop.request_stop();
        }
    } view;
    const TJobResult result = RunJob({"/r", "*.txt", "{$1}.md", false, true}, view, fs);
    EXPECT_TRUE(result.Stopped);
    EXPECT_EQ(result.Tally.Listed, 10);
    EXPECT_EQ(view.finished, 1);
}

// The names a run has produced are remembered per folder: a name produced in one folder never
// keeps an entry of that name in another folder from being renamed, in either order.
TEST(RenameRun, ProducedNamesAreTrackedPerFolder) {
    ScriptedFileSystem fs;
    fs.AddEntry("/r/", "a.txt", 0);  // produces a.md.txt in /r/
    fs.AddEntry("/r/", "s1", faDirectory);
    fs.AddEntry("/r/", "s2", faDirectory);
    fs.AddEntry("/r/", "s3", faDirectory);
    fs.AddEntry("/r/s1/", "a.md.txt", 0);  // the name produced in /r/, but another entry
    fs.AddEntry("/r/s2/", "a.txt", 0);     // produces a.md.txt in /r/s2/
    fs.AddEntry("/r/s3/", "a.md.txt", 0);  // the name produced in /r/s2/
    RecordingView view;
    const TJobResult result = RunJob({"/r", "*.txt", "{$1}.md.txt", true, false}, view, fs);
    EXPECT_EQ(view.renames, (Strings{"/r/a.txt -> a.md.txt", "/r/s1/a.md.txt -> a.md.md.txt",
                                     "/r/s2/a.txt -> a.md.txt", "/r/s3/a.md.txt -> a.md.md.txt"}));
    EXPECT_EQ(result.Tally.Renamed, 4);
}

// A new name the run will not use is the program's refusal; a taken name is the system's answer.
TEST(RenameRun, RefusalsAreKeptApartFromSystemErrors) {
    ScriptedFileSystem fs;
    fs.AddEntry("/r/", "a_b.txt", 0);  // to "a/b.txt": refused by the program
    fs.AddEntry("/r/", "c_d.txt", 0);  // to "c.d": it exists, refused by the file system
    fs.AddEntry("/r/", "c.d", 0);
    class Kinds : public TJobObserver {
      public:
        void EntryDone(const TEntryOutcome& Outcome, const TTally&) override {
            if (Outcome.Kind == TOutcomeKind::Skipped)
                seen.push_back(std::string(Outcome.Name) +
                               (Outcome.Refused() ? ": ours" : ": system"));
        }
        Strings seen;
    } kinds;
    TRenameJob({"/r", "a_*.txt", "a/{$1}", false, false}, fs).Run(kinds);
    TRenameJob({"/r", "c_*.txt", "c.{$1}", false, false}, fs).Run(kinds);
    EXPECT_EQ(kinds.seen, (Strings{"a_b.txt: ours", "c_d.txt: system"}));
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

INSTANTIATE_TEST_SUITE_P(
    Names, NewNameGuard,
    ::testing::Values(
        NameRow{"Plain", "a.txt", {}}, NameRow{"Empty", "", TRefusal::EmptyName},
        NameRow{"Dot", ".", TRefusal::DotName}, NameRow{"DotDot", "..", TRefusal::DotName},
        NameRow{"ThreeDotsAllowed", "...", {}}, NameRow{"Hidden", ".a", {}},
        NameRow{"Slash", "a/b", TRefusal::Separator},
        NameRow{"Nul", std::string("a\0b", 3), TRefusal::Nul}, NameRow{"Backslash", "a\\b", {}},
        // Names of a word and more, each place of them.
        NameRow{"LongPlain", "photo-2024-07.jpeg", {}},
        NameRow{"NulInTheFirstWord", std::string("phot\0-2024-07.jpeg", 18), TRefusal::Nul},
        NameRow{"NulLast", std::string("photo-2024.jpe\0", 15), TRefusal::Nul},
        NameRow{"SlashLast", "photo-2024.jpe/", TRefusal::Separator},
        NameRow{"SlashAfterANul", std::string("photo\0-2024/07.jpeg", 19), TRefusal::Separator}),
    test::RowName());

// A name told plain is neither escaped in the journal nor in a report: every byte value, in
// every place of names of every length up to three words, among neighbours at both ends of the
// printable range, against a look at each byte.
TEST(IsPrintableAsciiNoBackslash, TellsEveryByteThatNeedsAnEscape) {
    for (const char neighbour : {' ', '~', 'a'}) {
        for (size_t length = 1; length <= 24; ++length) {
            for (size_t at = 0; at < length; ++at) {
                for (int b = 0; b < 256; ++b) {
                    std::string bytes(length, neighbour);
                    bytes[at] = static_cast<char>(b);
                    ASSERT_EQ(IsPrintableAsciiNoBackslash(bytes),
                              b >= 0x20 && b < 0x7F && b != '\\')
                        << "byte " << b << " at " << at << " of " << length;
                }
            }
        }
    }
    EXPECT_TRUE(IsPrintableAsciiNoBackslash(""));
}

}  // namespace
}  // namespace tavrix

namespace tavrix {
namespace {

// The extended mode numbers in its own order, never the listing's: each folder's entries in
// natural order (or by capture date), the folders in natural order too.
TEST(ExtendedRun, NumbersInNaturalOrderWhateverTheListing) {
    ScriptedFileSystem fs;
    fs.AddEntry("/r/", "img10.jpg", 0);
    fs.AddEntry("/r/", "d10", faDirectory);
    fs.AddEntry("/r/", "img2.jpg", 0);
    fs.AddEntry("/r/", "d9", faDirectory);
    fs.AddEntry("/r/d10/", "img1.jpg", 0);
    fs.AddEntry("/r/d9/", "img1.jpg", 0);
    TExtendedOptions x;
    x.On = true;
    RecordingView view;
    RunJob({"/r", "img*.jpg", "{#}.jpg", true, false, x}, view, fs);
    EXPECT_EQ(view.renames, (Strings{"/r/img2.jpg -> 1.jpg", "/r/img10.jpg -> 2.jpg",
                                     "/r/d9/img1.jpg -> 3.jpg", "/r/d10/img1.jpg -> 4.jpg"}));
}

// The number of an entry: Start + Step * Index, held at the ends of 64 bits rather than wrapping
// round (which would be undefined and name files with numbers of the other sign); the bounds
// of --start and --step keep the 8,000,000,000th entry's number exact.
struct CounterRow {
    const char* name;
    int64_t start, step, index;
    int64_t expected;
};

class CounterAtTable : public ::testing::TestWithParam<CounterRow> {};

TEST_P(CounterAtTable, ExactOrHeldAtTheEnds) {
    const CounterRow& r = GetParam();
    TExtendedOptions x;
    x.Start = r.start;
    x.Step = r.step;
    EXPECT_EQ(CounterAt(x, r.index), r.expected);
}

constexpr int64_t kMax = INT64_MAX, kMin = INT64_MIN;
constexpr int64_t kE15 = 1'000'000'000'000'000;

INSTANTIATE_TEST_SUITE_P(
    Table, CounterAtTable,
    ::testing::Values(CounterRow{"First", 1, 1, 0, 1}, CounterRow{"Tenth", 1, 1, 9, 10},
                      CounterRow{"NegativeStep", 10, -2, 3, 4},
                      CounterRow{"ProductPastTheTop", kE15, kE15, 9300, kMax},
                      CounterRow{"ProductPastTheBottom", -kE15, -kE15, 9300, kMin},
                      CounterRow{"NegativeStepPastTheBottom", kE15, -kE15, 9300, kMin},
                      CounterRow{"SumPastTheTop", kMax, 1, 1, kMax},
                      CounterRow{"SumPastTheBottom", kMin, -1, 1, kMin},
                      CounterRow{"SumBackFromTheBottom", kMin, 1, 5, kMin + 5},
                      CounterRow{"ExactlyTheTop", kMax - 2, 1, 2, kMax},
                      CounterRow{"WithinTheBounds", kE15, kMaxCounterStep, 8'000'000'000,
                                 kE15 + 8'000'000'000'000'000'000},
                      CounterRow{"WithinTheBoundsDown", -kE15, -kMaxCounterStep, 8'000'000'000,
                                 -kE15 - 8'000'000'000'000'000'000}),
    test::RowName());

// By capture date, entries without one last (and skipped for {date}); ties by name.
TEST(ExtendedRun, CaptureDateOrderAndMissingDates) {
    ScriptedFileSystem fs;
    for (const char* name : {"c.jpg", "b.jpg", "a.jpg", "nodate.jpg"}) fs.AddEntry("/r/", name, 0);
    const auto day = [](int Day) {
        std::tm t{};
        t.tm_year = 124;
        t.tm_mon = 6;
        t.tm_mday = Day;
        return t;
    };
    fs.CaptureTimes["/r/c.jpg"] = day(1);
    fs.CaptureTimes["/r/b.jpg"] = day(3);
    fs.CaptureTimes["/r/a.jpg"] = day(3);
    TExtendedOptions x;
    x.On = true;
    x.Sort = TSortKey::Captured;
    RecordingView view;
    RunJob({"/r", "*.jpg", "{date:%d}-{#}.jpg", false, false, x}, view, fs);
    EXPECT_EQ(view.renames,
              (Strings{"/r/c.jpg -> 01-1.jpg", "/r/a.jpg -> 03-2.jpg", "/r/b.jpg -> 03-3.jpg"}));
    EXPECT_EQ(view.refused, Strings{"/r/nodate.jpg -> : it has no capture date"});
    x.Descending = true;
    ScriptedFileSystem again;
    for (const char* name : {"c.jpg", "b.jpg", "a.jpg", "nodate.jpg"})
        again.AddEntry("/r/", name, 0);
    again.CaptureTimes = fs.CaptureTimes;
    RecordingView backwards;
    RunJob({"/r", "*.jpg", "{#}.jpg", false, false, x}, backwards, again);
    EXPECT_EQ(backwards.renames, (Strings{"/r/b.jpg -> 1.jpg", "/r/a.jpg -> 2.jpg",
                                          "/r/c.jpg -> 3.jpg", "/r/nodate.jpg -> 4.jpg"}));
}

// Songs numbered by their track tag (natural order: 2 before 10), the one without a track last;
// each value read once an entry even when the pattern and the order both use it; an entry that
// lacks a value the pattern uses is skipped with the reason, never half named.
TEST(ExtendedRun, TrackOrderAndMissingTags) {
    ScriptedFileSystem fs;
    for (const char* name : {"a.mp3", "b.mp3", "c.mp3", "d.mp3"}) fs.AddEntry("/r/", name, 0);
    fs.ContentValues["/r/a.mp3"] = {{"tag:track", "10"}, {"tag:artist", "ABBA"}};
    fs.ContentValues["/r/b.mp3"] = {{"tag:track", "2"}, {"tag:artist", "AC/DC"}};
    fs.ContentValues["/r/c.mp3"] = {{"tag:artist", "Queen"}};
    fs.ContentValues["/r/d.mp3"] = {{"tag:track", "3"}};
    TExtendedOptions x;
    x.On = true;
    ASSERT_TRUE(SortFromWord("tag:track", x));
    EXPECT_EQ(x.Sort, TSortKey::Field);
    RecordingView view;
    RunJob({"/r", "*.mp3", "{#} {tag:artist}.mp3", false, false, x}, view, fs);
    EXPECT_EQ(view.renames, (Strings{"/r/b.mp3 -> 1 AC_DC.mp3", "/r/a.mp3 -> 3 ABBA.mp3",
                                     "/r/c.mp3 -> 4 Queen.mp3"}));
    EXPECT_EQ(view.refused, Strings{"/r/d.mp3 -> : it has no artist tag"});
    EXPECT_EQ(fs.ContentReads.size(), 8u);  // two keys, four entries

    ScriptedFileSystem again;
    for (const char* name : {"a.mp3", "b.mp3", "c.mp3", "d.mp3"}) again.AddEntry("/r/", name, 0);
    again.ContentValues = fs.ContentValues;
    x.Descending = true;
    RecordingView backwards;
    RunJob({"/r", "*.mp3", "{tag:track:3}.mp3", false, false, x}, backwards, again);
    EXPECT_EQ(backwards.renames,
              (Strings{"/r/a.mp3 -> 010.mp3", "/r/d.mp3 -> 003.mp3", "/r/b.mp3 -> 002.mp3"}));
    EXPECT_EQ(backwards.refused, Strings{"/r/c.mp3 -> : it has no track number"});
    EXPECT_EQ(again.ContentReads.size(), 4u);  // the order's key is the pattern's
}

// Each value the entry lacks names itself; a photo tag names its key beside the reason.
TEST(ExtendedRun, EveryMissingValueSaysWhich) {
    struct Row {
        const char* pattern;
        const char* reason;
        const char* other;
    };
    const Row rows[] = {
        {"{exif:Exif.Image.Model}", "it has no such metadata tag", "Exif.Image.Model"},
        {"{tag:album}", "it has no album tag", ""},
        {"{tag:title}", "it has no title tag", ""},
        {"{tag:year}", "it has no year tag", ""},
        {"{tag:genre}", "it has no genre tag", ""},
        {"{pdf:title}", "it has no document title", ""},
        {"{pdf:author}", "it has no document author", ""},
        {"{pdf:pages}", "it is no document whose pages can be counted", ""},
        {"{hash:md5}", "it is no file whose content can be read", ""},
        {"{ext}", "its name has no extension", ""},
        {"{size}", "it is a folder, which has no size", ""},
    };
    for (const Row& r : rows) {
        ScriptedFileSystem fs;
        fs.AddEntry("/r/", "f", faDirectory);
        TExtendedOptions x;
        x.On = true;
        RecordingView view;
        RunJob({"/r", "f", r.pattern, false, false, x}, view, fs);
        EXPECT_EQ(view.refused, Strings{std::string("/r/f -> : ") + r.reason}) << r.pattern;
        EXPECT_EQ(view.others, Strings{r.other}) << r.pattern;
    }
}

// {parent} is the folder's own name, at every level; the chosen folder "/" has none.
TEST(ExtendedRun, ParentIsTheFoldersName) {
    ScriptedFileSystem fs;
    fs.AddEntry("/r/", "a.jpg", 0);
    fs.AddEntry("/r/", "Rome", faDirectory);
    fs.AddEntry("/r/Rome/", "b.jpg", 0);
    TExtendedOptions x;
    x.On = true;
    RecordingView view;
    RunJob({"/r", "*.jpg", "{parent}_{$1}.jpg", true, false, x}, view, fs);
    EXPECT_EQ(view.renames, (Strings{"/r/a.jpg -> r_a.jpg", "/r/Rome/b.jpg -> Rome_b.jpg"}));
}

// The stop box is read after each handled entry, also when a folder is handled as a whole.
TEST(ExtendedRun, StopsAfterTheEntryInHand) {
    ScriptedFileSystem fs;
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) fs.AddEntry("/r/", name, 0);
    TExtendedOptions x;
    x.On = true;
    RecordingView view;
    view.stopBox = true;
    const TJobResult result = RunJob({"/r", "*.txt", "{#}.txt", false, false, x}, view, fs);
    EXPECT_EQ(view.renames, Strings{"/r/a.txt -> 1.txt"});
    EXPECT_TRUE(result.Stopped);
}

// Inside a chain too: after the entry in hand, the rest of the chain keeps its names.
TEST(ExtendedRun, StopsInsideAChain) {
    ScriptedFileSystem fs;
    for (const char* name : {"1", "2", "3"}) fs.AddEntry("/r/", name, 0);
    TExtendedOptions x;
    x.On = true;
    x.Start = 2;
    RecordingView view;
    view.stopBox = true;
    const TJobResult result = RunJob({"/r", "*", "{#}", false, false, x}, view, fs);
    EXPECT_EQ(view.renames, Strings{"/r/3 -> 4"});
    EXPECT_EQ(fs.Moves.size(), 1u);
    EXPECT_TRUE(result.Stopped);
}

// A stop during a cycle: the cycle is carried out whole once begun, so that no entry is left
// under a temporary name; the next cycle is not begun.
TEST(ExtendedRun, AStopInsideACycleFinishesTheCycle) {
    ScriptedFileSystem fs;
    for (const char* name : {"a.b", "b.a", "c.d", "d.c"}) fs.AddEntry("/r/", name, 0);
    TExtendedOptions x;
    x.On = true;
    RecordingView view;
    view.stopBox = true;
    const TJobResult result = RunJob({"/r", "*.*", "{$2}.{$1}", false, false, x}, view, fs);
    EXPECT_EQ(view.renames, (Strings{"/r/b.a -> a.b", "/r/a.b -> b.a"}));
    ASSERT_EQ(fs.Moves.size(), 3u) << "aside, the other entry, back";
    EXPECT_EQ(fs.Moves[0].first, "/r/a.b");
    EXPECT_EQ(fs.Moves[2].second, "/r/b.a");
    EXPECT_TRUE(result.Stopped);
}

// Patterns the extended mode cannot use refuse the whole run: nothing is listed or moved.
TEST(ExtendedRun, AnUnusablePatternRefusesTheRun) {
    ScriptedFileSystem fs;
    fs.AddEntry("/r/", "a.txt", 0);
    TExtendedOptions x;
    x.On = true;
    RecordingView view;
    const TJobResult result = RunJob({"/r", "*.txt", "{$2}.txt", false, false, x}, view, fs);
    EXPECT_TRUE(result.Refused);
    EXPECT_EQ(result.Refused.Words,
              "NEW_PATTERN: {$2}, but the old pattern has only 1 capture, at character 1");
    EXPECT_TRUE(fs.Opened.empty());
    EXPECT_EQ(view.finished, 1);
}

}  // namespace
}  // namespace tavrix

namespace tavrix {
namespace {

using test::operator<<;

class WindowsNameRules : public ::testing::TestWithParam<NameRow> {};

TEST_P(WindowsNameRules, RefuseWhatFatExfatNtfsAndSmbCannotHold) {
    EXPECT_EQ(CheckNameRules(TNameRules::Windows, GetParam().newName), GetParam().expected);
    EXPECT_EQ(CheckNameRules(TNameRules::Posix, GetParam().newName), std::error_code())
        << "any name but / and NUL elsewhere";
}

INSTANTIATE_TEST_SUITE_P(
    Names, WindowsNameRules,
    ::testing::Values(NameRow{"Plain", "photo 1.jpg", {}},
                      NameRow{"Colon", "a:b.txt", TRefusal::ForbiddenCharacter},
                      NameRow{"Question", "a?.txt", TRefusal::ForbiddenCharacter},
                      NameRow{"Star", "*.txt", TRefusal::ForbiddenCharacter},
                      NameRow{"Quote", "say \"hi\"", TRefusal::ForbiddenCharacter},
                      NameRow{"Backslash", "a\\b", TRefusal::ForbiddenCharacter},
                      NameRow{"Pipe", "a|b", TRefusal::ForbiddenCharacter},
                      NameRow{"Angles", "<a>", TRefusal::ForbiddenCharacter},
                      NameRow{"Control", "a\tb", TRefusal::ForbiddenCharacter},
                      NameRow{"TrailingDot", "a.", TRefusal::TrailingDotOrSpace},
                      NameRow{"TrailingSpace", "a ", TRefusal::TrailingDotOrSpace},
                      NameRow{"InnerDotsAndSpaces", "a. b .c", {}},
                      NameRow{"Nul", "NUL", TRefusal::DeviceName},
                      NameRow{"NulWithExtension", "nul.txt", TRefusal::DeviceName},
                      NameRow{"ConTwoExtensions", "Con.tar.gz", TRefusal::DeviceName},
                      NameRow{"Com1", "COM1.log", TRefusal::DeviceName},
                      NameRow{"Lpt9", "lpt9", TRefusal::DeviceName},
                      NameRow{"Com0IsAName", "COM0", {}}, NameRow{"Com10IsAName", "COM10.txt", {}},
                      NameRow{"ConInsideAName", "console.txt", {}},
                      NameRow{"Unicode", "été – ok.txt", {}}),
    test::RowName());

// Both modes, the dry run and the run: such a name is skipped with its reason before the move.
TEST(WindowsNameRules, SkippedByThePlanAndTheRunAlike) {
    for (const bool extended : {false, true}) {
        for (const bool dry : {true, false}) {
            ScriptedFileSystem fs;
            fs.Rules = TNameRules::Windows;
            fs.AddEntry("/r/", "a.txt", 0);
            fs.AddEntry("/r/", "b.txt", 0);
            TExtendedOptions x;
            x.On = extended;
            RecordingView view;
            RunJob({"/r", "a.txt", "a:b.txt", false, dry, x}, view, fs);
            RunJob({"/r", "b.txt", "b.txt.", false, dry, x}, view, fs);
            EXPECT_EQ(view.refused.size(), 2u);
            EXPECT_NE(view.refused[0].find("allows none of"), std::string::npos) << view.refused[0];
            EXPECT_NE(view.refused[1].find("ends in a dot"), std::string::npos) << view.refused[1];
            EXPECT_TRUE(fs.Moves.empty());
        }
    }
}

// --replace-invalid: on a file system of Windows's rules the characters it cannot hold are
// replaced and a trailing dot dropped instead of the entry being skipped, in both modes, in the
// dry run and the run alike; a device name is still refused.
TEST(ReplaceInvalidRun, ReplacesWhatTheFolderCannotHold) {
    for (const bool extended : {false, true}) {
        for (const bool dry : {true, false}) {
            ScriptedFileSystem fs;
            fs.Rules = TNameRules::Windows;
            fs.AddEntry("/r/", "a.txt", 0);
            fs.AddEntry("/r/", "b.txt", 0);
            fs.AddEntry("/r/", "d.txt", 0);
            TExtendedOptions x;
            x.On = extended;
            RecordingView view;
            TRunOptions colon{"/r", "a.txt", "a:b?.txt", false, dry, x};
            colon.ReplaceInvalidOn = true;
            colon.ReplaceInvalid = "_";
            RunJob(colon, view, fs);
            TRunOptions dot{"/r", "b.txt", "c.txt. .", false, dry, x};
            dot.ReplaceInvalidOn = true;
            dot.ReplaceInvalid = "-";
            RunJob(dot, view, fs);
            TRunOptions device{"/r", "d.txt", "NUL.txt", false, dry, x};
            device.ReplaceInvalidOn = true;
            device.ReplaceInvalid = "-";
            RunJob(device, view, fs);
            EXPECT_EQ(view.renames,
                      (std::vector<std::string>{"/r/a.txt -> a_b_.txt", "/r/b.txt -> c.txt"}))
                << extended << dry;
            ASSERT_EQ(view.refused.size(), 1u);
            EXPECT_NE(view.refused[0].find("NUL.txt"), std::string::npos);
        }
    }
}

}  // namespace
}  // namespace tavrix
