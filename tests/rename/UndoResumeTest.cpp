// Undos that go on from where a kill left a run and earlier undos of it: the journals and the
// disk are laid out exactly as a kill leaves them (the run's journal, an earlier undo's journal
// with its decisions, the entries under the names the kill left them), then an undo is prepared
// from the journal folder as the command line does it, and must give back the tree before the
// run, hiding nothing and counting only what it took back.
#include <gtest/gtest.h>
#include <unistd.h>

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

using test::TempTree;
using Strings = std::vector<std::string>;

class Outcomes : public TJobObserver {
  public:
    void EntryDone(const TEntryOutcome& Outcome, const TTally&) override {
        std::string line = std::string(Outcome.Name) + " -> " + std::string(Outcome.NewName);
        if (Outcome.Reason) line += ": " + RefusalReason(Outcome.Reason);
        if (!Outcome.Other.empty()) line += " (" + std::string(Outcome.Other) + ")";
        lines.push_back((Outcome.Kind == TOutcomeKind::Renamed ? "restored " : "skipped ") + line);
    }
    Strings lines;
};

// A journal folder of the test's own, with journals written by hand about the folder Tree.
class Journals {
  public:
    explicit Journals(const TempTree& Tree) {
        TProblem problem;
        folder_ = OpenJournalFolder(state_.Folder() + "/runs", true, problem);
        EXPECT_TRUE(folder_) << problem.Words;
        std::error_code error;
        const auto root = RealFileSystem().OpenFolder(Tree.Folder(), error);
        EXPECT_TRUE(root);
        if (root) {
            EXPECT_FALSE(RealFileSystem().Identify(*root, id_, &path_));
        }
    }
    std::string Folder() const { return state_.Folder() + "/runs"; }

    // Writes the journal Id (of an undo of Undoes, when given) with the lines Body.
    void Write(const std::string& Id, const std::string& Body, const std::string& Undoes = "") {
        std::string text = "tavrix-journal 2\nid " + Id +
                           "\nstarted 2026-12-15T12:55:31Z\nfolder " + path_ + "\ndevice " +
                           std::to_string(id_.Device) + "\ninode " + std::to_string(id_.Inode) +
                           "\nold *\nnew *\nsubfolders no\n";
        if (!Undoes.empty()) text += "undoes " + Undoes + "\n";
        text += "\n" + Body;
        state_.Write("runs/" + Id + ".journal", text);
    }

    // Undoes the run Id as the command line does: prepared from the folder, journaled.
    TJobResult Undo(const std::string& Id, Outcomes& View, FileSystem& Files = RealFileSystem()) {
        TUndoJob undo(Files);
        if (const TProblem problem = undo.Prepare(Folder(), Id)) {
            ADD_FAILURE() << problem.Words;
            return {};
        }
        undo.SetJournalFolder(Folder());
        return undo.Run(View);
    }

  private:
    TempTree state_;
    std::unique_ptr<PrivateFolder> folder_;
    TFolderId id_;
    std::string path_;
};

constexpr const char* kRun = "20261215-000000-000001";
constexpr const char* kEarlier = "20261215-000000-000002";

// Lays Tree out: "name=content" entries, "name~other" a second name (hard link) of other.
void Lay(TempTree& Tree, const Strings& Entries) {
    for (const std::string& e : Entries) {
        if (const size_t eq = e.find('='); eq != std::string::npos) {
            Tree.Write(e.substr(0, eq), e.substr(eq + 1));
        } else if (const size_t tilde = e.find('~'); tilde != std::string::npos) {
            ASSERT_EQ(
                link(Tree.Path(e.substr(tilde + 1)).c_str(), Tree.Path(e.substr(0, tilde)).c_str()),
                0);
        }
    }
}

