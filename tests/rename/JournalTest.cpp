// The journal and the undo on real folders: a run taken back gives back exactly the tree before.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "platform/testing/ScriptedFileSystem.h"
#include "rename/Journal.h"
#include "rename/RenameRun.h"
#include "rename/Undo.h"
#include "support/Rows.h"
#include "support/TempTree.h"

namespace tavrix {
namespace {

using test::operator<<;
using test::TempTree;
using Strings = std::vector<std::string>;

// A journal's text with a valid header for Id about Folder, then Body.
std::string JournalText(const std::string& Id, const std::string& Folder, const std::string& Body,
                        const std::string& Extra = "") {
    return "tavrix-journal 2\nid " + Id + "\nstarted 2026-12-15T12:55:31Z\nfolder " + Folder +
           "\ndevice 1\ninode 2\nold *\nnew *\nsubfolders no\n" + Extra + "\n" + Body;
}

// Turns each outcome into one line of text, so that a test can compare whole lists. Nothing is
// cleared between runs: a view handed to a run and then to its undo holds the lines of both.
class OutcomeView : public TRunView {
  public:
    // The old side is the full path and the new side the bare name, as in "<folder>/a.ini ->
    // a.txt". Whatever is not Renamed counts as a problem, with the reason in words after a colon
    // if there is one.
    void EntryHandled(const TEntryOutcome& Outcome) override {
        std::string line = Outcome.OldPath() + " -> " + std::string(Outcome.NewName);
        if (Outcome.Reason) line += ": " + RefusalReason(Outcome.Reason);
        (Outcome.Kind == TOutcomeKind::Renamed ? done : problems).push_back(line);
    }
    void Warning(const std::string& Message) override { warnings.push_back(Message); }
    Strings done;
    Strings problems;
    Strings warnings;
};

// Executes Run (a rename run or an undo) with its journal in JournalFolder; returns the
// journal read back.
template <typename Run>
TJournal ExecuteJournaled(Run& Journaled, const std::string& JournalFolder) {
    // The folder has to be set before Execute, and the path is asked for after it. The journal is
    // read back while Journaled still exists, so its lines must be in the file by the time Execute
    // returns.
    Journaled.SetJournalFolder(JournalFolder);
    Journaled.Execute();
    TJournal journal;
    // A failed read is recorded but does not stop the test: the caller still gets a journal,
    // perhaps an empty one, and its own checks may then fail as well.
    EXPECT_EQ(ReadJournal(Journaled.JournalPath(), journal), "");
    return journal;
}

// A journaled run of Options, then its journal read back.
TJournal RunJournaled(const TRunOptions& Options, const std::string& JournalFolder,
                      OutcomeView& View) {
    TRenameRun run(Options, View);
    return ExecuteJournaled(run, JournalFolder);
}

// The undo of Journal, itself journaled; returns the undo's journal.
TJournal UndoJournaled(const TJournal& Journal, const std::string& JournalFolder,
                       OutcomeView& View) {
    TUndoRun undo(Journal, View);
    return ExecuteJournaled(undo, JournalFolder);
}

// A header for a journal written by hand about the real folder Folder.
TJournalHeader HeaderOf(const std::string& Folder) {
    TJournalHeader header;
    // Run is assigned as a whole, so this comes before Identify, which is given a pointer to
    // Run.Folder below. Done later, it would wipe out what Identify put there.
    header.Run = {Folder, "*", "*", false, false};
    int error = 0;
    const auto root = RealFileSystem().OpenFolder(Folder, error);
    EXPECT_TRUE(root) << Folder;
    // EXPECT_TRUE does not leave the function, and ASSERT_TRUE cannot be used in one that returns
    // a value, so this check keeps a null root from being dereferenced.
    if (root) {
        EXPECT_EQ(RealFileSystem().Identify(*root, header.FolderId, &header.Run.Folder), 0);
    }
    return header;
}

struct UndoRow {
    const char* name;
    Strings tree;
    std::string oldPattern;
    std::string newPattern;
    bool subFolders;
    // Entries given a new name, not paths that change: a file inside a renamed folder does not add
    // to it. The undo must report the same number.
    int renamed;
};

class RunThenUndo : public ::testing::TestWithParam<UndoRow> {};

// The journals go to a temporary folder of their own, so they never show up in the listing of the
// tree under test.
TEST_P(RunThenUndo, GivesBackExactlyTheTreeBefore) {
    const UndoRow& r = GetParam();
    TempTree state;
    TempTree tree;
    for (const std::string& p : r.tree) tree.Add(p);
    const Strings before = tree.List();
    // Add gives each file its own path as content. The names alone would look right if two files
    // had swapped places; the contents would not.
    const Strings contents = tree.Contents();

    OutcomeView runView;
    const TJournal journal = RunJournaled(
        {tree.Folder(), r.oldPattern, r.newPattern, r.subFolders, false}, state.Folder(), runView);
    EXPECT_EQ(journal.Made(), r.renamed);
    EXPECT_EQ(static_cast<int>(runView.done.size()), r.renamed);
    // Without this, a run that did nothing would let the undo pass, as the tree would already
    // equal the one before.
    ASSERT_NE(tree.List(), before) << "the run renamed nothing";

    OutcomeView undoView;
    TUndoRun undo(journal, undoView);
    EXPECT_EQ(undo.Execute(), r.renamed) << ::testing::PrintToString(undoView.problems);
    EXPECT_TRUE(undoView.problems.empty()) << ::testing::PrintToString(undoView.problems);
    EXPECT_EQ(tree.List(), before);
    EXPECT_EQ(tree.Contents(), contents);
}

// In RenamedFolders the three moves are d1, d2 and d3; the files in them keep their names. In the
// last row five names fit IMG*, folders included, but the count is 3, so fitting the pattern does
// not by itself mean a move.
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
    // The order matters: "xxa" becomes "xa", a name that is free only once "xa" has become "a".
    fs.AddEntry("/r/", "xa", 0);
    fs.AddEntry("/r/", "xxa", 0);
    const TRunOptions options{"/r", "x*", "{$1}", false, false};
    OutcomeView view;
    TRenameRun run(options, view, fs);
    const TJournal journal = ExecuteJournaled(run, state.Folder());
    ASSERT_EQ(run.Renamed(), 2);

