// The journal writer: what it writes, where, and how it says what went wrong.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <mutex>
#include <thread>
#include <vector>

#include "JournalText.h"
#include "platform/StateFiles.h"
#include "platform/testing/ScriptedFileSystem.h"
#include "rename/Journal.h"
#include "rename/JournalWriter.h"
#include "rename/RenameJob.h"
#include "support/Problems.h"
#include "support/Rows.h"
#include "support/TempTree.h"

namespace tavrix {
namespace {

using test::TempTree;
using Strings = std::vector<std::string>;

TEST(Journal, FormatIsReadableTextAndTheHeaderRoundTrips) {
    TempTree state;
    TJournalWriter writer;
    const TRunOptions options{"/photos\tx", "IMG*.JPG", "{$1}\\.jpg", true, false};
    ASSERT_EQ(
        test::Said(writer.Start(state.Folder(), TJournalHeader{{}, {}, options, {8, 42}, {}, {}})),
        "");
    writer.Finished(writer.Intend("", "a\nb", "c"), true);
    writer.Finished(writer.Intend("s/", "d", "e"), false);
    writer.Intend("s/", "f", "g");
    writer.Temporary(".tavrix-move-1-0");
    writer.Reservation("g");
    writer.Complete();
    ASSERT_FALSE(writer.Close());
    const std::string text = state.Read(writer.Path().substr(state.Root().size()));
    const std::string id = writer.Header().Id;
    EXPECT_GT(writer.Header().Process.Start, 0u);  // read from /proc: who writes the journal
    EXPECT_EQ(text, "tavrix-journal 2\nid " + id + "\nstarted " + writer.Header().Started +
                        "\nfolder /photos\\tx\ndevice 8\ninode 42\nold IMG*.JPG\n"
                        "new {$1}\\\\.jpg\nsubfolders yes\nprocess " +
                        std::to_string(getpid()) + " " +
                        std::to_string(writer.Header().Process.Start) +
                        "\n\n"
                        "D ./\n+ a\\nb\tc\nD ./s/\n- d\te\n? f\tg\nT .tavrix-move-1-0\nR g\nend\n");
    TJournal journal;
    ASSERT_EQ(test::Said(ReadJournal(writer.Path(), journal)), "");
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
    EXPECT_EQ(journal.Made(), 1);
    struct stat st;
    ASSERT_EQ(stat(writer.Path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// Moves journaled side by side (folders worked on at once): every note follows its own move,
// even when other moves were intended between the move and its note; the move's earlier line
// says "not made", which is true, since a note comes before the move changes anything.
TEST(Journal, NotesOfMovesInFlightTogetherFollowTheirOwnMove) {
    TempTree state;
    TJournalWriter writer;
    ASSERT_EQ(test::Said(writer.Start(state.Folder(),
                                      TJournalHeader{{}, {}, {"/f", "*", "*"}, {1, 2}, {}, {}})),
              "");
    writer.SetShared(true);
    TJournalNotes a(writer, "a/", "x", "X");
    TJournalNotes b(writer, "b/", "y", "z");
    a.Temporary(".tavrix-move-1-0");  // b was intended after a: a is written again
    a.Reservation("X");               // a's lock is held: nothing comes between
    a.Finished(true);
    TJournalNotes c(writer, "b/", "w", "v");
    b.Finished(true);
    c.Reservation("v");  // c is still the last: no second line
    c.Finished(false);
    ASSERT_FALSE(writer.Close());
    const std::string text = state.Read(writer.Path().substr(state.Root().size()));
    EXPECT_EQ(text.substr(text.find("\n\n") + 2),
              "D ./a/\n- x\tX\nD ./b/\n+ y\tz\nD ./a/\n+ x\tX\nT .tavrix-move-1-0\nR X\n"
              "D ./b/\n- w\tv\nR v\n");
    TJournal journal;
    ASSERT_EQ(test::Said(ReadJournal(writer.Path(), journal)), "");
    ASSERT_EQ(journal.Moves.size(), 4u);
    EXPECT_EQ(journal.Made(), 2);
    EXPECT_EQ(journal.Moves[2].Temporaries, Strings{".tavrix-move-1-0"});
    EXPECT_EQ(journal.Moves[2].Reservations, Strings{"X"});
    EXPECT_TRUE(journal.Moves[0].Temporaries.empty());
}

// A move's notes follow it and its mark ends it, in a journal of one thread as in a shared one
// (where the notes' lock is held to the end of the move).
TEST(Journal, AMovesNotesAndItsMarkFollowItSharedOrNot) {
    for (const bool shared : {false, true}) {
        SCOPED_TRACE(shared ? "shared" : "one thread");
        TempTree state;
        TJournalWriter writer;
        ASSERT_EQ(test::Said(writer.Start(
                      state.Folder(), TJournalHeader{{}, {}, {"/f", "*", "*"}, {1, 2}, {}, {}})),
                  "");
        writer.SetShared(shared);
        {
            TJournalNotes a(writer, "a/", "x", "X");
            a.Temporary(".tavrix-move-1-0");
            a.Reservation("X");
            a.Finished(true);
            TJournalNotes b(writer, "a/", "y", "Y");
            b.Finished(false);
        }
        ASSERT_FALSE(writer.Close());
        const std::string text = state.Read(writer.Path().substr(state.Root().size()));
        EXPECT_EQ(text.substr(text.find("\n\n") + 2),
                  "D ./a/\n+ x\tX\nT .tavrix-move-1-0\nR X\n- y\tY\n");
    }
}

// A shared journal takes its lock once a move: a move without notes is marked when its thread
// next takes the lock (its next intent, a folder line, a note) or settles. Until then its line
// says "?", as after a kill between the move and its mark; a thread's mark kept back for one
// journal never lands in another.
TEST(Journal, ASharedJournalMarksAMoveAtItsThreadsNextTurn) {
    TempTree state;
    TJournalWriter first;
    TJournalWriter second;
    const TJournalHeader header{{}, {}, {"/f", "*", "*"}, {1, 2}, {}, {}};
    ASSERT_EQ(test::Said(first.Start(state.Folder(), header)), "");
    ASSERT_EQ(test::Said(second.Start(state.Folder(), header)), "");
    first.SetShared(true);
    second.SetShared(true);
    // The lines so far, as a reader finds them up to the zero bytes claimed ahead.
    const auto moves = [&](const TJournalWriter& Writer) {
        const std::string text = state.Read(Writer.Path().substr(state.Root().size())).c_str();
        return text.substr(text.find("\n\n") + 2);
    };
    {
        TJournalNotes a(first, "a/", "x", "X");
        a.Finished(true);
    }
    EXPECT_EQ(moves(first), "D ./a/\n? x\tX\n") << "marked before the thread's next turn";
    {
        TJournalNotes b(first, "a/", "y", "Y");  // the next intent marks x
        EXPECT_EQ(moves(first), "D ./a/\n+ x\tX\n? y\tY\n");
        b.Finished(false);
    }
    {
        // Another journal's moves on the same thread, while y waits: marked at once, and y
        // stays with its own journal.
        TJournalNotes c(second, "b/", "z", "Z");
        c.Finished(true);
        TJournalNotes d(second, "b/", "w", "W");
        d.Finished(true);
    }
    EXPECT_EQ(moves(first), "D ./a/\n+ x\tX\n? y\tY\n");
    EXPECT_EQ(moves(second), "D ./b/\n+ z\tZ\n+ w\tW\n");
    first.Settle();
    EXPECT_EQ(moves(first), "D ./a/\n+ x\tX\n- y\tY\n");
    {
        TJournalNotes e(first, "a/", "v", "V");
        e.Finished(true);
        first.Folder("a/", "2024/");  // a folder line marks v
        EXPECT_EQ(moves(first), "D ./a/\n+ x\tX\n- y\tY\n+ v\tV\nM 2024/\n");
    }
    {
        TJournalNotes f(second, "b/", "u", "U");  // kept for later: the thread's hands are free
        f.Finished(true);
    }
    EXPECT_EQ(moves(second), "D ./b/\n+ z\tZ\n+ w\tW\n? u\tU\n");
    ASSERT_FALSE(second.Close());  // marks u
    EXPECT_EQ(moves(second), "D ./b/\n+ z\tZ\n+ w\tW\n+ u\tU\n");
    TJournal journal;
    ASSERT_EQ(test::Said(ReadJournal(second.Path(), journal)), "");
    EXPECT_EQ(journal.Made(), 3);
    ASSERT_FALSE(first.Close());
    ASSERT_EQ(test::Said(ReadJournal(first.Path(), journal)), "");
    EXPECT_EQ(journal.Made(), 2);
}

// The lock of a shared journal, taken by many threads at once: each holder alone, and none
// left asleep once it is let go.
TEST(Journal, TheSharedLockLetsOneInAtATimeAndWakesTheRest) {
    TJournalLock lock;
    constexpr int kThreads = 8, kRounds = 20000;
    int64_t count = 0;
    std::atomic<int> inside{0};
    std::atomic<int> together{0};
    {
        std::vector<std::jthread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&] {
                for (int k = 0; k < kRounds; ++k) {
                    const std::lock_guard<TJournalLock> held(lock);
                    if (inside.fetch_add(1) != 0) together.fetch_add(1);
                    ++count;
                    // Now and then held long enough that the others go to sleep.
                    if (k % 1000 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
                    inside.fetch_sub(1);
                }
            });
    }
    EXPECT_EQ(count, int64_t{kThreads} * kRounds);
    EXPECT_EQ(together.load(), 0);
}

TEST(Journal, KeepsTheLastFiftyAndNoneForARunThatMovedNothing) {
    TempTree state;
    test::WriteJournals(state.Folder(), kJournalsKept + 5);
    if (::testing::Test::HasFatalFailure()) return;
    std::vector<TJournal> journals = ReadJournals(state.Folder());
    EXPECT_EQ(journals.size(), static_cast<size_t>(kJournalsKept));
    for (size_t i = 1; i < journals.size(); ++i)
        EXPECT_GT(journals[i - 1].Header.Id, journals[i].Header.Id) << "newest first";

    TJournalWriter empty;
    ASSERT_EQ(test::Said(empty.Start(state.Folder(),
                                     TJournalHeader{{}, {}, {"/f", "a", "b"}, {}, {}, {}})),
              "");
    empty.Close();
    EXPECT_FALSE(state.Exists(empty.Path().substr(state.Root().size())));
    EXPECT_EQ(ReadJournals(state.Folder()).size(), static_cast<size_t>(kJournalsKept - 1));
}

TEST(Journal, AFolderThatCannotBeMadeIsSaidInWords) {
    TempTree state{"file"};
    TJournalWriter writer;
    const TProblem problem =
        writer.Start(state.Path("file/runs"), TJournalHeader{{}, {}, {"/f", "a", "b"}, {}, {}, {}});
    EXPECT_EQ(problem.Code, std::errc::not_a_directory);
    EXPECT_NE(problem.Words.find("cannot create " + state.Path("file")), std::string::npos)
        << problem.Words;
    EXPECT_FALSE(writer.Active());
}

// A small tmpfs (1,200 KiB) mounted for one test, which fills up soon: needs root.
class SmallTmpfs {
  public:
    SmallTmpfs() : path_(tree_.Path("full")) {
        mounted_ = mount("tavrix-test", path_.c_str(), "tmpfs", 0, "size=1200k") == 0;
    }
    ~SmallTmpfs() {
        if (mounted_) umount(path_.c_str());
    }
    SmallTmpfs(const SmallTmpfs&) = delete;
    SmallTmpfs& operator=(const SmallTmpfs&) = delete;

    bool Mounted() const { return mounted_; }
    const std::string& Path() const { return path_; }

  private:
    TempTree tree_{"full/"};
    std::string path_;
    bool mounted_ = false;
};

// A journal that stops growing during a run (the disk is full) is said once, and the run goes
// on: every rename is made, and the moves before the failure stay in the journal.
TEST(Journal, ADiskThatFillsUpDuringARunIsSaidOnce) {
    const SmallTmpfs small;
    if (!small.Mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here (needs root)";
    const std::string& full = small.Path();
    ScriptedFileSystem fs;
    const std::string stem(200, 'n');
    for (int i = 0; i < 4000; ++i) fs.AddEntry("/r/", stem + std::to_string(10000 + i) + ".txt", 0);
    class Warnings : public TJobObserver {
      public:
        void Warning(const std::string& Message) override { said.push_back(Message); }
        Strings said;
    } warnings;
    TRenameJob job({"/r", "*.txt", "{$1}.md", false, false}, fs);
    job.SetJournalFolder(full + "/runs");
    const TJobResult result = job.Run(warnings);
    EXPECT_EQ(result.Tally.Renamed, 4000) << "the run goes on without its journal";
    ASSERT_EQ(warnings.said.size(), 1u) << ::testing::PrintToString(warnings.said);
    EXPECT_EQ(warnings.said[0], "the journal cannot be written (" +
                                    std::generic_category().message(ENOSPC) +
                                    "): the renames from here on cannot be undone");
    EXPECT_FALSE(result.Unjournaled) << "the moves before the failure can be undone";
    TJournal journal;
    ASSERT_EQ(test::Said(ReadJournal(result.JournalPath, journal)), "");
    EXPECT_GT(journal.Made(), 1000);
    EXPECT_LT(journal.Made(), 4000);
}

// The file under the journal stops at its first failure: nothing is appended after it, not even
// bytes that would still fit in the space claimed before, and what was appended stays whole.
TEST(Journal, AFileThatCannotGrowTakesNothingMore) {
    const SmallTmpfs small;
    if (!small.Mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here (needs root)";
    const std::string& full = small.Path();
    TProblem problem;
    const auto folder = PrivateFolder::OpenLast(full + "/runs", true, problem);
    ASSERT_NE(folder, nullptr) << problem.Words;
    std::error_code err;
    auto file = folder->Create("f", 0600, err);
    ASSERT_NE(file, nullptr) << err.message();
    const std::string chunk(1000, 'c');
    std::string appended;
    while (!(err = file->Append(chunk))) {
        appended += chunk;
        ASSERT_LT(appended.size(), 4u << 20) << "the small file system never filled up";
    }
    EXPECT_EQ(err, std::errc::no_space_on_device);
    EXPECT_EQ(file->Failure(), err);
    EXPECT_EQ(file->Size(), appended.size());
    EXPECT_EQ(file->AppendRoom(1), nullptr) << "a byte still fits, but follows a failure";
    EXPECT_EQ(file->Append("x"), err);
    EXPECT_EQ(file->Size(), appended.size());
    EXPECT_FALSE(file->Close());
    auto read = folder->OpenFile("f", err);
    ASSERT_NE(read, nullptr) << err.message();
    std::string line;
    EXPECT_FALSE(read->NextLine(line, 8u << 20, err));
    EXPECT_TRUE(read->Rest() == appended) << read->Rest().size() << " bytes";
}

// A long file leaves this process's memory behind its end as it grows; every byte stays in the
// file, also one overwritten far back after that.
TEST(Journal, ALongFileKeepsEveryByteItLeftBehind) {
    TempTree state;
    TProblem problem;
    const auto folder = OpenJournalFolder(state.Folder(), false, problem);
    ASSERT_TRUE(folder) << problem.Words;
    std::error_code error;
    auto file = folder->Create("long", 0600, error);
    ASSERT_TRUE(file) << error.message();
    std::string expected;
    for (int i = 0; expected.size() < 5 * 1024 * 1024; ++i) {
        const std::string line = "? line " + std::to_string(i) + "\n";
        ASSERT_FALSE(file->Append(line));
        expected += line;
    }
    file->Overwrite(0, '+');  // on a page that has left
    expected[0] = '+';
    file->Overwrite(3 * 1024 * 1024 + 1, '#');
    expected[3 * 1024 * 1024 + 1] = '#';
    ASSERT_FALSE(file->Append("end\n"));
    expected += "end\n";
    ASSERT_FALSE(file->Close());
    EXPECT_TRUE(state.Read("long") == expected) << state.Read("long").size() << " bytes";
}

// The room a file grows by is claimed on disk before a byte is written into it, at every step
// (one page, then 64 KiB, then 1 MiB at a time): a process killed right after an append leaves
// every byte appended, followed by zero bytes, and the bytes kept back for the last lines still
// fit after the room is used up.
TEST(Journal, AGrowingFileHasItsRoomOnDiskBeforeItIsWritten) {
    TempTree state;
    TProblem problem;
    const auto folder = OpenJournalFolder(state.Folder(), false, problem);
    ASSERT_TRUE(folder) << problem.Words;
    // The step ends (less the 64 bytes kept back) and a byte either side, and sizes far past.
    const size_t kept = 64;
    const std::vector<size_t> sizes{1,
                                    4096 - kept - 1,
                                    4096 - kept,
                                    4096 - kept + 1,
                                    10000,
                                    65536 - kept,
                                    65536 - kept + 1,
                                    200000,
                                    65536 + (1 << 20) - kept + 1};
    for (const size_t wanted : sizes) {
        SCOPED_TRACE(wanted);
        std::error_code error;
        const std::string name = "grow-" + std::to_string(wanted);
        auto file = folder->Create(name, 0600, error);
        ASSERT_TRUE(file) << error.message();
        file->KeepBack(kept);
        std::string expected;
        while (expected.size() < wanted) {
            const std::string line =
                std::string(std::min<size_t>(wanted - expected.size(), 97), 'x');
            ASSERT_FALSE(file->Append(line));
            expected += line;
        }
        struct stat st {};
        ASSERT_EQ(stat((state.Folder() + "/" + name).c_str(), &st), 0);
        EXPECT_GE(static_cast<size_t>(st.st_size), expected.size() + kept);
        // What a reader finds while the writer still runs (or once it was killed).
        const std::string seen = state.Read(name);
        ASSERT_EQ(seen.size(), static_cast<size_t>(st.st_size));
        EXPECT_TRUE(seen.compare(0, expected.size(), expected) == 0);
        EXPECT_EQ(seen.find_first_not_of('\0', expected.size()), std::string::npos);
        char* const last = file->KeptRoom(kept);
        ASSERT_NE(last, nullptr) << "the bytes kept back are there";
        std::memset(last, 'k', kept);
        ASSERT_FALSE(file->Close());
        EXPECT_TRUE(state.Read(name) == expected + std::string(kept, 'k'));
    }
}

// A journal's id and start are the present moment in UTC, told as the C library tells it, also
// across leap days, the turns of centuries and before 1970.
TEST(Journal, TheCalendarOfAnIdIsTheCLibrarys) {
    std::vector<int64_t> seconds{0,          -1,        59,          86399,       86400,
                                 951782399,  951782400, 951868800,   4107542399,  4107542400,
                                 4107628800, -86401,    -2208988801, 253402300799};
    for (int64_t s = -4'000'000'000; s < 8'000'000'000; s += 7'777'777) seconds.push_back(s);
    for (const int64_t s : seconds) {
        const time_t t = static_cast<time_t>(s);
        tm expected{};
        ASSERT_NE(gmtime_r(&t, &expected), nullptr);
        const TUtc utc = UtcOf(s);
        EXPECT_EQ(utc.Year, expected.tm_year + 1900LL) << s;
        EXPECT_EQ(utc.Month, static_cast<unsigned>(expected.tm_mon + 1)) << s;
        EXPECT_EQ(utc.Day, static_cast<unsigned>(expected.tm_mday)) << s;
        EXPECT_EQ(utc.Hour, static_cast<unsigned>(expected.tm_hour)) << s;
        EXPECT_EQ(utc.Minute, static_cast<unsigned>(expected.tm_min)) << s;
        EXPECT_EQ(utc.Second, static_cast<unsigned>(expected.tm_sec)) << s;
    }
    // And the id made of it, against the present moment (a second may pass in between).
    TempTree state;
    TJournalWriter journal;
    const time_t before = std::time(nullptr);
    ASSERT_EQ(test::Said(journal.Start(state.Folder(),
                                       TJournalHeader{{}, {}, {"/f", "a", "b"}, {}, {}, {}})),
              "");
    const time_t after = std::time(nullptr);
    const auto format = [](time_t T, const char* Format) {
        tm utc{};
        gmtime_r(&T, &utc);
        char text[64];
        std::strftime(text, sizeof text, Format, &utc);
        return std::string(text);
    };
    const std::string id = journal.Header().Id;
    EXPECT_TRUE(id.starts_with(format(before, "%Y%m%d-%H%M%S-")) ||
                id.starts_with(format(after, "%Y%m%d-%H%M%S-")))
        << id;
    EXPECT_TRUE(journal.Header().Started == format(before, "%Y-%m-%dT%H:%M:%SZ") ||
                journal.Header().Started == format(after, "%Y-%m-%dT%H:%M:%SZ"))
        << journal.Header().Started;
    EXPECT_EQ(journal.Header().Started.substr(0, 4) + journal.Header().Started.substr(5, 2) +
                  journal.Header().Started.substr(8, 2),
              id.substr(0, 8));
    journal.Close();
}

// A journal is made under a name no file has: an existing file is never taken over.
TEST(Journal, AFileIsCreatedOnlyWhereNoneIs) {
    TempTree state;
    state.Write("20261215-000000-000000.journal", "someone else's");
    TProblem problem;
    const auto folder = OpenJournalFolder(state.Folder(), false, problem);
    ASSERT_TRUE(folder) << problem.Words;
    std::error_code error;
    EXPECT_FALSE(folder->Create("20261215-000000-000000.journal", 0600, error));
    EXPECT_EQ(error, std::errc::file_exists);
    EXPECT_EQ(state.Read("20261215-000000-000000.journal"), "someone else's");
}

}  // namespace
}  // namespace tavrix
