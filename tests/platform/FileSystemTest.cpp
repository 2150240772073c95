/*
 * Runs the real file system layer on temporary folders and checks listings, renames and the
 * opening of folders. A listing fills in its first record when it is opened and the others through
 * FindNext, until NoMoreFiles ends it; ListAll wraps that loop for most of the listing tests. The
 * rename tests ask CheckMove first and call MoveFile after it, as a successful move changes what
 * the check would see. Both have to give the same error code, because a dry run relies on the
 * check alone.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <set>

#include "platform/FileSystem.h"
#include "platform/Path.h"
#include "support/Rows.h"
#include "support/TempTree.h"

namespace tavrix {
namespace {

using test::operator<<;

using test::TempTree;

// Every record of a listing, by name.
std::map<std::string, TSearchRec> ListAll(const std::string& pattern, int32_t mask, bool details) {
    // Sorted by name, so the order in which the file system hands out entries does not matter and
    // expected lists can be written in byte order.
    std::map<std::string, TSearchRec> out;
    TSearchRec rec;
    std::error_code err;
    // The first record is already in "rec" when this returns without an error, so the loop stores
    // it before asking for the next one.
    auto listing = RealFileSystem().FindFirst(pattern, mask, details, rec, err);
    while (!err) {
        out[rec.Name] = rec;
        err = listing->FindNext(rec);
    }
    // Running out of entries is the one proper end. An error from FindFirst skips the loop and is
    // reported here too.
    EXPECT_EQ(err, NoMoreFiles());
    return out;
}

TEST(Enumeration, AttributeBits) {
    TempTree tree{"file.txt", "folder/", ".hidden", ".hidden-folder/"};
    tree.Link("link-to-folder", "folder");
    tree.Write("readonly.txt", "12345");
    chmod(tree.Path("readonly.txt").c_str(), 0444);

    const auto all = ListAll(tree.Root() + "*.*", faAnyFile, true);
    ASSERT_EQ(all.size(), 8u);  // the six entries, "." and ".."
    EXPECT_EQ(all.at(".").Attr, faDirectory);
    EXPECT_EQ(all.at("..").Attr, faDirectory);
    EXPECT_EQ(all.at("file.txt").Attr, 0);
    EXPECT_EQ(all.at("folder").Attr, faDirectory);
    EXPECT_EQ(all.at(".hidden").Attr, faHidden);
    EXPECT_EQ(all.at(".hidden-folder").Attr, faDirectory | faHidden);
    EXPECT_EQ(all.at("link-to-folder").Attr, 0) << "a link is never a folder";
    EXPECT_EQ(all.at("readonly.txt").Attr, faReadOnly);
    EXPECT_EQ(all.at("readonly.txt").Size, 5);
    // A lower bound has to do, since the file was written just now and its exact time is not
    // known.
    EXPECT_GT(all.at("readonly.txt").Time, 1'600'000'000);
}

// Without details a record still tells folders from files, but the read-only bit and the size stay
// 0, even for this read-only file of five bytes. A caller that needs either must ask for details.
TEST(Enumeration, WithoutDetailsOnlyTheListingIsUsed) {
    TempTree tree{"folder/"};
    tree.Write("readonly.txt", "12345");
    chmod(tree.Path("readonly.txt").c_str(), 0444);
    const auto all = ListAll(tree.Root() + "*.*", faAnyFile, false);
    EXPECT_EQ(all.at("folder").Attr, faDirectory);
    EXPECT_EQ(all.at("readonly.txt").Attr, 0);
    EXPECT_EQ(all.at("readonly.txt").Size, 0);
}

// Names of every length a file system allows, each padded differently in the kernel's records,
// and bytes from all over the byte range: each listed once, exactly as it was made.
TEST(Enumeration, EveryNameLengthIsListedExactly) {
    TempTree tree;
    std::set<std::string> made;
    for (size_t length = 1; length <= 255; ++length) {
        std::string name(length, static_cast<char>('a' + length % 26));
        // The middle byte lies between 0x80 and 0xFE, so every name has a byte beyond ASCII. At
        // length 1 it is the whole name, 0x81.
        name[length / 2] = static_cast<char>(0x80 + length % 0x7f);  // no NUL, no '/'
        if (name == "." || name == "..") continue;
        tree.Add(name);
        made.insert(name);
    }
    std::multiset<std::string> listed;
    for (const auto& [name, rec] : ListAll(tree.Root() + "*", faAnyFile, false))
        if (!IsDotOrDotDot(name)) listed.insert(name);
    EXPECT_EQ(listed.size(), made.size());
    EXPECT_TRUE(std::set<std::string>(listed.begin(), listed.end()) == made);
}

// A folder's listing keeps its place while the same folder is read beside it (an exact look-up
// reads the folder's names): a large folder, read in several batches, is listed whole and once.
TEST(Enumeration, AListingKeepsItsPlaceWhileTheFolderIsReadBesideIt) {
    TempTree tree;
    for (int i = 0; i < 3000; ++i) tree.Add("entry-with-a-longer-name-" + std::to_string(i));
    FileSystem& fs = RealFileSystem();
    std::error_code error;
    const auto folder = fs.OpenFolder(tree.Folder(), error);
    ASSERT_TRUE(folder) << error.message();
    TSearchRec rec;
    const auto listing = fs.List(*folder, "", faAnyFile, false, rec, error);
    std::multiset<std::string> listed;
    // The first record came from List, so the body runs before the first FindNext. The loop ends
    // on any error, and the check behind it tells the normal end from a failure.
    for (int n = 0; !error; error = listing->FindNext(rec), ++n) {
        listed.insert(rec.Name);
        // A listing that kept starting over would never end, so this limit, well above the 3002
        // entries expected, stops the test.
        ASSERT_LT(listed.size(), 10000u) << "the listing went back to its start";
        // True for n = 10, 710, 1410, 2110 and 2810, so the look-ups are spread over the whole
        // listing.
        if (n % 700 == 10) {
            TEntryInfo info;
            // LookUp returns an error code, so "false" means that the entry was found.
            ASSERT_FALSE(fs.LookUp(*folder, "entry-with-a-longer-name-2999", true, info));
            EXPECT_TRUE(info.Exact);
        }
    }
    EXPECT_EQ(error, NoMoreFiles());
    EXPECT_EQ(listed.size(), 3002u) << "every entry, \".\" and \"..\", once";
    // The total and the number of different names are both 3002, so nothing was left out and
    // nothing came twice.
    EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()).size(), 3002u);
}

struct MaskRow {
    const char* name;
    int32_t mask;
    std::vector<std::string> expected;
};

class EnumerationMask : public ::testing::TestWithParam<MaskRow> {};

TEST_P(EnumerationMask, LeavesOutFilteredEntries) {
    TempTree tree{"file.txt", "folder/", ".hidden", ".hidden-folder/"};
    std::vector<std::string> names;
    for (const auto& [name, rec] : ListAll(tree.Root() + "*.*", GetParam().mask, false))
        names.push_back(name);
    EXPECT_EQ(names, GetParam().expected);
}

// The mask names the special kinds that may be listed besides plain files, which come even with 0.
// An entry needs all its bits allowed: ".hidden-folder" drops out when either the folder or the
// hidden bit is missing. "." and ".." count as folders but not as hidden, so they stay in
// "NoHidden" and go in "NoFolders".
INSTANTIATE_TEST_SUITE_P(
    Masks, EnumerationMask,
    ::testing::Values(
        MaskRow{"Everything", 63, {".", "..", ".hidden", ".hidden-folder", "file.txt", "folder"}},
        MaskRow{"NoFolders", 63 & ~faDirectory, {".hidden", "file.txt"}},
        MaskRow{"NoHidden", 63 & ~faHidden, {".", "..", "file.txt", "folder"}},
        MaskRow{"OnlyPlainFiles", 0, {"file.txt"}},
        MaskRow{"ReadOnlyBitChangesNothing", faReadOnly, {"file.txt"}}),
    test::RowName());

TEST(Enumeration, PrefixBeforeStarSelectsNames) {
    TempTree tree{"photo1.jpg", "photo2.jpg", "other.jpg"};
    const auto all = ListAll(tree.Root() + "photo*.*", faAnyFile, false);
    EXPECT_EQ(all.size(), 2u);
    EXPECT_TRUE(all.count("photo1.jpg"));
}

TEST(Enumeration, MissingFolderFailsAtFindFirst) {
    TempTree tree;
    TSearchRec rec;
    std::error_code err;
    auto listing = RealFileSystem().FindFirst(tree.Root() + "nope/*.*", faAnyFile, false, rec, err);
    EXPECT_EQ(err, ErrnoCode(ENOENT));
    // FindFirst hands back a usable listing even when it fails, so a caller may go on to FindNext
    // without testing the pointer.
    EXPECT_EQ(listing->FindNext(rec), NoMoreFiles()) << "find next after a failed find first";
}

// Paths in "tree" ending in '/' are folders. "expectedError" is an errno value, 0 for success, and
// "expectedList" is the whole tree afterwards in sorted order, so stray or lost entries show as
// well.
struct MoveRow {
    const char* name;
    std::vector<std::string> tree;
    std::string from;
    std::string to;
    int expectedError;
    std::vector<std::string> expectedList;
};

class MoveFileTable : public ::testing::TestWithParam<MoveRow> {};

TEST_P(MoveFileTable, RenamesWithoutReplacing) {
    const MoveRow& r = GetParam();
    TempTree tree;
    for (const auto& p : r.tree) tree.Add(p);
    // The dry run's check foresees the move, and changes nothing.
    EXPECT_EQ(RealFileSystem().CheckMove(tree.Path(r.from), tree.Path(r.to)).value(),
              r.expectedError)
        << "CheckMove";
    EXPECT_EQ(RealFileSystem().MoveFile(tree.Path(r.from), tree.Path(r.to)).value(),
              r.expectedError);
    EXPECT_EQ(tree.List(), r.expectedList);
    // Every file still holds what it was created with.
    for (const auto& entry : tree.Contents()) {
        // An entry reads "path=content", and a file's content is the path it was created under.
        // After a.txt becomes b.txt the entry is "b.txt=a.txt", and "a.txt" is still found in the
        // row's tree.
        const auto eq = entry.find('=');
        const std::string content = entry.substr(eq + 1);
        EXPECT_TRUE(std::find(r.tree.begin(), r.tree.end(), content) != r.tree.end()) << entry;
    }
}

// Linux file systems commonly allow 255 bytes in a name, so these two lie on either side of the
// limit.
const std::string k255(255, 'n');
const std::string k256(256, 'n');

// A path moved onto itself succeeds only if it exists; otherwise the answer is ENOENT, so equal
// paths alone do not decide. Likewise a change of case is an ordinary rename, unless the other
// spelling is an entry of its own, which gives EEXIST.
INSTANTIATE_TEST_SUITE_P(
    Moves, MoveFileTable,
    ::testing::Values(
        MoveRow{"PlainRename", {"a.txt"}, "a.txt", "b.txt", 0, {"b.txt"}},
        MoveRow{
            "NeverReplacesFile", {"a.txt", "b.txt"}, "a.txt", "b.txt", EEXIST, {"a.txt", "b.txt"}},
        MoveRow{"NeverReplacesEmptyFolder", {"d1/", "d2/"}, "d1", "d2", EEXIST, {"d1/", "d2/"}},
        MoveRow{"FolderNeverReplacesFile", {"d1/", "f"}, "d1", "f", EEXIST, {"d1/", "f"}},
        MoveRow{"FileNeverReplacesFolder", {"f", "d/"}, "f", "d", EEXIST, {"d/", "f"}},
        MoveRow{"SamePathSucceeds", {"a.txt"}, "a.txt", "a.txt", 0, {"a.txt"}},
        MoveRow{"CaseOnlyRename", {"photo.jpg"}, "photo.jpg", "PHOTO.JPG", 0, {"PHOTO.JPG"}},
        MoveRow{"FolderWithContent", {"d/x"}, "d", "e", 0, {"e/", "e/x"}},
        MoveRow{"Name255Bytes", {"a"}, "a", k255, 0, {k255}},
        MoveRow{"Name256BytesRefused", {"a"}, "a", k256, ENAMETOOLONG, {"a"}},
        MoveRow{"MissingSource", {"a"}, "nope", "b", ENOENT, {"a"}},
        MoveRow{"CaseVariantOfAnotherEntry",
                {"a.TXT", "a.txt"},
                "a.txt",
                "a.TXT",
                EEXIST,
                {"a.TXT", "a.txt"}},
        MoveRow{"MissingSourceOntoItself", {"a"}, "nope", "nope", ENOENT, {"a"}}),
    test::RowName());

// The system's rename does nothing and reports success when both names are links to one file.
// Being the same file must therefore not be taken for being the same path, or the caller would
// believe in a move that never happened.
TEST(MoveFile, TwoHardLinksOfOneFileAreTwoEntries) {
    TempTree tree{"a"};
    ASSERT_EQ(link(tree.Path("a").c_str(), tree.Path("b").c_str()), 0);
    EXPECT_EQ(RealFileSystem().CheckMove(tree.Path("a"), tree.Path("b")).value(), EEXIST);
    EXPECT_EQ(RealFileSystem().MoveFile(tree.Path("a"), tree.Path("b")).value(), EEXIST);
    EXPECT_EQ(tree.List(), (std::vector<std::string>{"a", "b"}));
}

TEST(MoveFile, LinkIsRenamedNotItsTarget) {
    TempTree tree{"target"};
    tree.Link("link", "target");
    EXPECT_EQ(RealFileSystem().MoveFile(tree.Path("link"), tree.Path("renamed")).value(), 0);
    EXPECT_EQ(tree.List(), (std::vector<std::string>{"renamed", "target"}));
}

}  // namespace
}  // namespace tavrix

namespace tavrix {
namespace {

// The dry run foresees what the kernel will refuse: an immutable entry (chattr +i) cannot be
// renamed, and the check says so as the move would.
TEST(CheckMove, AnImmutableEntryIsRefusedAsTheMoveWouldBe) {
    test::TempTree tree{"a.txt"};
    const std::string file = tree.Path("a.txt");
    // Any failure of the command skips the test, since without the attribute there is no refusal
    // to foresee.
    if (std::system(("chattr +i '" + file + "' 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "chattr +i is not possible here (needs root and ext4, xfs or btrfs)";
    const std::error_code check = RealFileSystem().CheckMove(file, tree.Path("b.txt"));
    const std::error_code move = RealFileSystem().MoveFile(file, tree.Path("b.txt"));
    // Both results are stored before this and compared after it, so the attribute is taken off
    // whatever they are. An immutable file cannot be deleted either, and would stay behind with
    // its folder.
    EXPECT_EQ(std::system(("chattr -i '" + file + "'").c_str()), 0) << "the file is mutable again";
    EXPECT_EQ(move, std::errc::operation_not_permitted);
    EXPECT_EQ(check, move);
}

// A folder opened by its absolute path without links: a link anywhere in the path is refused,
// and the identity tells the folder apart from another one put at its path.
TEST(OpenFolderExactly, RefusesLinksAndIdentifiesTheFolder) {
    test::TempTree tree{"real/sub/", "other/"};
    tree.Link("link", tree.Path("real"));
    FileSystem& fs = RealFileSystem();
    std::error_code error;
    const auto real = fs.OpenFolderExactly(tree.Path("real/sub"), error);
    ASSERT_TRUE(real) << error.message();
    TFolderId id;
    std::string path;
    ASSERT_FALSE(fs.Identify(*real, id, &path));
    EXPECT_EQ(path, tree.Path("real/sub"));
    EXPECT_FALSE(fs.OpenFolderExactly(tree.Path("link/sub"), error));
    // Either code is right: opening a link with O_NOFOLLOW gives the first, and adding O_DIRECTORY
    // gives the second.
    EXPECT_TRUE(error == std::errc::too_many_symbolic_link_levels ||
                error == std::errc::not_a_directory)
        << error.message();
    EXPECT_FALSE(fs.OpenFolderExactly("relative/path", error));
    // The ordinary OpenFolder does follow the link. It must arrive at the same identity as the
    // direct path, which shows that the identity belongs to the folder and not to the path used.
    const auto viaLink = fs.OpenFolder(tree.Path("link/sub"), error);
    ASSERT_TRUE(viaLink);
    TFolderId linkedId;
    ASSERT_FALSE(fs.Identify(*viaLink, linkedId, &path));
    EXPECT_EQ(linkedId, id);
    EXPECT_EQ(path, tree.Path("real/sub")) << "the path without the link";
    const auto other = fs.OpenFolderExactly(tree.Path("other"), error);
    ASSERT_TRUE(other);
    TFolderId otherId;
    // The path is optional: a null pointer asks for the identity alone.
    ASSERT_FALSE(fs.Identify(*other, otherId, nullptr));
    EXPECT_FALSE(otherId == id);
}

}  // namespace
}  // namespace tavrix