struct ResumeRow {
    const char* name;
    Strings disk;         // as the kills left it
    std::string run;      // the run's lines
    std::string earlier;  // an earlier undo's lines ("": none)
    Strings after;        // the tree after this undo
    int restored;         // by this undo
    int restoredInAll;    // by every undo of the run
    int total;            // entries the run renamed
};

class ResumedUndo : public ::testing::TestWithParam<ResumeRow> {};

TEST_P(ResumedUndo, GivesBackTheTreeAndClaimsOnlyWhatItRestored) {
    const ResumeRow& r = GetParam();
    TempTree tree;
    Lay(tree, r.disk);
    Journals journals(tree);
    journals.Write(kRun, r.run);
    if (!r.earlier.empty()) journals.Write(kEarlier, r.earlier, kRun);
    Outcomes view;
    const TJobResult result = journals.Undo(kRun, view);
    EXPECT_EQ(tree.Contents(), r.after) << ::testing::PrintToString(view.lines);
    EXPECT_EQ(result.Tally.Renamed, r.restored) << ::testing::PrintToString(view.lines);
    EXPECT_EQ(result.Tally.Skipped, 0) << ::testing::PrintToString(view.lines);
    EXPECT_EQ(result.RestoredInAll, r.restoredInAll);
    EXPECT_EQ(result.Total, r.total);
    EXPECT_TRUE(result.Completed);
    for (const std::string& line : view.lines)
        EXPECT_EQ(line.find(".tavrix-"), std::string::npos) << "a temporary name shown: " << line;
    // And the undo's own journal holds what it did: undone, nothing left to take back.
    const std::vector<TJournal> all = ReadJournals(journals.Folder());
    EXPECT_FALSE(UndoneBy(all, kRun).empty());
}

// Two cycles (x1_101 <-> x101_1, x2_102 <-> x102_2) by a regular expression.
constexpr const char* kTwoCycles =
    "D ./\n"
    "+ x1_101\t.tavrix-cycle-1-1\n"
    "+ x101_1\tx1_101\n"
    "+ .tavrix-cycle-1-1\tx101_1\n"
    "+ x2_102\t.tavrix-cycle-2-2\n"
    "+ x102_2\tx2_102\n";

