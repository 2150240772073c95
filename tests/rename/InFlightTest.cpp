// Folders worked on side by side (TRunOptions::InFlight above one, as on FUSE and network mounts
// and on local disks of a machine with processors to spare)
// against the walk one folder at a time: the same outcomes told in the same order with the same
// running counts, the same tree afterwards, the same moves journaled (in each folder in the same
// order), and an undo that brings back the very tree the run began with.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <map>
#include <sstream>

#include <thread>

#include "platform/SysCalls.h"
#include "platform/testing/GatedFileSystem.h"
#include "rename/Journal.h"
#include "rename/RenameJob.h"
#include "support/Problems.h"
#include "support/ScriptedCalls.h"
#include "support/TempTree.h"

namespace tavrix {
namespace {

using test::TempTree;
using Strings = std::vector<std::string>;

// Every call, in order, with the tally it came with; paths relative to the chosen folder.
class Transcript : public TJobObserver {
  public:
    explicit Transcript(std::string Root) : root_(std::move(Root)) {}
    void EntryDone(const TEntryOutcome& Outcome, const TTally& Tally) override {
        std::ostringstream line;
        line << static_cast<int>(Outcome.Kind) << " " << Relative(Outcome.Directory) << Outcome.Name
             << " -> " << Outcome.NewName << " ["
             << (Outcome.Reason ? RefusalReason(Outcome.Reason) : "") << "] "
             << Relative(Outcome.Other) << " " << Counts(Tally);
        lines.push_back(line.str());
    }
    void Walking(const std::string& Folder, const TTally& Tally) override {
        lines.push_back("walking " + Relative(Folder) + " " + Counts(Tally));
    }
    void Warning(const std::string& Message) override { lines.push_back("warning " + Message); }
    void Finished(const TJobResult& Result) override {
        lines.push_back("finished " + Counts(Result.Tally) + (Result.Stopped ? " stopped" : ""));
        journal = Result.JournalPath;
    }

    Strings lines;
    std::string journal;

