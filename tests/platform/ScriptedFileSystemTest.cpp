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
    EXPECT_EQ(fs.MoveFile("/r/a", "/r/b"), EEXIST);
    EXPECT_EQ(fs.MoveFile("/r/nope", "/r/c"), ENOENT);
    EXPECT_EQ(fs.MoveFile("/r/d", "/r/e"), 0);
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
    int err = 0;
    auto listing = fs.FindFirst("/r/*.*", faAnyFile & ~faHidden, false, rec, err);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(rec.Name, "a");
    EXPECT_EQ(listing->FindNext(rec), EIO);
    EXPECT_EQ(fs.OpenListings, 1);
    listing.reset();
    EXPECT_EQ(fs.OpenListings, 0);
}

}  // namespace
}  // namespace tavrix