INSTANTIATE_TEST_SUITE_P(
    Kills, ResumedUndo,
    ::testing::Values(
        // The run was killed at the second cycle's last step (still '?', the entry under the
        // temporary name); the first undo decided "nothing to take back" for it, took the
        // second cycle back and was killed at the first cycle's step aside. Deciding that line
        // again from the disk the first undo changed would hide x102_2 again.
        ResumeRow{"AnEarlierDecisionIsNotMadeAgain",
                  {"x1_101=x101_1", "x101_1=x1_101", "x2_102=x2_102", "x102_2=x102_2"},
                  std::string(kTwoCycles) + "? .tavrix-cycle-2-2\tx102_2\n",
                  "U 6 none\nU 5\nD ./\n+ x2_102\tx102_2\nU 4\n+ .tavrix-cycle-2-2\tx2_102\n"
                  "U 3\n? x101_1\t.tavrix-cycle-1-9\n",
                  {"x101_1=x101_1", "x102_2=x102_2", "x1_101=x1_101", "x2_102=x2_102"},
                  2,
                  3,
                  3},
        // The same without an earlier undo: the hidden entry comes out, counted as nothing.
        ResumeRow{"AHiddenEntryComesOutUncounted",
                  {"x1_101=x101_1", "x101_1=x1_101", ".tavrix-cycle-2-2=x2_102", "x2_102=x102_2"},
                  std::string(kTwoCycles) + "? .tavrix-cycle-2-2\tx102_2\n",
                  "",
                  {"x101_1=x101_1", "x102_2=x102_2", "x1_101=x1_101", "x2_102=x2_102"},
                  3,
                  3,
                  3},
        // An earlier undo stepped the first cycle's entry aside to a name of its own and was
        // killed: the cycle is finished from there.
        ResumeRow{"ACycleAsideIsFinished",
                  {".tavrix-cycle-1-9=x1_101", "x1_101=x101_1"},
                  "D ./\n+ x1_101\t.tavrix-cycle-1-1\n+ x101_1\tx1_101\n"
                  "+ .tavrix-cycle-1-1\tx101_1\n",
                  "U 3\nD ./\n+ x101_1\t.tavrix-cycle-1-9\n",
                  {"x101_1=x101_1", "x1_101=x1_101"},
                  2,
                  2,
                  2},
        // exFAT: an earlier undo reserved the old name (an empty placeholder) and was killed
        // at the rename onto it. The placeholder is its own, not the restored file.
        ResumeRow{"AnUndosReservationIsNotTheEntry",
                  {"a.txt=", "b.txt=mine"},
                  "D ./\n+ a.txt\tb.txt\n",
                  "U 1\nD ./\n? b.txt\ta.txt\nR a.txt\n",
                  {"a.txt=mine"},
                  1,
                  1,
                  1},
        // The rename onto the reservation was made before the kill: taken back already.
        ResumeRow{"AnUndosMoveOntoItsReservationWasMade",
                  {"a.txt=mine"},
                  "D ./\n+ a.txt\tb.txt\n",
                  "U 1\nD ./\n? b.txt\ta.txt\nR a.txt\n",
                  {"a.txt=mine"},
                  1,
                  1,
                  1},
        // A chain moved by link and unlink, killed between the two at its second move: f4 and
        // f5 are one file. The extra name goes, then the chain before it comes back.
        ResumeRow{"ARunsHalfMadeLinkIsFinished",
                  {"f4=four", "f5~f4", "f6=five"},
                  "D ./\n+ f5\tf6\n? f4\tf5\n",
                  "",
                  {"f4=four", "f5=five"},
                  1,
                  1,
                  1},
        // The same, of an earlier undo's own move back: it is finished, and counted now.
        ResumeRow{"AnUndosHalfMadeLinkIsFinished",
                  {"a2.txt=mine", "b2.txt~a2.txt"},
                  "D ./\n+ a2.txt\tb2.txt\n",
                  "U 1\nD ./\n? b2.txt\ta2.txt\n",
                  {"a2.txt=mine"},
                  1,
                  1,
                  1},
        // An earlier undo found a move never made (its entry under its old name), then took the
        // move before it back and was killed; the user has removed that entry since. Deciding
        // again would take b, which the earlier undo brought home, for the run's entry.
        ResumeRow{"NothingToDoStaysNothingToDo",
                  {"b=b"},
                  "D ./\n+ b\tc\n? a\tb\n",
                  "U 2 none\nU 1\nD ./\n+ c\tb\n",
                  {"b=b"},
                  0,
                  1,
                  1},
        // The same for an entry that was gone when the earlier undo looked: it stays gone (one
        // skip), and b is not taken for it.
        // An earlier undo of the older form (no decisions) that took one move back.
        ResumeRow{"AnOlderUndoIsGoneOnFrom",
                  {"a.txt=a", "d.txt=c"},
                  "D ./\n+ a.txt\tb.txt\n+ c.txt\td.txt\n",
                  "D ./\n+ b.txt\ta.txt\n",
                  {"a.txt=a", "c.txt=c"},
                  1,
                  2,
                  2}),
    test::RowName());

// A file system that answers one chosen move with a chosen error, or acts as another process
// would right before it: to reach a cycle's refused step inside an undo.
class Meddling final : public FileSystem {
  public:
    std::function<std::error_code(int Move, const std::string& From, const std::string& To)> Before;

