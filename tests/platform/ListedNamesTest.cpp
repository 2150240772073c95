// A dry run's check of a new name against the folder's own listing: it says "taken" exactly where
// the name is taken, and looks names up only where the listing cannot answer (a file system or
// folder that may fold case, a listing it could not read, a sparse pattern).
#include <gtest/gtest.h>
#include <linux/fs.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>

#include "platform/FileSystem.h"
#include "platform/ListedNames.h"
#include "platform/SysCalls.h"
#include "support/Rows.h"
#include "support/ScriptedCalls.h"
#include "support/TempTree.h"

namespace tavrix {
namespace {

using test::operator<<;
using test::ScriptedCalls;
using test::TempTree;

std::string Numbered(const char* Format, int N) {
    char name[64];
    std::snprintf(name, sizeof name, Format, N);
    return name;
}

TEST(ListedNames, HoldsEveryNameAddedAndFewOthers) {
    TListedNames names;
    // Names of 2 to 45 bytes, many differing only in the length of a run of one byte or in
    // their last byte, across many growths of the table.
    const auto name = [](int I) {
        return Numbered("%d", I) + std::string(static_cast<size_t>(I % 40), "abc"[I % 3]) +
               static_cast<char>('0' + I % 10);
    };
    constexpr int kNames = 60000;
    for (int i = 0; i < kNames; ++i) names.Add(name(i));
    for (int i = 0; i < kNames; ++i)
        ASSERT_TRUE(names.Contains(TListedNames::Hash(name(i)))) << name(i);
    int held = 0;
    for (int i = kNames; i < 2 * kNames; ++i) held += names.Contains(TListedNames::Hash(name(i)));
    EXPECT_LT(held, kNames / 100) << "names never added are held only when their hashes meet";
    EXPECT_FALSE(TListedNames().Contains(TListedNames::Hash("a")));
}

struct ListedRow {
    const char* name;
    std::function<void(ScriptedCalls&)> script;  // run once the folder is open
    bool listingAnswers;  // whether the folder's listing answers for names it does not show
};

constexpr long kTmpfs = 0x01021994;

class CheckListedMove : public ::testing::TestWithParam<ListedRow> {};

// 120 files "fNNN.txt" checked as a dry run's walk lists them, each against "fNNN.ini": taken by
// a file, a folder or a link for some, free for the rest.
TEST_P(CheckListedMove, SaysTakenExactlyWhereTheNameIsAndLooksUpOnlyWhatTheListingCannotTell) {
    const ListedRow& r = GetParam();
    TempTree tree;
    std::vector<std::string> taken;
    for (int i = 0; i < 120; ++i) {
        tree.Add(Numbered("f%03d.txt", i));
        const std::string target = Numbered("f%03d.ini", i);
        if (i % 3 == 0) tree.Add(target);
        if (i % 9 == 1) tree.Add(target + "/");
        if (i % 9 == 4) tree.Link(target, "nowhere");
        if (i % 3 == 0 || i % 9 == 1 || i % 9 == 4) taken.push_back(target);
    }
    ScriptedCalls calls;
    const auto fs = MakeLinuxFileSystem(calls);
    std::error_code error;
    const auto folder = fs->OpenFolder(tree.Folder(), error);
    ASSERT_TRUE(folder) << error.message();
    r.script(calls);
    TSearchRec rec;
    const auto listing = fs->List(*folder, "", faAnyFile, false, rec, error);
    int checked = 0;
    while (!error) {
        if (rec.Name.ends_with(".txt")) {
            const std::string to = rec.Name.substr(0, rec.Name.size() - 4) + ".ini";
            const bool isTaken = std::find(taken.begin(), taken.end(), to) != taken.end();
            EXPECT_EQ(
                fs->CheckListedMove(*folder, rec, to),
                isTaken ? std::error_code(EEXIST, std::generic_category()) : std::error_code())
                << to;
            ++checked;
        }
        error = listing->FindNext(rec);
    }
    ASSERT_EQ(checked, 120);
    int freeLookedUp = 0, ownListings = 0;
    for (const std::string& call : calls.Log) {
        ownListings += call == "open .";
        if (call.rfind("stat f", 0) == 0 && call.ends_with(".ini") &&
            std::find(taken.begin(), taken.end(), call.substr(5)) == taken.end())
            ++freeLookedUp;
    }
    const int free = 120 - static_cast<int>(taken.size());
    if (r.listingAnswers) {
        // The first few names are looked up; then the listing, read once beside the walk's own
        // (the first "open ."), answers for the rest.
        EXPECT_EQ(ownListings, 2);
        EXPECT_LT(freeLookedUp, 32);
    } else {
        EXPECT_EQ(freeLookedUp, free) << "every free name is looked up";
    }
}

void OnFileSystem(ScriptedCalls& Calls, long Type) {
    Calls.FileSystemTypeIs = Type;
    Calls.FolderFlagsAre = 0;
}

INSTANTIATE_TEST_SUITE_P(
    FileSystems, CheckListedMove,
    ::testing::Values(
        ListedRow{"Tmpfs", [](ScriptedCalls& c) { OnFileSystem(c, kTmpfs); }, true},
        ListedRow{"Ext4", [](ScriptedCalls& c) { OnFileSystem(c, 0xEF53); }, true},
        ListedRow{"Btrfs", [](ScriptedCalls& c) { OnFileSystem(c, 0x9123683E); }, true},
        // XFS may fold ASCII case, chosen when it was made; FUSE and network mounts may fold or
        // normalise names as they like.
        ListedRow{"Xfs", [](ScriptedCalls& c) { OnFileSystem(c, 0x58465342); }, false},
        ListedRow{"Fuse", [](ScriptedCalls& c) { OnFileSystem(c, 0x65735546); }, false},
        ListedRow{"Nfs", [](ScriptedCalls& c) { OnFileSystem(c, 0x6969); }, false},
        ListedRow{"FolderFoldsCase",
                  [](ScriptedCalls& c) {
                      OnFileSystem(c, kTmpfs);
                      c.FolderFlagsAre = FS_CASEFOLD_FL;
                  },
                  false},
        ListedRow{"TypeUnknown", [](ScriptedCalls& c) { c.FailAlways("statfs", EIO); }, false},
        ListedRow{"FlagsUnknown",
                  [](ScriptedCalls& c) {
                      c.FileSystemTypeIs = kTmpfs;
                      c.FailAlways("flags", ENOTTY);
                  },
                  false},
        ListedRow{"OwnListingCannotBeOpened",
                  [](ScriptedCalls& c) {
                      OnFileSystem(c, kTmpfs);
                      c.Fail("open", {0});  // the walk's own listing
                      c.FailAlways("open", EMFILE);
                  },
                  false}),
    test::RowName());

// A pattern that picks a few names out of a large folder: each is looked up, which costs less
// than reading the whole listing again.
TEST(CheckListedMove, AFewNamesOfALargeFolderAreLookedUp) {
    TempTree tree;
    for (int i = 0; i < 2000; ++i) tree.Add(Numbered("f%04d.txt", i));
    ScriptedCalls calls;
    OnFileSystem(calls, kTmpfs);
    const auto fs = MakeLinuxFileSystem(calls);
    std::error_code error;
    const auto folder = fs->OpenFolder(tree.Folder(), error);
    ASSERT_TRUE(folder) << error.message();
    TSearchRec rec;
    const auto listing = fs->List(*folder, "", faAnyFile, false, rec, error);
    int checked = 0;
    for (; !error; error = listing->FindNext(rec)) {
        if (!rec.Name.ends_with("0.txt")) continue;
        EXPECT_EQ(fs->CheckListedMove(*folder, rec, rec.Name + ".ini"), std::error_code());
        ++checked;
    }
    ASSERT_EQ(checked, 200);
    EXPECT_EQ(std::count(calls.Log.begin(), calls.Log.end(), "open ."), 1)
        << "one look-up for every ten entries listed: the listing is read by the walk alone";
}

}  // namespace
}  // namespace tavrix
