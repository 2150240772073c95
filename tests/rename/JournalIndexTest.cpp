// The store's index of journal counts: what the writer puts there adds up as the journal's lines
// do, and the index is never taken over a journal that differs from it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "JournalText.h"
#include "platform/StateFiles.h"
#include "rename/Journal.h"
#include "support/Problems.h"
#include "support/Rows.h"
#include "support/TempTree.h"

namespace tavrix {
namespace {

using test::TempTree;
using test::operator<<;

std::unique_ptr<PrivateFolder> Open(const TempTree& State) {
    TProblem problem;
    auto folder = OpenJournalFolder(State.Folder(), false, problem);
    EXPECT_TRUE(folder) << problem.Words;
    return folder;
}

// The journal read line by line: what the index must agree with.
TJournal ReadWhole(const TempTree& State, const std::string& Name) {
    TJournal journal;
    EXPECT_EQ(test::Said(ReadJournal(State.Path(Name), journal)), "");
    return journal;
}

std::string NameOf(const TJournalWriter& Writer) {
    return Writer.Header().Id + kJournalSuffix;
}

TJournalHeader RunHeader(const std::string& Undoes = {}) {
    TJournalHeader header{{}, {}, {"/f", "a", "b"}, {}, {}, {}};
    header.Undoes = Undoes;
    return header;
}

// A cycle's temporary name.
const std::string kAside = std::string(kCyclePrefix) + "1-77";

struct WriterRow {
    const char* name;
    bool undo;
    std::function<void(TJournalWriter&)> write;
};

class IndexOfAWriter : public ::testing::TestWithParam<WriterRow> {};

// For each way of writing a journal: the counts that the writer leaves in the index are those
// of the journal's own lines, and --runs then takes them from the index without reading it.
TEST_P(IndexOfAWriter, CountsAsTheLinesDo) {
    const WriterRow& row = GetParam();
    TempTree state;
    TJournalWriter writer;
    ASSERT_EQ(test::Said(writer.Start(state.Folder(),
                                      RunHeader(row.undo ? "20261215-125531-123456" : ""))),
              "");
    row.write(writer);
    ASSERT_FALSE(writer.Close());
    const TJournal whole = ReadWhole(state, NameOf(writer));
    const auto folder = Open(state);
    ASSERT_TRUE(folder);
    const std::vector<TJournal> listed = ReadJournals(*folder);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_TRUE(listed[0].Indexed) << "the writer's own entry is taken";
    EXPECT_EQ(CountsOf(listed[0]), CountsOf(whole));
    EXPECT_EQ(listed[0].Made(), whole.Made());
    EXPECT_FALSE(listed[0].Running);
}

void Move(TJournalWriter& W, const std::string& From, const std::string& To, bool Made,
          const std::string& Directory = "") {
    W.Finished(W.Intend(Directory, From, To), Made);
}

INSTANTIATE_TEST_SUITE_P(
    Journal, IndexOfAWriter,
    ::testing::Values(WriterRow{"MadeNotMadeAndUnderWay", false,
                                [](TJournalWriter& W) {
                                    Move(W, "a", "b", true);
                                    Move(W, "c", "d", false);
                                    W.Intend("", "e", "f");  // never finished: under way
                                    Move(W, "g", "h", true, "sub/");
                                }},
                      WriterRow{"ACycleOfTwoIsTwoEntries", false,
                                [](TJournalWriter& W) {
                                    Move(W, "a", kAside, true);
                                    Move(W, "b", "a", true);
                                    Move(W, kAside, "b", true);
                                    Move(W, "c", "d", true);
                                }},
                      WriterRow{"ACycleThatWentBackIsNone", false,
                                [](TJournalWriter& W) {
                                    Move(W, "a", kAside, true);
                                    Move(W, "b", "a", false);
                                    Move(W, kAside, "a", true);
                                }},
                      WriterRow{"CyclesInTwoFoldersAtOnce", false,
                                [](TJournalWriter& W) {
                                    Move(W, "a", kAside, true, "x/");
                                    Move(W, "a", kAside, true, "y/");
                                    Move(W, "b", "a", true, "x/");
                                    Move(W, kAside, "a", true, "y/");  // back: none
                                    Move(W, kAside, "b", true, "x/");
                                }},
                      WriterRow{"ACycleStepNotMade", false,
                                [](TJournalWriter& W) {
                                    Move(W, "a", kAside, false);
                                    Move(W, "b", "c", true);
                                }},
                      WriterRow{"AnUndoCountsItsDecisions", true,
                                [](TJournalWriter& W) {
                                    W.Decide(2, TUndoDecision::Moves);
                                    Move(W, "b", "a", true);
                                    W.Decide(1, TUndoDecision::Nothing);
                                    W.Decide(0, TUndoDecision::Moves);
                                    Move(W, "d", "c", false);
                                    W.Decide(3, TUndoDecision::Internal);
                                    Move(W, "e", kAside, true);
                                    W.Decide(4, TUndoDecision::Moves);
                                    Move(W, kAside, "e", true);
                                    Move(W, "x", "y", true);  // a second move of one decision
                                    W.Complete();
                                }},
                      WriterRow{"AnUndoWithMovesBeforeItsFirstDecision", true,
                                [](TJournalWriter& W) {
                                    Move(W, "b", "a", true);
                                    Move(W, "c", "d", true);
                                    W.Decide(0, TUndoDecision::Gone);
                                    W.Decide(1, TUndoDecision::Moves);
                                    Move(W, "f", "e", true);
                                }},
                      WriterRow{"AnUndoStoppedHalfway", true,
                                [](TJournalWriter& W) {
                                    W.Decide(0, TUndoDecision::Moves);
                                    W.Intend("", "b", "a");  // killed here, had it been
                                }},
                      WriterRow{"NotesOfMovesInFlightTogether", false,
                                [](TJournalWriter& W) {
                                    W.SetShared(true);
                                    // Two moves intended, then a note of the first: it is written
                                    // again.
                                    TJournalNotes first(W, "", "a", "b");
                                    TJournalNotes second(W, "s/", "c", "d");
                                    first.Temporary(".tavrix-move-1-0");
                                    first.Finished(true);
                                    second.Finished(true);
                                    TJournalNotes third(W, "s/", "e", kAside);
                                    TJournalNotes fourth(W, "", "g", "h");
                                    third.Reservation("r");
                                    third.Finished(true);
                                    fourth.Finished(false);
                                }}),
    test::RowName());

// Writes the index line for the journal Name of State by hand, with the journal's present stamp.
void WriteEntry(TempTree& State, const std::string& Name, const std::string& Counts) {
    struct stat st {};
    ASSERT_EQ(stat(State.Path(Name).c_str(), &st), 0);
    const auto ns = [](const timespec& T) {
        return std::to_string(static_cast<int64_t>(T.tv_sec) * 1'000'000'000 + T.tv_nsec);
    };
    State.Write(kJournalIndex, "tavrix-index 1\n" + Name + " " + std::to_string(st.st_ino) + " " +
                                   std::to_string(st.st_size) + " " + ns(st.st_mtim) + " " +
                                   ns(st.st_ctim) + " " + Counts + "\n");
}

// Overwrites bytes of the file Path at Offset, in place (the same inode and size).
void Patch(const std::string& Path, off_t Offset, const std::string& Bytes) {
    const int fd = open(Path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(pwrite(fd, Bytes.data(), Bytes.size(), Offset), static_cast<ssize_t>(Bytes.size()));
    close(fd);
}

struct StaleRow {
    const char* name;
    // Changes the journal at Path (of two made moves, "+ a\tb" and "+ c\td", at their end).
    std::function<void(const std::string& Path, TempTree& State)> change;
};

class StaleIndex : public ::testing::TestWithParam<StaleRow> {};

// A journal changed after its counts went into the index (by hand, by a copy, by a process that
// was killed and left another journal under its name): the journal is read again, its own
// lines are shown, and the index learns them.
TEST_P(StaleIndex, TheJournalWins) {
    TempTree state;
    // Of a process that has ended: read once, then known.
    const std::string id = "20261215-125531-123456";
    const std::string name = id + kJournalSuffix;
    state.Write(name,
                test::JournalText(id, "/f", "D ./\n+ a\tb\n+ c\td\n", "process 2147483647 1\n"));
    const auto folder = Open(state);
    ASSERT_TRUE(folder);
    ASSERT_FALSE(ReadJournals(*folder).at(0).Indexed);
    ASSERT_TRUE(ReadJournals(*folder).at(0).Indexed);
    GetParam().change(state.Path(name), state);
    if (HasFatalFailure()) return;
    const TJournal whole = ReadWhole(state, name);
    const std::vector<TJournal> listed = ReadJournals(*folder);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_FALSE(listed[0].Indexed);
    EXPECT_EQ(CountsOf(listed[0]), CountsOf(whole));
    EXPECT_NE(whole.MadeCount, 2) << "the change is one the counts show";
    const std::vector<TJournal> again = ReadJournals(*folder);
    EXPECT_TRUE(again.at(0).Indexed) << "learned";
    EXPECT_EQ(CountsOf(again.at(0)), CountsOf(whole));
}

INSTANTIATE_TEST_SUITE_P(
    Journal, StaleIndex,
    ::testing::Values(StaleRow{"AMoveMarkedNotMadeInPlace",
                               [](const std::string& Path, TempTree&) {
                                   struct stat st {};
                                   ASSERT_EQ(stat(Path.c_str(), &st), 0);
                                   Patch(Path, st.st_size - 6, "-");  // "+ c\td\n" is the last line
                               }},
                      StaleRow{"InPlaceWithItsTimesPutBack",
                               [](const std::string& Path, TempTree&) {
                                   struct stat st {};
                                   ASSERT_EQ(stat(Path.c_str(), &st), 0);
                                   Patch(Path, st.st_size - 6, "?");
                                   const timespec times[2] = {st.st_atim, st.st_mtim};
                                   ASSERT_EQ(utimensat(AT_FDCWD, Path.c_str(), times, 0), 0);
                               }},
                      StaleRow{"AMoveAppended",
                               [](const std::string& Path, TempTree&) {
                                   const int fd = open(Path.c_str(), O_WRONLY | O_APPEND);
                                   ASSERT_GE(fd, 0);
                                   ASSERT_EQ(write(fd, "+ e\tf\n", 6), 6);
                                   close(fd);
                               }},
                      StaleRow{"ReplacedByAnotherOfTheSameSize",
                               [](const std::string& Path, TempTree& State) {
                                   const std::string text =
                                       State.Read(Path.substr(State.Root().size()));
                                   const std::string other = Path + ".new";
                                   std::string changed = text;
                                   changed[changed.size() - 6] = '-';
                                   const int fd =
                                       open(other.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
                                   ASSERT_GE(fd, 0);
                                   ASSERT_EQ(write(fd, changed.data(), changed.size()),
                                             static_cast<ssize_t>(changed.size()));
                                   close(fd);
                                   ASSERT_EQ(rename(other.c_str(), Path.c_str()), 0);
                               }},
                      StaleRow{"CutShort",
                               [](const std::string& Path, TempTree&) {
                                   struct stat st {};
                                   ASSERT_EQ(stat(Path.c_str(), &st), 0);
                                   ASSERT_EQ(truncate(Path.c_str(), st.st_size - 7), 0);
                               }}),
    test::RowName());

// The writer's own entry is no better than any other: its journal changed in place since is
// read again.
TEST(JournalIndex, AWritersEntryOfAJournalChangedSinceIsNotTaken) {
    TempTree state;
    TJournalWriter writer;
    ASSERT_EQ(test::Said(writer.Start(state.Folder(), RunHeader())), "");
    Move(writer, "a", "b", true);
    Move(writer, "c", "d", true);
    ASSERT_FALSE(writer.Close());
    const std::string path = state.Path(NameOf(writer));
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    Patch(path, st.st_size - 6, "-");
    const auto folder = Open(state);
    ASSERT_TRUE(folder);
    const std::vector<TJournal> listed = ReadJournals(*folder);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_FALSE(listed[0].Indexed);
    EXPECT_EQ(listed[0].Made(), 1);
}

// A journal whose writer goes on is read whole even when an entry has its very stamp (written by
// an older program, or by hand): its counts change with every move, and it is shown running.
TEST(JournalIndex, AJournalStillWrittenIsReadWhole) {
    TempTree state;
    TJournalWriter writer;
    ASSERT_EQ(test::Said(writer.Start(state.Folder(), RunHeader())), "");
    Move(writer, "a", "b", true);
    WriteEntry(state, NameOf(writer), "7 0 7 1 0 -1");
    if (HasFatalFailure()) return;
    const auto folder = Open(state);
    ASSERT_TRUE(folder);
    std::vector<TJournal> listed = ReadJournals(*folder);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_TRUE(listed[0].Running);
    EXPECT_FALSE(listed[0].Indexed);
    EXPECT_EQ(listed[0].Made(), 1);
    EXPECT_FALSE(listed[0].Complete);
    Move(writer, "c", "d", true);
    listed = ReadJournals(*folder);
    EXPECT_EQ(listed.at(0).Made(), 2) << "nothing learned while it is written";
    ASSERT_FALSE(writer.Close());
    listed = ReadJournals(*folder);
    EXPECT_TRUE(listed.at(0).Indexed);
    EXPECT_EQ(listed.at(0).Made(), 2);
    EXPECT_FALSE(listed.at(0).Running);
}

// A journal of a run that was killed (its writer gone, zero bytes after its last line, no
// entry of its own): read whole once, then known.
TEST(JournalIndex, AKilledRunsJournalIsLearned) {
    TempTree state;
    const std::string id = "20261215-125531-123456";
    state.Write(id + ".journal",
                test::JournalText(id, "/f", "D ./\n+ a\tb\n? c\td\n", "process 2147483647 1\n") +
                    std::string(300, '\0'));
    const auto folder = Open(state);
    ASSERT_TRUE(folder);
    std::vector<TJournal> listed = ReadJournals(*folder);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_FALSE(listed[0].Indexed);
    EXPECT_FALSE(listed[0].Running);
    listed = ReadJournals(*folder);
    EXPECT_TRUE(listed.at(0).Indexed);
    EXPECT_EQ(listed.at(0).MadeCount, 1);
    EXPECT_EQ(listed.at(0).UnderWayCount, 1);
}

struct DamagedRow {
    const char* name;
    std::string index;  // NAME stands for the journal's name, STAMP for its stamp
};

class DamagedIndex : public ::testing::TestWithParam<DamagedRow> {};

// An index that is not what the store writes is ignored line by line: the journal is read, and
// the index is written anew.
TEST_P(DamagedIndex, IsIgnored) {
    TempTree state;
    const std::string id = "20261215-125531-123456";
    const std::string name = id + ".journal";
    state.Write(name, test::JournalText(id, "/f", "D ./\n+ a\tb\n+ c\td\n"));
    struct stat st {};
    ASSERT_EQ(stat(state.Path(name).c_str(), &st), 0);
    const auto ns = [](const timespec& T) {
        return std::to_string(static_cast<int64_t>(T.tv_sec) * 1'000'000'000 + T.tv_nsec);
    };
    const std::string stamp = std::to_string(st.st_ino) + " " + std::to_string(st.st_size) + " " +
                              ns(st.st_mtim) + " " + ns(st.st_ctim);
    std::string text = GetParam().index;
    for (size_t at; (at = text.find("NAME")) != std::string::npos;) text.replace(at, 4, name);
    for (size_t at; (at = text.find("STAMP")) != std::string::npos;) text.replace(at, 5, stamp);
    state.Write(kJournalIndex, text);
    const auto folder = Open(state);
    ASSERT_TRUE(folder);
    std::vector<TJournal> listed = ReadJournals(*folder);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_FALSE(listed[0].Indexed);
    EXPECT_EQ(listed[0].Made(), 2);
    EXPECT_EQ(ReadJournals(*folder).at(0).Made(), 2);
    EXPECT_TRUE(ReadJournals(*folder).at(0).Indexed) << "written anew";
}

INSTANTIATE_TEST_SUITE_P(
    Journal, DamagedIndex,
    ::testing::Values(DamagedRow{"NoFirstLine", "NAME STAMP 9 0 9 0 0 -1\n"},
                      DamagedRow{"AnotherVersion", "tavrix-index 2\nNAME STAMP 9 0 9 0 0 -1\n"},
                      DamagedRow{"AFieldMissing", "tavrix-index 1\nNAME STAMP 9 0 9 0 0\n"},
                      DamagedRow{"AFieldTooMany", "tavrix-index 1\nNAME STAMP 9 0 9 0 0 -1 1\n"},
                      DamagedRow{"NotANumber", "tavrix-index 1\nNAME STAMP 9 0 x9 0 0 -1\n"},
                      DamagedRow{"ANegativeCount", "tavrix-index 1\nNAME STAMP -9 0 9 0 0 -1\n"},
                      DamagedRow{"AFlagOfTwo", "tavrix-index 1\nNAME STAMP 9 0 9 2 0 -1\n"},
                      DamagedRow{"ANameThatIsNoJournals",
                                 "tavrix-index 1\n../NAME STAMP 9 0 9 0 0 -1\n"},
                      DamagedRow{"ALineCutShort", "tavrix-index 1\nNAME STAMP 9 0 9 0 0 -1"},
                      DamagedRow{"ABinaryFile", std::string("\0\1\2tavrix", 9)}),
    test::RowName());

// The index keeps no entry for a journal that pruning removed. A writer appends its own line
// (an end of a run lists no folder and makes no file); the next list of the runs writes the
// index anew without the lines of journals gone.
TEST(JournalIndex, PrunedJournalsLeaveTheIndex) {
    TempTree state;
    test::WriteJournals(state.Folder(), kJournalsKept + 3);
    if (HasFatalFailure()) return;
    const std::string appended = state.Read(kJournalIndex);
    EXPECT_EQ(std::count(appended.begin(), appended.end(), '\n'), kJournalsKept + 3 + 1)
        << "the first line and one a journal written";
    EXPECT_EQ(ReadJournals(state.Folder()).size(), kJournalsKept);
    const std::string index = state.Read(kJournalIndex);
    EXPECT_EQ(std::count(index.begin(), index.end(), '\n'), kJournalsKept + 1)
        << "the first line and one a journal kept";
    // Read again, nothing to change: the index is left as it is.
    struct stat before {
    }, after{};
    ASSERT_EQ(stat(state.Path(kJournalIndex).c_str(), &before), 0);
    EXPECT_EQ(ReadJournals(state.Folder()).size(), kJournalsKept);
    ASSERT_EQ(stat(state.Path(kJournalIndex).c_str(), &after), 0);
    EXPECT_EQ(before.st_ino, after.st_ino) << "written anew with nothing to change";
}

// Runs with no list of the runs between them (every writer appends its line) keep the index
// small, and every kept journal's counts still come from it: a reader is not sent back to read
// the newest journals whole because their lines lie past what it reads.
TEST(JournalIndex, ManyRunsWithoutAReaderKeepItSmallAndWhole) {
    TempTree state;
    constexpr int kRuns = 20 * kJournalsKept;  // lines of some 100 bytes: past the bound
    test::WriteJournals(state.Folder(), kRuns);
    if (HasFatalFailure()) return;
    const std::string appended = state.Read(kJournalIndex);
    EXPECT_LE(appended.size(), 64u * 1024) << "written anew once it grew past its bound";
    EXPECT_GE(std::count(appended.begin(), appended.end(), '\n'), kJournalsKept + 1)
        << "every kept journal has its line";
    const std::vector<TJournal> journals = ReadJournals(state.Folder());
    ASSERT_EQ(journals.size(), kJournalsKept);
    for (const TJournal& j : journals) EXPECT_TRUE(j.Indexed) << j.Path << " read whole";
}

}  // namespace
}  // namespace tavrix
