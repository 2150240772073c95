// The undo on real folders: a run taken back gives back exactly the tree before.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "platform/testing/ScriptedFileSystem.h"
#include "rename/Journal.h"
#include "rename/RenameJob.h"
#include "rename/Undo.h"
#include "support/Problems.h"
#include "support/Rows.h"
#include "support/TempTree.h"

namespace tavrix {
namespace {

using test::operator<<;
using test::TempTree;
using Strings = std::vector<std::string>;

class OutcomeView : public TJobObserver {
  public:
    void EntryDone(const TEntryOutcome& Outcome, const TTally&) override {
        std::string line = Outcome.OldPath() + " -> " + std::string(Outcome.NewName);
        if (Outcome.Reason) line += ": " + RefusalReason(Outcome.Reason);
        (Outcome.Kind == TOutcomeKind::Renamed ? done : problems).push_back(line);
        if (done.size() >= stopAfter) stop.request_stop();
    }
    size_t stopAfter = static_cast<size_t>(-1);  // renames before the stop is requested
    std::stop_source stop;
    void Warning(const std::string& Message) override { warnings.push_back(Message); }
    Strings done;
    Strings problems;
    Strings warnings;
};

// Runs Job (a rename job or a prepared undo job) with its journal in JournalFolder; returns the
// journal read back.
template <typename Job>
TJournal ExecuteJournaled(Job& Journaled, const std::string& JournalFolder, OutcomeView& View,
                          TJobResult* Result = nullptr) {
    Journaled.SetJournalFolder(JournalFolder);
    const TJobResult result = Journaled.Run(View, View.stop.get_token());
    if (Result != nullptr) *Result = result;
    TJournal journal;
    EXPECT_EQ(test::Said(ReadJournal(result.JournalPath, journal)), "");
    return journal;
}

// A journaled run of Options, then its journal read back.
TJournal RunJournaled(const TRunOptions& Options, const std::string& JournalFolder,
                      OutcomeView& View) {
    TRenameJob run(Options);
    return ExecuteJournaled(run, JournalFolder, View);
}

// The undo of Journal, itself journaled; returns the undo's journal.
TJournal UndoJournaled(const TJournal& Journal, const std::string& JournalFolder,
                       OutcomeView& View) {
    TUndoJob undo;
    undo.PrepareFrom(Journal);
    return ExecuteJournaled(undo, JournalFolder, View);
}

// The undo of Journal (read whole) as if nothing of it had been undone before, unjournaled.
TJobResult UndoOf(const TJournal& Journal, OutcomeView& View,
                  FileSystem& Files = RealFileSystem()) {
    TUndoJob undo(Files);
    undo.PrepareFrom(Journal);
    return undo.Run(View, View.stop.get_token());
}

// A header for a journal written by hand about the real folder Folder.
TJournalHeader HeaderOf(const std::string& Folder) {
    TJournalHeader header;
    header.Run = {Folder, "*", "*", false, false};
    std::error_code error;
    const auto root = RealFileSystem().OpenFolder(Folder, error);
    EXPECT_TRUE(root) << Folder;
    if (root) {
        EXPECT_FALSE(RealFileSystem().Identify(*root, header.FolderId, &header.Run.Folder));
    }
    return header;
}

struct UndoRow {
    const char* name;
    Strings tree;
    std::string oldPattern;
    std::string newPattern;
    bool subFolders;
    int renamed;
};

class RunThenUndo : public ::testing::TestWithParam<UndoRow> {};

TEST_P(RunThenUndo, GivesBackExactlyTheTreeBefore) {
    const UndoRow& r = GetParam();
    TempTree state;
    TempTree tree;
    for (const std::string& p : r.tree) tree.Add(p);
    const Strings before = tree.List();
    const Strings contents = tree.Contents();

    OutcomeView runView;
    const TJournal journal = RunJournaled(
        {tree.Folder(), r.oldPattern, r.newPattern, r.subFolders, false}, state.Folder(), runView);
    EXPECT_EQ(journal.Made(), r.renamed);
    EXPECT_EQ(static_cast<int>(runView.done.size()), r.renamed);
    ASSERT_NE(tree.List(), before) << "the run renamed nothing";

    OutcomeView undoView;
    EXPECT_EQ(UndoOf(journal, undoView).Tally.Renamed, r.renamed)
        << ::testing::PrintToString(undoView.problems);
    EXPECT_TRUE(undoView.problems.empty()) << ::testing::PrintToString(undoView.problems);
    EXPECT_EQ(tree.List(), before);
    EXPECT_EQ(tree.Contents(), contents);
}

INSTANTIATE_TEST_SUITE_P(
    Trees, RunThenUndo,
    ::testing::Values(UndoRow{"Flat", {"a.txt", "b.txt", "c.md"}, "*.txt", "{$1}.ini", false, 2},
                      UndoRow{"WithSubfolders",
                              {"a.txt", "s/b.txt", "s/t/c.txt", "u/d.txt"},
                              "*.txt",
                              "{$1}.ini",
                              true,
                              4},
                      UndoRow{"OddBytesAndNewlines",
                              {"new\nline.txt", "tab\there.txt", "back\\slash.txt",
                               "bad\xff\xfe.txt", "esc\x1b[31m.txt"},
                              "*.txt",
                              "{$1}\n.ini",
                              false,
                              5},
                      // A plain new pattern: each name is looked at for escapes on its own.
                      UndoRow{"OddBytesPlainPattern",
                              {"back\\slash.txt", "tab\there.txt", "del\x7f.txt", "bad\xff.txt",
                               "plain.txt", "odd\x1b/plain.txt"},
                              "*.txt",
                              "{$1}.ini",
                              true,
                              6},
                      UndoRow{"BackslashInThePatternOnly",
                              {"a.txt", "sixteen-bytes-ab.txt"},
                              "*.txt",
                              "{$1}\\x.ini",
                              false,
                              2},
                      UndoRow{"RenamedFolders",
                              {"d1/x.txt", "d2/y/z.txt", "keep/d3/w.txt"},
                              "d*",
                              "folder{$1}",
                              true,
                              3},
                      UndoRow{"FoldersAndTheirContentBoth",
                              {"IMG1/IMG2.jpg", "IMG3/sub/IMG4.jpg", "IMG5.jpg"},
                              "IMG*",
                              "Pic{$1}",
                              true,
                              3}),
    test::RowName());

// A chain in one folder: "xa" became "a", then "xxa" took the freed "xa". Only the newest move
// first gives both names back.
TEST(Undo, TakesAChainBackNewestFirst) {
    TempTree state;
    ScriptedFileSystem fs;
    fs.AddEntry("/r/", "xa", 0);
    fs.AddEntry("/r/", "xxa", 0);
    const TRunOptions options{"/r", "x*", "{$1}", false, false};
    OutcomeView view;
    TRenameJob run(options, fs);
    TJobResult result;
    const TJournal journal = ExecuteJournaled(run, state.Folder(), view, &result);
    ASSERT_EQ(result.Tally.Renamed, 2);

    EXPECT_EQ(UndoOf(journal, view, fs).Tally.Renamed, 2);
    EXPECT_TRUE(view.problems.empty()) << ::testing::PrintToString(view.problems);
    EXPECT_EQ(fs.Moves.back(), (std::pair<std::string, std::string>{"/r/a", "/r/xa"}));
    EXPECT_FALSE(fs.CheckMove("/r/xxa", "/r/xxa"));
}

TEST(Undo, NeverOverwritesAnEntryThatTookAnOldNameAndSaysSo) {
    TempTree state;
    TempTree tree{"a.txt", "b.txt"};
    OutcomeView runView;
    const TJournal journal =
        RunJournaled({tree.Folder(), "*.txt", "{$1}.ini", false, false}, state.Folder(), runView);
    tree.Write("a.txt", "someone else's");  // the old name is taken again
    OutcomeView undoView;
    const TJobResult undone = UndoOf(journal, undoView);
    EXPECT_EQ(undone.Tally.Renamed, 1);
    EXPECT_EQ(undone.Tally.Skipped, 1);
    EXPECT_EQ(undoView.problems,
              Strings{tree.Path("a.ini -> a.txt: an entry with the old name exists again")});
    EXPECT_EQ(tree.Read("a.txt"), "someone else's");
    EXPECT_EQ(tree.Read("a.ini"), "a.txt");
    EXPECT_EQ(tree.Read("b.txt"), "b.txt");
}

TEST(Undo, AnEntryGoneSinceTheRunIsReported) {
    TempTree state;
    TempTree tree{"a.txt"};
    OutcomeView runView;
    const TJournal journal =
        RunJournaled({tree.Folder(), "*.txt", "{$1}.ini", false, false}, state.Folder(), runView);
    ASSERT_EQ(std::remove(tree.Path("a.ini").c_str()), 0);
    OutcomeView undoView;
    EXPECT_EQ(UndoOf(journal, undoView).Tally.Renamed, 0);
    EXPECT_EQ(undoView.problems,
              Strings{tree.Path("a.ini -> a.txt: the renamed entry is no longer there")});
}

TEST(Undo, AnUndoCanBeUndone) {
    TempTree state;
    TempTree tree{"a.txt", "s/b.txt"};
    OutcomeView view;
    const TJournal run =
        RunJournaled({tree.Folder(), "*.txt", "{$1}.ini", true, false}, state.Folder(), view);
    const Strings afterRun = tree.Contents();
    const TJournal undo = UndoJournaled(run, state.Folder(), view);
    EXPECT_EQ(undo.Header.Undoes, run.Header.Id);
    EXPECT_EQ(undo.Made(), 2);
    EXPECT_EQ(tree.Contents(), (Strings{"a.txt=a.txt", "s/b.txt=s/b.txt"}));
    UndoJournaled(undo, state.Folder(), view);
    EXPECT_EQ(tree.Contents(), afterRun);
    EXPECT_TRUE(view.problems.empty()) << ::testing::PrintToString(view.problems);
    EXPECT_EQ(UndoneBy(ReadJournals(state.Folder()), run.Header.Id), undo.Header.Id);
}

// A move written as under way whose entry still has its old name never happened (the process
// was killed between the journal line and the move): the undo passes it over.
TEST(Undo, AMoveUnderWayDecidesByWhatIsOnDisk) {
    TempTree tree{"moved.ini", "never.txt", "other.txt"};
    TJournal journal;
    journal.Header = HeaderOf(tree.Folder());
    journal.Header.Id = "x";
    journal.Moves = {{"", "moved.txt", "moved.ini", '?', {}, {}},
                     {"", "never.txt", "never.ini", '?', {}, {}},
                     {"", "other.txt", "other.ini", '-', {}, {}}};
    OutcomeView view;
    EXPECT_EQ(UndoOf(journal, view).Tally.Renamed, 1);
    EXPECT_TRUE(view.problems.empty()) << ::testing::PrintToString(view.problems);
    EXPECT_EQ(tree.List(), (Strings{"moved.txt", "never.txt", "other.txt"}));
}

// A move cut short by a kill, on disk as the kill left it: the undo finds the entry wherever
// the move had put it, brings it back to its old name, removes placeholders of the move's own
// and never moves an entry that the run did not move.
struct CutRow {
    const char* name;
    Strings tree;       // as the kill left it ("=" content for empty files: "name=")
    TJournalMove move;  // the run's move, with its temporaries and reservations
    Strings after;      // the tree after the undo, "path=content"
    int restored;
};

class CutShortMove : public ::testing::TestWithParam<CutRow> {};

TEST_P(CutShortMove, IsDecidedByWhatIsOnDisk) {
    const CutRow& r = GetParam();
    TempTree tree;
    for (const std::string& p : r.tree) {
        const size_t eq = p.find('=');
        if (eq == std::string::npos)
            tree.Add(p);
        else
            tree.Write(p.substr(0, eq), p.substr(eq + 1));
    }
    TJournal journal;
    journal.Header = HeaderOf(tree.Folder());
    journal.Header.Id = "20261215-000000-000000";
    journal.Moves = {r.move};
    OutcomeView view;
    EXPECT_EQ(UndoOf(journal, view).Tally.Renamed, r.restored)
        << ::testing::PrintToString(view.problems);
    EXPECT_EQ(tree.Contents(), r.after);
}

INSTANTIATE_TEST_SUITE_P(
    Kills, CutShortMove,
    ::testing::Values(
        // Killed between the two steps of a case-only move: the entry is hidden under the
        // temporary name, and an unrelated X.txt (ext4) is never touched.
        CutRow{"HiddenUnderItsTemporaryName",
               {".tavrix-move-7-0=mine", "X.txt"},
               {"", "x.txt", "X.txt", '?', {".tavrix-move-7-0"}, {}},
               {"X.txt=X.txt", "x.txt=mine"},
               1},
        // Killed after the reservation of the second step (exFAT): the empty placeholder
        // under the new name goes, the hidden entry comes back.
        CutRow{"HiddenBehindAReservation",
               {".tavrix-move-7-0=mine", "X.txt="},
               {"", "x.txt", "X.txt", '?', {".tavrix-move-7-0"}, {".tavrix-move-7-0", "X.txt"}},
               {"x.txt=mine"},
               1},
        // Killed after reserving the temporary name: the entry never left its old name.
        CutRow{"OnlyTheReservationWasMade",
               {"x.txt=mine", ".tavrix-move-7-0="},
               {"", "x.txt", "X.txt", '?', {".tavrix-move-7-0"}, {".tavrix-move-7-0"}},
               {"x.txt=mine"},
               0},
        // Killed after reserving the new name of a plain move: never "restore" the empty
        // placeholder; the entry keeps its old name.
        CutRow{"ReservedButNotMoved",
               {"a.txt=mine", "b.txt="},
               {"", "a.txt", "b.txt", '?', {}, {"b.txt"}},
               {"a.txt=mine"},
               0},
        // The move was made, then the kill came before its state byte.
        CutRow{"MadeButNotMarked",
               {"b.txt=mine"},
               {"", "a.txt", "b.txt", '?', {}, {"b.txt"}},
               {"a.txt=mine"},
               1},
        // An empty file renamed onto its own reservation: it looks like a placeholder, but it
        // is the entry, and it comes back, never removed.
        CutRow{"EmptyEntryOnItsReservation",
               {"b.txt="},
               {"", "a.txt", "b.txt", '?', {}, {"b.txt"}},
               {"a.txt="},
               1},
        // A move the run did not make is never taken back, whatever is under its names now.
        CutRow{"NotMadeIsNeverTakenBack",
               {"b.txt=theirs"},
               {"", "a.txt", "b.txt", '-', {}, {}},
               {"b.txt=theirs"},
               0},
        // A finished two-step move: nothing is left under the temporary name.
        CutRow{"FinishedTwoStepMove",
               {"X.txt=mine"},
               {"", "x.txt", "X.txt", '+', {".tavrix-move-7-0"}, {}},
               {"x.txt=mine"},
               1}),
    test::RowName());

// What is left of a run after earlier undos: each move they took back once is passed over once;
// a move they were cut short in keeps their line.
struct PlanRow {
    const char* name;
    std::vector<TJournalMove> run;
    std::vector<TJournalMove> earlier;  // one earlier undo's lines
    size_t steps;
    int32_t restoredBefore;
    char firstEarlier;  // the state of the first step's earlier line, or 0
};

class UndoPlan : public ::testing::TestWithParam<PlanRow> {};

TEST_P(UndoPlan, LeavesWhatEarlierUndosDidNotTakeBack) {
    const PlanRow& r = GetParam();
    TJournal run;
    run.Moves = r.run;
    for (const TJournalMove& m : r.run) run.MadeCount += m.State == '+';
    std::vector<TJournal> earlier;
    if (!r.earlier.empty()) earlier.emplace_back().Moves = r.earlier;
    const TUndoPlan plan = PlanUndo(run, std::move(earlier));
    ASSERT_EQ(plan.Steps.size(), r.steps);
    EXPECT_EQ(plan.RestoredBefore, r.restoredBefore);
    if (!plan.Steps.empty()) {
        const TJournalMove* e = plan.Steps[0].Earlier;
        EXPECT_EQ(e != nullptr ? e->State : 0, r.firstEarlier);
    }
}

TJournalMove M(const char* Old, const char* New, char State) {
    return {"", Old, New, State, {}, {}};
}

INSTANTIATE_TEST_SUITE_P(
    Plans, UndoPlan,
    ::testing::Values(
        PlanRow{
            "NothingEarlier", {M("a", "b", '+'), M("c", "d", '-'), M("e", "f", '?')}, {}, 2, 0, 0},
        PlanRow{"OneTakenBack", {M("a", "b", '+'), M("c", "d", '+')}, {M("d", "c", '+')}, 1, 1, 0},
        PlanRow{"TheSameMoveTwiceTakenBackOnce",
                {M("a", "b", '+'), M("a", "b", '+')},
                {M("b", "a", '+')},
                1,
                1,
                0},
        PlanRow{"CutShortInTheEarlierUndo",
                {M("a", "b", '+'), M("c", "d", '+')},
                {M("d", "c", '?')},
                2,
                0,
                '?'}),
    test::RowName());

// An earlier undo was killed just after it had moved an entry back, before its line said so:
// the entry is back, and the next undo counts it as taken back, moving nothing.
TEST(Undo, AnEarlierUndoCutShortAfterItsMoveCountsAsTakenBack) {
    TempTree tree{"a.txt"};
    TJournal run;
    run.Header = HeaderOf(tree.Folder());
    run.Header.Id = "20261215-000000-000000";
    run.Moves = {{"", "a.txt", "b.txt", '+', {}, {}}};
    run.MadeCount = 1;
    std::vector<TJournal> earlier(1);
    earlier[0].Moves = {{"", "b.txt", "a.txt", '?', {}, {}}};
    const TUndoPlan plan = PlanUndo(run, std::move(earlier));
    OutcomeView view;
    EXPECT_EQ(TUndoRun(plan, view, RealFileSystem(), {}).Execute().Tally.Renamed, 1);
    EXPECT_TRUE(view.problems.empty()) << ::testing::PrintToString(view.problems);
    EXPECT_EQ(tree.Contents(), Strings{"a.txt=a.txt"});
}

// A stopped undo leaves the run partly undone; the next undo goes on with what is left and
// completes it.
TEST(Undo, AStoppedUndoIsFinishedByTheNextOne) {
    TempTree state;
    TempTree tree{"a.txt", "b.txt", "c.txt", "d.txt"};
    const Strings before = tree.Contents();
    OutcomeView runView;
    const TJournal run =
        RunJournaled({tree.Folder(), "*.txt", "{$1}.ini", false, false}, state.Folder(), runView);
    OutcomeView stopping;
    stopping.stopAfter = 2;
    TProblem problem;
    const auto folder = OpenJournalFolder(state.Folder(), false, problem);
    ASSERT_TRUE(folder) << problem.Words;
    const std::string id = run.Header.Id;
    {
        TUndoJob undo;
        ASSERT_EQ(test::Said(undo.Prepare(*folder, ReadJournals(*folder), id)), "");
        undo.SetJournalFolder(state.Folder());
        const TJobResult result = undo.Run(stopping, stopping.stop.get_token());
        EXPECT_EQ(result.Tally.Renamed, 2);
        EXPECT_TRUE(result.Stopped);
        EXPECT_FALSE(result.Completed);
        EXPECT_EQ(result.RestoredInAll, 2);
    }
    std::vector<TJournal> journals = ReadJournals(*folder);
    EXPECT_EQ(UndoneBy(journals, id), "");
    EXPECT_EQ(UndoStateOf(journals, id).Restored, 2);
    {
        TUndoPlan plan;
        ASSERT_EQ(test::Said(PrepareUndo(*folder, journals, id, plan)), "");
        EXPECT_EQ(plan.Steps.size(), 2u);
        EXPECT_EQ(plan.RestoredBefore, 2);
        plan.Hold.reset();
        OutcomeView view;
        TUndoJob undo;
        ASSERT_EQ(test::Said(undo.Prepare(*folder, journals, id)), "");
        EXPECT_EQ(undo.Left(), 2);
        undo.SetJournalFolder(state.Folder());
        const TJobResult result = undo.Run(view);
        EXPECT_EQ(result.Tally.Renamed, 2);
        EXPECT_TRUE(result.Completed);
        EXPECT_EQ(result.RestoredInAll, 4);
        EXPECT_TRUE(view.problems.empty()) << ::testing::PrintToString(view.problems);
    }
    EXPECT_EQ(tree.Contents(), before);
    journals = ReadJournals(*folder);
    EXPECT_NE(UndoneBy(journals, id), "");
}

// A journal that is still being written (its run goes on) is not undone, and one undo at a
// time holds a run.
TEST(Undo, ALiveRunAndASecondUndoAreRefused) {
    TempTree state;
    TempTree tree{"a.txt"};
    TJournalWriter live;
    ASSERT_EQ(test::Said(live.Start(state.Folder(), HeaderOf(tree.Folder()))), "");
    live.Finished(live.Intend("", "a.txt", "b.txt"), true);
    TProblem problem;
    const auto folder = OpenJournalFolder(state.Folder(), false, problem);
    ASSERT_TRUE(folder) << problem.Words;
    const std::string id = live.Header().Id;
    TUndoPlan plan;
    const TProblem running = PrepareUndo(*folder, ReadJournals(*folder), id, plan);
    EXPECT_EQ(running.Code, TJournalFault::Running);
    EXPECT_EQ(running.Words, "run " + id + " is still renaming");
    EXPECT_TRUE(ReadJournals(*folder).at(0).Running);
    live.Close();
    EXPECT_FALSE(ReadJournals(*folder).at(0).Running);
    ASSERT_EQ(test::Said(PrepareUndo(*folder, ReadJournals(*folder), id, plan)), "");
    TUndoPlan second;
    const TProblem held = PrepareUndo(*folder, ReadJournals(*folder), id, second);
    EXPECT_EQ(held.Code, TJournalFault::BeingUndone);
    EXPECT_EQ(held.Words, "run " + id + " is being undone by another process");
}

}  // namespace
}  // namespace tavrix