    std::unique_ptr<FolderHandle> OpenFolder(const std::string& Path,
                                             std::error_code& Error) override {
        return real_.OpenFolder(Path, Error);
    }
    std::unique_ptr<FolderHandle> OpenSubFolder(FolderHandle& Parent, const std::string& Name,
                                                std::error_code& Error) override {
        return real_.OpenSubFolder(Parent, Name, Error);
    }
    std::unique_ptr<DirectoryListing> List(FolderHandle& Folder, const std::string& Prefix,
                                           int32_t Attr, bool Details, TSearchRec& F,
                                           std::error_code& Error) override {
        return real_.List(Folder, Prefix, Attr, Details, F, Error);
    }
    using FileSystem::MoveEntry;
    std::error_code MoveEntry(FolderHandle& Folder, const std::string& From, const std::string& To,
                              TMoveNotes* Notes) override {
        if (Before)
            if (const std::error_code err = Before(++moves_, From, To)) return err;
        return real_.MoveEntry(Folder, From, To, Notes);
    }
    std::error_code CheckMoveEntry(FolderHandle& Folder, const std::string& From,
                                   const std::string& To) override {
        return real_.CheckMoveEntry(Folder, From, To);
    }
    std::unique_ptr<FolderHandle> OpenFolderExactly(const std::string& Path,
                                                    std::error_code& Error) override {
        return real_.OpenFolderExactly(Path, Error);
    }
    std::error_code Identify(FolderHandle& Folder, TFolderId& Id, std::string* Path) override {
        return real_.Identify(Folder, Id, Path);
    }
    std::error_code LookUp(FolderHandle& Folder, const std::string& Name, bool Exact,
                           TEntryInfo& Info) override {
        return real_.LookUp(Folder, Name, Exact, Info);
    }
    std::error_code RemovePlaceholder(FolderHandle& Folder, const std::string& Name) override {
        return real_.RemovePlaceholder(Folder, Name);
    }
    std::error_code RemoveSecondName(FolderHandle& Folder, const std::string& Name,
                                     const std::string& Other) override {
        return real_.RemoveSecondName(Folder, Name, Other);
    }
    std::error_code StatEntry(const std::string& Path, TSearchRec& F) override {
        return real_.StatEntry(Path, F);
    }
    TNameRules NameRules(FolderHandle& Folder) override { return real_.NameRules(Folder); }
    std::error_code CaptureTime(FolderHandle& Folder, const std::string& Name,
                                std::tm& Out) override {
        return real_.CaptureTime(Folder, Name, Out);
    }
    std::error_code ContentValue(FolderHandle& Folder, const std::string& Name,
                                 const std::string& Key, std::string& Out,
                                 std::stop_token Stop) override {
        return real_.ContentValue(Folder, Name, Key, Out, Stop);
    }

  private:
    FileSystem& real_ = RealFileSystem();
    int moves_ = 0;
};

// A swap (a <-> b) as the run journals it, and the tree after it.
constexpr const char* kSwap = "D ./\n+ a\t.tavrix-cycle-1-1\n+ b\ta\n+ .tavrix-cycle-1-1\tb\n";

// The undo of a cycle is a unit: the entry that steps aside for it, under a name of the undo's
// own, goes back where it was when its old name cannot be had, and the report says so.
TEST(UndoOfACycle, ARefusedStepPutsTheEntryBackAndSaysWhy) {
    TempTree tree;
    Lay(tree, {"a=B", "b=A"});
    Journals journals(tree);
    journals.Write(kRun, kSwap);
    Meddling fs;
    // The undo's moves: b aside, a -> b (refused here), then the aside -> a.
    fs.Before = [](int Move, const std::string&, const std::string&) {
        return Move == 2 ? std::make_error_code(std::errc::io_error) : std::error_code();
    };
    Outcomes view;
    const TJobResult result = journals.Undo(kRun, view, fs);
    EXPECT_EQ(tree.Contents(), (Strings{"a=B", "b=A"})) << "back as the run left it, not hidden";
    EXPECT_EQ(result.Tally.Renamed, 0);
    EXPECT_EQ(view.lines, (Strings{"skipped a -> b: " + std::generic_category().message(EIO),
                                   "skipped b -> a: an entry with the old name exists again"}));
    // The next undo, with nothing in the way, takes the cycle back whole.
    Outcomes again;
    const TJobResult second = journals.Undo(kRun, again);
    EXPECT_EQ(tree.Contents(), (Strings{"a=A", "b=B"})) << ::testing::PrintToString(again.lines);
    EXPECT_EQ(second.RestoredInAll, 2);
}

