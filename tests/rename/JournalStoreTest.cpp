// The journal store: pruning, reading journals back, and how far each run is undone.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "JournalText.h"
#include "rename/Journal.h"
#include "support/Problems.h"
#include "support/Rows.h"
#include "support/TempTree.h"

namespace tavrix {
namespace {

using test::JournalText;
using test::TempTree;
using Strings = std::vector<std::string>;

// Pruning removes only journals: files that are named like one and say so on their first line.
TEST(Journal, PruningRemovesOnlyJournals) {
    TempTree state;
    state.Write("20000101-000000-000000.journal", "not a journal at all");
    state.Write("notes.txt", "mine");
    test::WriteJournals(state.Folder(), kJournalsKept + 2);
    if (::testing::Test::HasFatalFailure()) return;
    EXPECT_EQ(state.Read("20000101-000000-000000.journal"), "not a journal at all");
    EXPECT_EQ(state.Read("notes.txt"), "mine");
    EXPECT_EQ(ReadJournals(state.Folder()).size(), static_cast<size_t>(kJournalsKept));
}

// A killed writer leaves zero bytes after its last line, and maybe a line cut short.
TEST(Journal, AKilledWritersTailIsIgnored) {
    TempTree state;
    const std::string id = "20261215-125531-123456";
    state.Write(id + ".journal", JournalText(id, "/f", "D ./\n+ a\tb\n? c\td") +
                                     std::string(100, '\0') + "\n? e\tf\n");
    TJournal journal;
    ASSERT_EQ(test::Said(ReadJournal(state.Path(id + ".journal"), journal)), "");
    ASSERT_EQ(journal.Moves.size(), 1u);
    EXPECT_EQ(journal.Moves[0].NewName, "b");
}

// How far a run is undone, from the journals of its undos: partly (stopped undos add up), then
// completely by the one that went through every move.
TEST(JournalStore, UndoStateAddsUpTheUndosOfARun) {
    const auto journal = [](const std::string& Id, const std::string& Undoes, int32_t Made,
                            bool Complete) {
        TJournal j;
        j.Header.Id = Id;
        j.Header.Undoes = Undoes;
        j.MadeCount = Made;
        j.Entries = Made;
        j.Complete = Complete;
        return j;
    };
    // Newest first, as ReadJournals gives them.
    std::vector<TJournal> journals{journal("4", "1", 3, true), journal("3", "2", 1, true),
                                   journal("2", "1", 2, false), journal("1", "", 5, false)};
    const TUndoState run = UndoStateOf(journals, "1");
    EXPECT_EQ(run.Undos, 2);
    EXPECT_EQ(run.Restored, 5);
    EXPECT_EQ(run.CompletedBy, "4");
    EXPECT_EQ(UndoneBy(journals, "2"), "3");
    journals.erase(journals.begin());
    EXPECT_EQ(UndoStateOf(journals, "1").Restored, 2);
    EXPECT_EQ(UndoneBy(journals, "1"), "") << "a stopped undo leaves the run partly undone";
}

TEST(JournalStore, AJournalThatCannotBeReadIsListedAsRefused) {
    TempTree state;
    const std::string good = "20261215-125531-000001";
    const std::string bad = "20261215-125531-000002";
    state.Write(good + ".journal", JournalText(good, "/f", "D ./\n+ a\tb\n"));
    state.Write(bad + ".journal", JournalText(bad, "/f", "D ./\n+ a\t../c\n"));
    TProblem problem;
    const auto folder = OpenJournalFolder(state.Folder(), false, problem);
    ASSERT_TRUE(folder) << problem.Words;
    std::vector<TRefusedJournal> refused;
    const std::vector<TJournal> journals = ReadJournals(*folder, &refused);
    ASSERT_EQ(journals.size(), 1u);
    EXPECT_EQ(journals[0].Header.Id, good);
    EXPECT_EQ(journals[0].Made(), 1);
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].Name, bad + ".journal");
    EXPECT_EQ(refused[0].Reason, "line 12: a damaged move line");
}

}  // namespace
}  // namespace tavrix
