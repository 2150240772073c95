// The journal writer: what it writes, where, and how it says what went wrong.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "rename/Journal.h"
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
        test::Said(writer.Start(state.Folder(), TJournalHeader{{}, {}, options, {8, 42}, {}})), "");
    writer.Finished(writer.Intend("", "a\nb", "c"), true);
    writer.Finished(writer.Intend("s/", "d", "e"), false);
    writer.Intend("s/", "f", "g");
    writer.Temporary(".tavrix-move-1-0");
    writer.Reservation("g");
    writer.Complete();
    ASSERT_FALSE(writer.Close());
    const std::string text = state.Read(writer.Path().substr(state.Root().size()));
    const std::string id = writer.Header().Id;
    EXPECT_EQ(text, "tavrix-journal 2\nid " + id + "\nstarted " + writer.Header().Started +
                        "\nfolder /photos\\tx\ndevice 8\ninode 42\nold IMG*.JPG\n"
                        "new {$1}\\\\.jpg\nsubfolders yes\n\n"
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

TEST(Journal, KeepsTheLastFiftyAndNoneForARunThatMovedNothing) {
    TempTree state;
    for (int i = 0; i < kJournalsKept + 5; ++i) {
        TJournalWriter writer;
        ASSERT_EQ(test::Said(writer.Start(state.Folder(),
                                          TJournalHeader{{}, {}, {"/f", "a", "b"}, {}, {}})),
                  "");
        writer.Intend("", "a", "b");
        writer.Close();
    }
    std::vector<TJournal> journals = ReadJournals(state.Folder());
    EXPECT_EQ(journals.size(), static_cast<size_t>(kJournalsKept));
    for (size_t i = 1; i < journals.size(); ++i)
        EXPECT_GT(journals[i - 1].Header.Id, journals[i].Header.Id) << "newest first";

    TJournalWriter empty;
    ASSERT_EQ(
        test::Said(empty.Start(state.Folder(), TJournalHeader{{}, {}, {"/f", "a", "b"}, {}, {}})),
        "");
    empty.Close();
    EXPECT_FALSE(state.Exists(empty.Path().substr(state.Root().size())));
    EXPECT_EQ(ReadJournals(state.Folder()).size(), static_cast<size_t>(kJournalsKept - 1));
}

TEST(Journal, AFolderThatCannotBeMadeIsSaidInWords) {
    TempTree state{"file"};
    TJournalWriter writer;
    const TProblem problem =
        writer.Start(state.Path("file/runs"), TJournalHeader{{}, {}, {"/f", "a", "b"}, {}, {}});
    EXPECT_EQ(problem.Code, std::errc::not_a_directory);
    EXPECT_NE(problem.Words.find("cannot create " + state.Path("file")), std::string::npos)
        << problem.Words;
    EXPECT_FALSE(writer.Active());
}

}  // namespace
}  // namespace tavrix