// When even the way back is taken, the entry is left under the undo's temporary name, and the
// report names it; a later undo takes it home once the way is free.
TEST(UndoOfACycle, AnEntryThatCannotGoBackIsNamedWhereItIsLeft) {
    TempTree tree;
    Lay(tree, {"a=B", "b=A"});
    Journals journals(tree);
    journals.Write(kRun, kSwap);
    Meddling fs;
    fs.Before = [&](int Move, const std::string&, const std::string&) {
        // Another process takes the old name b right after the cycle's entry stepped aside.
        if (Move == 2) tree.Write("b", "theirs");
        return std::error_code();
    };
    Outcomes view;
    journals.Undo(kRun, view, fs);
    ASSERT_EQ(view.lines.size(), 2u) << ::testing::PrintToString(view.lines);
    EXPECT_EQ(view.lines[0], "skipped a -> b: an entry with the old name exists again");
    EXPECT_TRUE(view.lines[1].starts_with(
        "skipped b -> a: an entry with the old name exists again (left as .tavrix-cycle-"))
        << view.lines[1];
    tree.Write("b", "");
    ASSERT_EQ(unlink(tree.Path("b").c_str()), 0);
    Outcomes again;
    journals.Undo(kRun, again);
    EXPECT_EQ(tree.Contents(), (Strings{"a=A", "b=B"})) << ::testing::PrintToString(again.lines);
}

// A stop asked for while a cycle is open waits for its end: no entry is left aside.
TEST(UndoOfACycle, AStopInsideACycleComesAfterIt) {
    TempTree tree;
    Lay(tree, {"a=B", "b=A", "c=c"});
    Journals journals(tree);
    journals.Write(kRun, std::string("D ./\n+ c\td\n") + (kSwap + 5));
    std::stop_source stop;
    class Stopping : public Outcomes {
      public:
        explicit Stopping(std::stop_source& S) : stop_(S) {}
        void Warning(const std::string&) override {}
        std::stop_source& stop_;
    } view(stop);
    Meddling fs;
    fs.Before = [&](int Move, const std::string&, const std::string&) {
        if (Move == 1) stop.request_stop();  // as the cycle's entry steps aside
        return std::error_code();
    };
    Lay(tree, {"d=c"});
    ASSERT_EQ(unlink(tree.Path("c").c_str()), 0);
    TUndoJob undo(fs);
    ASSERT_FALSE(undo.Prepare(journals.Folder(), kRun));
    const TJobResult result = undo.Run(view, stop.get_token());
    EXPECT_TRUE(result.Stopped);
    EXPECT_EQ(tree.Contents(), (Strings{"a=A", "b=B", "d=c"})) << "the cycle whole, then the stop";
}

// Counts are entries: a swap of two is two, in the journal's count and in the undo's.
TEST(UndoOfACycle, ASwapOfTwoCountsTwo) {
    TempTree tree;
    Journals journals(tree);
    journals.Write(kRun, kSwap);
    Lay(tree, {"a=B", "b=A"});
    const std::vector<TJournal> all = ReadJournals(journals.Folder());
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].Made(), 2);
    Outcomes view;
    const TJobResult result = journals.Undo(kRun, view);
    EXPECT_EQ(result.Tally.Renamed, 2);
    EXPECT_EQ(view.lines, (Strings{"restored a -> b", "restored b -> a"}));
    EXPECT_EQ(ReadJournals(journals.Folder())[0].Made(), 2) << "the undo's count";
}

}  // namespace
}  // namespace tavrix