    // The undo must get the same scripted file system, since the folder /r and its entries exist
    // nowhere else. It moves "xa" back to "xxa" first, which frees "xa" for "a".
    EXPECT_EQ(TUndoRun(journal, view, fs).Execute(), 2);
    EXPECT_TRUE(view.problems.empty()) << ::testing::PrintToString(view.problems);
    // Moves holds the moves of the run and the undo together, so its last element is the undo's
    // last step: the run's first move, reversed.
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
    TUndoRun undo(journal, undoView);
    // One refused move does not stop the undo: b.ini still goes back, and a.ini is counted as
    // skipped.
    EXPECT_EQ(undo.Execute(), 1);
    EXPECT_EQ(undo.Skipped(), 1);
    EXPECT_EQ(undoView.problems,
              Strings{tree.Path("a.ini -> a.txt: an entry with the old name exists again")});
    EXPECT_EQ(tree.Read("a.txt"), "someone else's");
    // The content is the path the file was created with, so this shows that the renamed file
    // itself stayed under its new name.
    EXPECT_EQ(tree.Read("a.ini"), "a.txt");
    EXPECT_EQ(tree.Read("b.txt"), "b.txt");
}

TEST(Undo, AnEntryGoneSinceTheRunIsReported) {
    TempTree state;
    TempTree tree{"a.txt"};
    OutcomeView runView;
    const TJournal journal =
        RunJournaled({tree.Folder(), "*.txt", "{$1}.ini", false, false}, state.Folder(), runView);
    // Removes the entry under the name the run gave it, so neither the old nor the new name exists
    // when the undo looks.
    ASSERT_EQ(std::remove(tree.Path("a.ini").c_str()), 0);
    OutcomeView undoView;
    EXPECT_EQ(TUndoRun(journal, undoView).Execute(), 0);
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
    // An undo's journal has the same form as a run's, so the same code takes it back, and the
    // files get their .ini names again.
    UndoJournaled(undo, state.Folder(), view);
    EXPECT_EQ(tree.Contents(), afterRun);
    EXPECT_TRUE(view.problems.empty()) << ::testing::PrintToString(view.problems);
    // The run still counts as undone by the first undo, although that undo has itself been taken
    // back: UndoneBy looks for a journal that names the run's own id.
    EXPECT_EQ(UndoneBy(ReadJournals(state.Folder()), run.Header.Id), undo.Header.Id);
}

// A move written as under way whose entry still has its old name never happened (the process
// was killed between the journal line and the move): the undo passes it over.
TEST(Undo, AMoveUnderWayDecidesByWhatIsOnDisk) {
    TempTree tree{"moved.ini", "never.txt", "other.txt"};
    TJournal journal;
    journal.Header = HeaderOf(tree.Folder());
    journal.Header.Id = "x";
    // The first two moves have the same state and differ on disk. moved.ini is there, so its move
    // happened and is taken back; never.txt still has its old name, so it is left alone without a
    // problem. The third is marked as failed and is not touched. That makes one move undone.
    journal.Moves = {{"", "moved.txt", "moved.ini", '?', {}, {}},
                     {"", "never.txt", "never.ini", '?', {}, {}},
                     {"", "other.txt", "other.ini", '-', {}, {}}};
    OutcomeView view;
    EXPECT_EQ(TUndoRun(journal, view).Execute(), 1);
    EXPECT_TRUE(view.problems.empty()) << ::testing::PrintToString(view.problems);
    EXPECT_EQ(tree.List(), (Strings{"moved.txt", "never.txt", "other.txt"}));
}

TEST(Journal, FormatIsReadableTextAndTheHeaderRoundTrips) {
    TempTree state;
    TJournalWriter writer;
    const TRunOptions options{"/photos\tx", "IMG*.JPG", "{$1}\\.jpg", true, false};
    ASSERT_EQ(writer.Start(state.Folder(), TJournalHeader{{}, {}, options, {8, 42}, {}}), "");
    // Intend writes the move with the state "?", and Finished settles that same line as "+" or
    // "-". The third move below gets no Finished, so it stays "?", as after a killed process.
    writer.Finished(writer.Intend("", "a\nb", "c"), true);
    writer.Finished(writer.Intend("s/", "d", "e"), false);
    writer.Intend("s/", "f", "g");
    // The temporary and the reservation belong to the latest move, here "f" to "g"; they are read
    // back as part of Moves[2].
    writer.Temporary(".tavrix-move-1-0");
    writer.Reservation("g");
    writer.Complete();
    ASSERT_EQ(writer.Close(), 0);
    // Path is absolute while Read takes a path inside the temporary tree, so the root is cut off
    // the front.
    const std::string text = state.Read(writer.Path().substr(state.Root().size()));
    const std::string id = writer.Header().Id;
    // Id and start time were left empty in the header given to Start, so they are taken from the
    // writer. Tabs, newlines and backslashes inside values are escaped, while the tab between two
    // names stays bare. Both moves in s/ share one "D" line.
    EXPECT_EQ(text, "tavrix-journal 2\nid " + id + "\nstarted " + writer.Header().Started +
                        "\nfolder /photos\\tx\ndevice 8\ninode 42\nold IMG*.JPG\n"
                        "new {$1}\\\\.jpg\nsubfolders yes\n\n"
                        "D ./\n+ a\\nb\tc\nD ./s/\n- d\te\n? f\tg\nT .tavrix-move-1-0\nR g\nend\n");
    TJournal journal;
    ASSERT_EQ(ReadJournal(writer.Path(), journal), "");
    EXPECT_EQ(journal.Header.Run.Folder, options.Folder);
    EXPECT_EQ(journal.Header.Run.NewPattern, options.NewPattern);
    EXPECT_EQ(journal.Header.FolderId, (TFolderId{8, 42}));
    ASSERT_EQ(journal.Moves.size(), 3u);
    EXPECT_EQ(journal.Moves[0].OldName, "a\nb");
    EXPECT_EQ(journal.Moves[2].Directory, "s/");
    EXPECT_EQ(journal.Moves[2].State, '?');
    EXPECT_EQ(journal.Moves[2].Temporaries, Strings{".tavrix-move-1-0"});
    EXPECT_EQ(journal.Moves[2].Reservations, Strings{"g"});
    EXPECT_TRUE(journal.Complete);
    // Of the states "+", "-" and "?", only "+" counts as made.
    EXPECT_EQ(journal.Made(), 1);
    struct stat st;
    ASSERT_EQ(stat(writer.Path().c_str(), &st), 0);
    // The journal lists a user's file names, so its owner alone may read or write it.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(Journal, EscapesRoundTripEveryByte) {
    std::string all;
    // Starts at 1 because a file name cannot hold a zero byte.
    for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
    const std::string escaped = JournalEscape(all);
    EXPECT_EQ(escaped.find('\n'), std::string::npos);
    EXPECT_EQ(escaped.find('\t'), std::string::npos);
    std::string back;
    ASSERT_TRUE(JournalUnescape(escaped, back));
    EXPECT_EQ(back, all);
    // Only what the writer writes: no other \x escape (a "/" written as \x2f), no bare
    // control character.
    for (const char* bad :
         {"\\", "\\x4", "\\xzz", "\\q", "\\x2f", "\\x41", "\\x5c", "\\x0a", "\\X1b", "a\x01b"})
        EXPECT_FALSE(JournalUnescape(bad, back)) << bad;
}

// A killed writer leaves zero bytes after its last line, and maybe a line cut short.
TEST(Journal, AKilledWritersTailIsIgnored) {
    TempTree state;
    const std::string id = "20261215-125531-123456";
    // The zeros follow "? c\td" with no newline between, so they damage that line. Neither it nor
    // the well-formed line after it is taken, which leaves the one move from a to b.
    state.Write(id + ".journal", JournalText(id, "/f", "D ./\n+ a\tb\n? c\td") +
                                     std::string(100, '\0') + "\n? e\tf\n");
    TJournal journal;
    ASSERT_EQ(ReadJournal(state.Path(id + ".journal"), journal), "");
    ASSERT_EQ(journal.Moves.size(), 1u);
    EXPECT_EQ(journal.Moves[0].NewName, "b");
}

TEST(Journal, KeepsTheLastFiftyAndNoneForARunThatMovedNothing) {
    TempTree state;
    for (int i = 0; i < kJournalsKept + 5; ++i) {
        TJournalWriter writer;
        ASSERT_EQ(writer.Start(state.Folder(), TJournalHeader{{}, {}, {"/f", "a", "b"}, {}, {}}),
                  "");
        // One intended move is enough for the journal to be kept on Close, even if it is never
        // finished.
        writer.Intend("", "a", "b");
        writer.Close();
    }
    std::vector<TJournal> journals = ReadJournals(state.Folder());
    EXPECT_EQ(journals.size(), static_cast<size_t>(kJournalsKept));
    for (size_t i = 1; i < journals.size(); ++i)
        EXPECT_GT(journals[i - 1].Header.Id, journals[i].Header.Id) << "newest first";

    TJournalWriter empty;
    ASSERT_EQ(empty.Start(state.Folder(), TJournalHeader{{}, {}, {"/f", "a", "b"}, {}, {}}), "");
    empty.Close();
    EXPECT_FALSE(state.Exists(empty.Path().substr(state.Root().size())));
    // One fewer than before: an older journal made room for the new one, which then left no file
    // of its own because it held no move.
    EXPECT_EQ(ReadJournals(state.Folder()).size(), static_cast<size_t>(kJournalsKept - 1));
}

TEST(Journal, AFolderThatCannotBeMadeIsSaidInWords) {
    TempTree state{"file"};
    TJournalWriter writer;
    // "file" is a regular file, so no folder can be made below it. The message names that path,
    // where creation fails, and the writer stays inactive.
    const std::string problem =
        writer.Start(state.Path("file/runs"), TJournalHeader{{}, {}, {"/f", "a", "b"}, {}, {}});
    EXPECT_NE(problem.find("cannot create " + state.Path("file")), std::string::npos) << problem;
    EXPECT_FALSE(writer.Active());
}

}  // namespace
}  // namespace tavrix