  private:
    std::string Relative(std::string_view Path) const {
        std::string p(Path);
        const size_t at = p.find(root_);
        if (at != std::string::npos) p.replace(at, root_.size(), "./");
        return p;
    }
    static std::string Counts(const TTally& T) {
        return std::to_string(T.Renamed) + "/" + std::to_string(T.Unchanged) + "/" +
               std::to_string(T.Skipped) + "/" + std::to_string(T.Unreadable) + "/" +
               std::to_string(T.Listed);
    }
    std::string root_;
};

struct InFlightRow {
    const char* name;
    std::string oldPattern;
    std::string newPattern;
    TExtendedOptions extended;
    bool dryRun;
    TFilterOptions filters;
};

TFilterOptions Filtered(std::vector<std::string> Exclude, int MaxDepth) {
    TFilterOptions f;
    f.Exclude = std::move(Exclude);
    f.MaxDepth = MaxDepth;
    return f;
}

std::ostream& operator<<(std::ostream& Out, const InFlightRow& Row) {
    return Out << Row.name;
}

// Forty folders (some nested, some named so that the run renames them), files that move, files
// that keep their names, targets already taken, and a pair of names that swap in the extended
// mode.
void MakeLibrary(TempTree& Tree) {
    for (int d = 0; d < 40; ++d) {
        const std::string folder =
            (d % 5 == 0 ? "album" : "trip") + std::to_string(d) + (d % 7 == 3 ? ".txt/" : "/");
        for (int f = 1; f <= 12; ++f) Tree.Add(folder + "img" + std::to_string(f) + ".txt");
        Tree.Add(folder + "img1.ini");  // taken: img1.txt cannot move there
        Tree.Add(folder + "notes.md");
        if (d % 4 == 0) Tree.Add(folder + "deeper/more/img" + std::to_string(d) + ".txt");
    }
    Tree.Add("top.txt");
}

class InFlight : public ::testing::TestWithParam<InFlightRow> {};

TEST_P(InFlight, ChangesNothingButTheTime) {
    const InFlightRow& row = GetParam();
    TempTree one;
    TempTree many;
    MakeLibrary(one);
    MakeLibrary(many);
    const Strings before = one.Contents();
    TempTree journals;

    const auto run = [&](TempTree& Tree, int InFlight, Transcript& View) {
        TRunOptions options(Tree.Folder(), row.oldPattern, row.newPattern, true, row.dryRun,
                            row.extended);
        options.InFlight = InFlight;
        options.Filters = row.filters;
        TRenameJob job(options);
        job.SetJournalFolder(journals.Folder());
        return job.Run(View);
    };
    Transcript sequential(one.Root());
    Transcript sideBySide(many.Root());
    const TJobResult a = run(one, 1, sequential);
    const TJobResult b = run(many, 8, sideBySide);

    EXPECT_GT(a.Tally.Renamed, 40);
    EXPECT_EQ(sideBySide.lines, sequential.lines);
    const auto relative = [](const TempTree& Tree) {
        Strings out;
        for (std::string line : Tree.Contents()) {
            while (line.find(Tree.Root()) != std::string::npos)
                line.replace(line.find(Tree.Root()), Tree.Root().size(), "./");
            out.push_back(line);
        }
        return out;
    };
    EXPECT_EQ(relative(many), relative(one));
    if (row.dryRun) {
        EXPECT_EQ(one.Contents(), before) << "a dry run renames nothing";
        return;
    }

    // The same moves, and in each folder in the same order.
    TJournal ja;
    TJournal jb;
    ASSERT_EQ(test::Said(ReadJournal(sequential.journal, ja)), "");
    ASSERT_EQ(test::Said(ReadJournal(sideBySide.journal, jb)), "");
    const auto byFolder = [](const TJournal& J) {
        std::map<std::string, Strings> folders;
        for (const TJournalMove& m : J.Moves)
            folders[m.Directory].push_back(std::string(1, m.State) + " " + m.OldName + " " +
                                           m.NewName + " " + std::to_string(m.Temporaries.size()));
        return folders;
    };
    EXPECT_EQ(byFolder(jb), byFolder(ja));
    EXPECT_EQ(jb.Made(), ja.Made());
    EXPECT_EQ(b.Tally.Renamed, a.Tally.Renamed);

    // Undo brings back the tree as it was.
    for (TJournal* j : {&ja, &jb}) {
        TUndoJob undo(RealFileSystem());
        undo.PrepareFrom(*j);
        Transcript view("/");
        EXPECT_TRUE(undo.Run(view).Completed);
    }
    EXPECT_EQ(one.Contents(), before);
    EXPECT_EQ(many.Contents(), before);
}

TExtendedOptions Extended(TSortKey Sort, bool Descending, bool PerFolder) {
    TExtendedOptions x;
    x.On = true;
    x.Sort = Sort;
    x.Descending = Descending;
    x.CounterPerFolder = PerFolder;
    return x;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, InFlight,
    ::testing::Values(
        InFlightRow{"Default", "*.txt", "{$1}.ini", {}, false, {}},
        InFlightRow{"DefaultDryRun", "*.txt", "{$1}.ini", {}, true, {}},
        InFlightRow{"FoldersRenamedAreNotEntered", "*", "{$1}_x", {}, false, {}},
        // img1..img12 numbered backwards: img12 takes img1.txt's place, and so on: chains.
        InFlightRow{"ExtendedChainsPerFolder",
                    "img*.txt",
                    "img{#}.txt",
                    Extended(TSortKey::Name, true, true),
                    false,
                    {}},
        InFlightRow{"ExtendedChainsDryRun",
                    "img*.txt",
                    "img{#}.txt",
                    Extended(TSortKey::Name, true, true),
                    true,
                    {}},
        // A counter that runs on from folder to folder: one folder at a time.
        InFlightRow{"ExtendedRunWideCounter",
                    "*.txt",
                    "{#:3}_{$1}.txt",
                    Extended(TSortKey::Name, false, false),
                    false,
                    {}},
        // Folders left out by name or by depth are not entered, whichever walk.
        InFlightRow{"ExcludedFoldersNotEntered",
                    "*.txt",
                    "{$1}.ini",
                    {},
                    false,
                    Filtered({"trip1*", "deeper"}, -1)},
        InFlightRow{
            "FoldersPastTheDepthNotEntered", "*.txt", "{$1}.ini", {}, true, Filtered({}, 1)}),
    [](const auto& Info) { return std::string(Info.param.name); });

// A stop while folders are worked on side by side: every outcome told is what happened on disk,
// no folder is begun after the stop, and an undo brings back the tree as it was.
TEST(InFlightStop, TellsWhatWasDoneAndIsUndoneWhole) {
    TempTree tree;
    MakeLibrary(tree);
    const Strings before = tree.Contents();
    TempTree journals;
    class Renames : public Transcript {
      public:
        using Transcript::Transcript;
        void EntryDone(const TEntryOutcome& Outcome, const TTally& Tally) override {
            Transcript::EntryDone(Outcome, Tally);
            if (Outcome.Kind == TOutcomeKind::Renamed) renamed.emplace_back(Outcome.NewName);
        }
        Strings renamed;
    } view(tree.Root());
    // Held after 30 moves, with moves of other folders waiting at the gate too.
    GatedFileSystem gate;
    gate.Let(30);
    std::stop_source stop;
    TRunOptions options(tree.Folder(), "*.txt", "{$1}.ini", true, false);
    options.InFlight = 8;
    TRenameJob job(options, gate);
    job.SetJournalFolder(journals.Folder());
    TJobResult result;
    std::thread run([&] { result = job.Run(view, stop.get_token()); });
    const bool held = gate.WaitHeld(30);
    stop.request_stop();
    gate.Open();
    run.join();
    ASSERT_TRUE(held);
    EXPECT_TRUE(result.Stopped);
    // Moves that went through the gate: renamed, or skipped for a taken name.
    EXPECT_GE(result.Tally.Renamed + result.Tally.Skipped, 30);
    EXPECT_LE(result.Tally.Renamed + result.Tally.Skipped, 38) << "no move begun after the stop";
    EXPECT_EQ(static_cast<int32_t>(view.renamed.size()), result.Tally.Renamed);
    // Every move told was made, and no other: the entries (files, and folders named *.txt) that
    // now end in .ini, less the 40 taken names that were there before.
    int ini = 0;
    for (const std::string& path : tree.List())
        ini += path.ends_with(".ini") || path.ends_with(".ini/") ? 1 : 0;
    EXPECT_EQ(ini - 40, result.Tally.Renamed);
    EXPECT_EQ(tree.Contents().size(), before.size()) << "nothing lost";

    TJournal journal;
    ASSERT_EQ(test::Said(ReadJournal(view.journal, journal)), "");
    EXPECT_EQ(journal.Made(), result.Tally.Renamed);
    TUndoJob undo(RealFileSystem());
    undo.PrepareFrom(journal);
    Transcript undone("/");
    EXPECT_TRUE(undo.Run(undone).Completed);
    EXPECT_EQ(tree.Contents(), before);
}

// A stop inside the last folder to be worked on, with nothing queued behind it, still ends the
// run as stopped: the run is held at the sixth move while the stop is asked for.
TEST(InFlightStop, AStopInTheLastFolderIsAStop) {
    TempTree tree;
    for (int i = 0; i < 100; ++i) tree.Add("only/f" + std::to_string(i) + ".txt");
    GatedFileSystem gate;
    gate.Let(5);
    Transcript view(tree.Root());
    std::stop_source stop;
    TRunOptions options(tree.Folder(), "*.txt", "{$1}.ini", true, false);
    options.InFlight = 4;
    TJobResult result;
    std::thread run([&] { result = TRenameJob(options, gate).Run(view, stop.get_token()); });
    const bool held = gate.WaitHeld(5);
    stop.request_stop();
    gate.Open();
    run.join();
    ASSERT_TRUE(held);
    EXPECT_TRUE(result.Stopped);
    EXPECT_EQ(result.Tally.Renamed, 6) << "the move in hand is finished, no other begun";
}

// The folders are worked on at once, not merely one after another on other threads: while
// one folder's move waits (a round trip, here a sleep before each renameat2), moves of other
// folders are made. A worker that finds nothing queued waits while others are at work, which
// may still queue folders: the chosen folder's own moves keep the first worker busy while the
// others begin.
TEST(InFlightWorkers, MoveInSeveralFoldersAtOnce) {
    TempTree tree;
    for (int f = 0; f < 6; ++f) tree.Add("top" + std::to_string(f) + ".txt");
    for (int d = 0; d < 8; ++d)
        for (int f = 0; f < 6; ++f)
            tree.Add("d" + std::to_string(d) + "/f" + std::to_string(f) + ".txt");
    test::ScriptedCalls calls;
    std::atomic<int> inFlight{0}, most{0};
    calls.Before = [&](const std::string& Kind, const std::string&) {
        if (Kind != "renameat2") return;
        const int now = ++inFlight;
        for (int seen = most.load(); now > seen && !most.compare_exchange_weak(seen, now);) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        --inFlight;
    };
    const auto fs = MakeLinuxFileSystem(calls);
    TRunOptions options{tree.Folder(), "*.txt", "{$1}.ini", true, false};
    options.InFlight = 4;
    class Quiet : public TJobObserver {
      public:
        void EntryDone(const TEntryOutcome&, const TTally&) override {}
    } view;
    const TJobResult result = TRenameJob(options, *fs).Run(view);
    EXPECT_EQ(result.Tally.Renamed, 54);
    EXPECT_GE(most.load(), 2) << "moves of several folders in flight together";
    EXPECT_LE(most.load(), 4);
}

// The progress comes while a folder is in work: a worker keeps its reports back in batches, but
// not those of the folder whose reports the run is handing over (the one shown now), which it
// passes on within a few milliseconds. Here the chosen folder's 30 moves take 5 ms each: the
// run hears of its first moves long before the folder is done, not all at its end.
TEST(InFlightWorkers, ProgressComesWhileAFolderIsInWork) {
    TempTree tree;
    for (int f = 0; f < 30; ++f) tree.Add("top" + std::to_string(f) + ".txt");
    for (int d = 0; d < 2; ++d) tree.Add("d" + std::to_string(d) + "/f.txt");
    test::ScriptedCalls calls;
    std::atomic<int> moves{0};
    calls.Before = [&](const std::string& Kind, const std::string&) {
        if (Kind != "renameat2") return;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ++moves;
    };
    const auto fs = MakeLinuxFileSystem(calls);
    TRunOptions options{tree.Folder(), "*.txt", "{$1}.ini", true, false};
    options.InFlight = 4;
    class FirstHeard : public TJobObserver {
      public:
        explicit FirstHeard(const std::atomic<int>& Moves) : moves_(Moves) {}
        void EntryDone(const TEntryOutcome&, const TTally&) override {
            if (at < 0) at = moves_.load();
        }
        int at = -1;  // moves made when the first was told

      private:
        const std::atomic<int>& moves_;
    } view(moves);
    const TJobResult result = TRenameJob(options, *fs).Run(view);
    EXPECT_EQ(result.Tally.Renamed, 32);
    ASSERT_GE(view.at, 1);
    EXPECT_LE(view.at, 20) << "the first move was told only once the folder was nearly done";
}

// On a local file system the run chooses its folders in flight from the processors it may use:
// one a processor up to kMaxLocalInFlight (4), one at a time on one or two, and one thread for a
// flat folder; $TAVRIX_IN_FLIGHT overrides the choice. Seen from the moves that wait together
// (each renameat2 sleeps) in a tree of 12 folders, more than any row lets through.
struct LocalRow {
    const char* name;
    int processors;
    bool subFolders;
    const char* setting;  // $TAVRIX_IN_FLIGHT, nullptr for unset
    int fewest, most;     // moves seen in flight together at the busiest moment
};

std::ostream& operator<<(std::ostream& Out, const LocalRow& Row) {
    return Out << Row.name;
}

class LocalInFlightRun : public ::testing::TestWithParam<LocalRow> {};

TEST_P(LocalInFlightRun, TakesItsFoldersFromTheProcessors) {
    const LocalRow& row = GetParam();
    const char* before = std::getenv("TAVRIX_IN_FLIGHT");
    const std::string saved = before != nullptr ? before : "";
    struct Restore {
        bool had;
        std::string value;
        ~Restore() {
            if (had)
                setenv("TAVRIX_IN_FLIGHT", value.c_str(), 1);
            else
                unsetenv("TAVRIX_IN_FLIGHT");
        }
    } restore{before != nullptr, saved};
    if (row.setting != nullptr)
        setenv("TAVRIX_IN_FLIGHT", row.setting, 1);
    else
        unsetenv("TAVRIX_IN_FLIGHT");

    TempTree tree;
    constexpr int kFolders = 12, kFiles = 4;
    for (int f = 0; f < kFiles; ++f) tree.Add("top" + std::to_string(f) + ".txt");
    for (int d = 0; d < kFolders; ++d)
        for (int f = 0; f < kFiles; ++f)
            tree.Add("d" + std::to_string(d) + "/f" + std::to_string(f) + ".txt");
    test::ScriptedCalls calls;
    calls.FileSystemTypeIs = 0x01021994;  // tmpfs: local, whatever holds the test's folder
    calls.ProcessorsAre = row.processors;
    std::atomic<int> inFlight{0}, most{0};
    calls.Before = [&](const std::string& Kind, const std::string&) {
        if (Kind != "renameat2") return;
        const int now = ++inFlight;
        for (int seen = most.load(); now > seen && !most.compare_exchange_weak(seen, now);) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(4));
        --inFlight;
    };
    const auto fs = MakeLinuxFileSystem(calls);
    TRunOptions options{tree.Folder(), "*.txt", "{$1}.ini", row.subFolders, false};
    class Quiet : public TJobObserver {
      public:
        void EntryDone(const TEntryOutcome&, const TTally&) override {}
    } view;
    const TJobResult result = TRenameJob(options, *fs).Run(view);
    EXPECT_EQ(result.Tally.Renamed, row.subFolders ? kFiles * (kFolders + 1) : kFiles);
    EXPECT_GE(most.load(), row.fewest);
    EXPECT_LE(most.load(), row.most);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, LocalInFlightRun,
    ::testing::Values(LocalRow{"OneProcessorOneFolder", 1, true, nullptr, 1, 1},
                      LocalRow{"TwoProcessorsOneFolder", 2, true, nullptr, 1, 1},
                      LocalRow{"FourProcessorsFourFolders", 4, true, nullptr, 2, 4},
                      LocalRow{"ManyProcessorsAtMostFour", 64, true, nullptr, 2, 4},
                      LocalRow{"FlatFolderOneThread", 64, false, nullptr, 1, 1},
                      LocalRow{"SettingOneKeepsToOne", 64, true, "1", 1, 1},
                      LocalRow{"SettingEightPastTheChoice", 64, true, "8", 5, 8},
                      LocalRow{"SettingPastEight", 2, true, "12", 2, 12}),
    [](const auto& Info) { return std::string(Info.param.name); });

TEST(LocalInFlightFor, OneOnOneOrTwoProcessorsElseOneEachUpToFour) {
    const std::vector<std::pair<int, int>> rows = {{0, 1}, {1, 1}, {2, 1},  {3, 3},   {4, 4},
                                                   {5, 4}, {8, 4}, {64, 4}, {1024, 4}};
    for (const auto& [processors, folders] : rows)
        EXPECT_EQ(LocalInFlightFor(processors), folders) << processors << " processors";
}

}  // namespace
}  // namespace tavrix
