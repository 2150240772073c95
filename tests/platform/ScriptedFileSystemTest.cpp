#include <gtest/gtest.h>

#include "platform/testing/ScriptedFileSystem.h"

namespace tavrix {
namespace {

// The double stands in for the disk in finder and run tests; it must keep the same promises.
TEST(ScriptedFileSystem, MovesLikeTheRealLayer) {
    ScriptedFileSystem fs;
    fs.AddEntry("/r/", "a", 0);
    fs.AddEntry("/r/", "b", 0);
    fs.AddEntry("/r/", "d", faDirectory);
    fs.AddEntry("/r/d/", "x", 0);
    EXPECT_EQ(fs.MoveFile("/r/a", "/r/b").value(), EEXIST);
    EXPECT_EQ(fs.MoveFile("/r/nope", "/r/c").value(), ENOENT);
    EXPECT_EQ(fs.MoveFile("/r/d", "/r/e").value(), 0);
    EXPECT_EQ(fs.Folders.count("/r/d/"), 0u);
    ASSERT_EQ(fs.Folders.count("/r/e/"), 1u);
    EXPECT_EQ(fs.Folders["/r/e/"].Entries.at(0).Name, "x");
}

TEST(ScriptedFileSystem, ListingAppliesMaskAndPlantedFailure) {
    ScriptedFileSystem fs;
    fs.AddEntry("/r/", ".h", faHidden);
    fs.AddEntry("/r/", "a", 0);
    fs.AddEntry("/r/", "b", 0);
    fs.Folders["/r/"].FailAfter = 1;
    TSearchRec rec;
    std::error_code err;
    auto listing = fs.FindFirst("/r/*.*", faAnyFile & ~faHidden, false, rec, err);
    EXPECT_FALSE(err);
    EXPECT_EQ(rec.Name, "a");
    EXPECT_EQ(listing->FindNext(rec), ErrnoCode(EIO));
    EXPECT_EQ(fs.OpenListings, 1);
    listing.reset();
    EXPECT_EQ(fs.OpenListings, 0);
}

// Like some real file systems, the double can show an entry moved during a listing once more,
// under its new name, at the end of that listing.
TEST(ScriptedFileSystem, ListsAMovedEntryAgainWhenAsked) {
    for (const bool again : {false, true}) {
        ScriptedFileSystem fs;
        fs.ListsMovedEntriesAgain = again;
        fs.AddEntry("/r/", "a", 0);
        fs.AddEntry("/r/", "b", 0);
        TSearchRec rec;
        std::error_code err;
        auto listing = fs.FindFirst("/r/*", faAnyFile, false, rec, err);
        std::vector<std::string> names{rec.Name};
        ASSERT_EQ(fs.MoveFile("/r/a", "/r/c").value(), 0);
        while (!listing->FindNext(rec)) names.push_back(rec.Name);
        const std::vector<std::string> expected =
            again ? std::vector<std::string>{"a", "b", "c"} : std::vector<std::string>{"a", "b"};
        EXPECT_EQ(names, expected);
    }
}

}  // namespace
}  // namespace tavrix
