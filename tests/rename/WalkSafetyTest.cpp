// The run on real folders that change under it, or that reach deeper than a path can name.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <functional>

#include "platform/SysCalls.h"
#include "rename/RenameJob.h"
#include "support/Rows.h"
#include "support/ScriptedCalls.h"
#include "support/TempTree.h"

namespace tavrix {
namespace {

using test::operator<<;
using test::ScriptedCalls;
using test::TempTree;
using Strings = std::vector<std::string>;

class OutcomeView : public TJobObserver {
  public:
    void EntryDone(const TEntryOutcome& Outcome, const TTally&) override {
        std::string line = Outcome.OldPath();
        if (Outcome.Kind == TOutcomeKind::Renamed) line += " -> " + std::string(Outcome.NewName);
        if (Outcome.Reason) line += ": " + RefusalReason(Outcome.Reason);
        lines.push_back(line);
    }
    Strings lines;
};

// A subfolder is swapped for a link to a folder outside the chosen one between its listing and
// the walk's descent into it, as someone with write access to a shared tree could do. The walk
// refuses the link (it is no folder), reports the folder as unreadable and renames nothing outside.
TEST(WalkSafety, SubfolderSwappedForALinkIsNeitherEnteredNorRenamedThrough) {
    TempTree tree{"walk/victim/passwd.txt", "walk/a.txt", "outside/passwd.txt"};
    ScriptedCalls calls;
    bool swapped = false;
    calls.Before = [&](const std::string& Kind, const std::string& Name) {
        if (Kind != "open" || Name != "victim" || swapped) return;
        swapped = true;
        ASSERT_EQ(rename(tree.Path("walk/victim").c_str(), tree.Path("walk/moved").c_str()), 0);
        ASSERT_EQ(symlink(tree.Path("outside").c_str(), tree.Path("walk/victim").c_str()), 0);
    };
    const auto fs = MakeLinuxFileSystem(calls);
    OutcomeView view;
    const TTally t =
        TRenameJob({tree.Path("walk"), "*.txt", "{$1}.pwned", true, false}, *fs).Run(view).Tally;
    EXPECT_EQ(t.Renamed, 1);
    ASSERT_TRUE(swapped);
    EXPECT_TRUE(tree.Exists("outside/passwd.txt")) << "renamed outside the chosen folder";
    EXPECT_EQ(t.Unreadable, 1);
    EXPECT_EQ(view.lines,
              (Strings{tree.Path("walk/a.txt -> a.pwned"),
                       tree.Path("walk/victim/: ") + std::generic_category().message(ENOTDIR)}));
}

// Everything a walk reaches it renames, however long the path: the walk goes from folder to
// folder by handle, never by the whole path.
TEST(WalkSafety, EntriesBelowPathMaxAreRenamed) {
    TempTree tree;
    const std::string name(200, 'd');
    const int levels = PATH_MAX / static_cast<int>(name.size()) + 5;
    std::vector<int> fds{open(tree.Root().c_str(), O_RDONLY | O_DIRECTORY)};
    for (int i = 0; i < levels; ++i) {
        ASSERT_EQ(mkdirat(fds.back(), name.c_str(), 0700), 0);
        fds.push_back(openat(fds.back(), name.c_str(), O_RDONLY | O_DIRECTORY));
        ASSERT_GE(fds.back(), 0);
    }
    close(openat(fds.back(), "deep.txt", O_WRONLY | O_CREAT, 0600));

    OutcomeView view;
    EXPECT_EQ(TRenameJob({tree.Folder(), "*.txt", "{$1}.ini", true, false}).Run(view).Tally.Renamed,
              1);
    ASSERT_EQ(view.lines.size(), 1u);
    EXPECT_GT(view.lines[0].size(), static_cast<size_t>(PATH_MAX));
    EXPECT_TRUE(view.lines[0].ends_with("/deep.txt -> deep.ini")) << view.lines[0].substr(4000);
    struct stat st;
    EXPECT_EQ(fstatat(fds.back(), "deep.ini", &st, 0), 0);

    // Take the chain down from the bottom, which no path can reach.
    EXPECT_EQ(unlinkat(fds.back(), "deep.ini", 0), 0);
    for (int i = levels; i > 0; --i) {
        close(fds[i]);
        EXPECT_EQ(unlinkat(fds[i - 1], name.c_str(), AT_REMOVEDIR), 0);
    }
    close(fds[0]);
}

// A file system whose listing does not tell the entry's type (DT_UNKNOWN: some FUSE, NFS and
// older XFS mounts): folders are still known as folders, walked into and renamed as folders.
TEST(WalkSafety, AListingWithoutEntryTypesStillFindsFolders) {
    TempTree tree{"a.txt", "sub/b.txt", "sub/deeper/c.txt", "dir.txt/d.txt"};
    ScriptedCalls calls;
    calls.HideEntryTypes = true;
    const auto fs = MakeLinuxFileSystem(calls);
    OutcomeView view;
    const TTally t =
        TRenameJob({tree.Folder(), "*.txt", "{$1}.ini", true, false}, *fs).Run(view).Tally;
    EXPECT_EQ(t.Renamed, 4);
    EXPECT_EQ(tree.List(), (Strings{"a.ini", "dir.ini/", "dir.ini/d.txt", "sub/", "sub/b.ini",
                                    "sub/deeper/", "sub/deeper/c.ini"}))
        << "the folder dir.txt is renamed and, being renamed, not walked into";
}

// A folder whose listing fails after the folder was opened: its listing cannot be begun (EMFILE:
// no descriptor left), or a read of it fails, at once or after a first batch of entries (EIO, an
// unplugged disk or a lost connection). The folder is told as unreadable, never taken for empty
// or for whole, and nothing in it is lost.
struct BrokenListingRow {
    const char* name;
    std::function<void(ScriptedCalls&)> script;
    bool dryRun;
    int inFlight;
    int error;
    bool someRenamedInSub;  // the first batch was read and handled before the failure
};

class BrokenListing : public ::testing::TestWithParam<BrokenListingRow> {};

// The chosen folder holds a.txt and sub/, whose 2,000 files fill two of a listing's batches.
// The walk's reads come in order: the chosen folder's batch and its end, then sub's.
constexpr int kSubFiles = 2000;

TEST_P(BrokenListing, IsReportedUnreadableAndNothingIsLost) {
    const BrokenListingRow& r = GetParam();
    TempTree tree{"a.txt"};
    for (int i = 0; i < kSubFiles; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "sub/f%04d.txt", i);
        tree.Add(name);
    }
    ScriptedCalls calls;
    // Names as a file system that may fold case keeps them: a dry run then reads no listing of
    // its own beside the walk's, and the walk's reads are the only ones.
    calls.FileSystemTypeIs = 0x58465342;  // XFS
    r.script(calls);
    const auto fs = MakeLinuxFileSystem(calls);
    OutcomeView view;
    TRunOptions options{tree.Folder(), "*.txt", "{$1}.ini", true, r.dryRun};
    options.InFlight = r.inFlight;
    const TJobResult result = TRenameJob(options, *fs).Run(view);
    EXPECT_EQ(result.Tally.Unreadable, 1);
    EXPECT_FALSE(result.Stopped);
    ASSERT_FALSE(view.lines.empty());
    EXPECT_EQ(view.lines.back(), tree.Path("sub/: ") + std::generic_category().message(r.error));
    const int subRenamed = result.Tally.Renamed - 1;  // a.txt is renamed in every row
    if (r.someRenamedInSub) {
        EXPECT_GT(subRenamed, 0);
        EXPECT_LT(subRenamed, kSubFiles) << "a listing broken off is not taken for whole";
    } else {
        EXPECT_EQ(subRenamed, 0);
    }
    const Strings listed = tree.List();
    EXPECT_EQ(listed.size(), static_cast<size_t>(kSubFiles + 2)) << "no entry lost";
    const auto renamedOnDisk = std::count_if(
        listed.begin(), listed.end(),
        [](const std::string& P) { return P.starts_with("sub/") && P.ends_with(".ini"); });
    EXPECT_EQ(renamedOnDisk, r.dryRun ? 0 : subRenamed);
    EXPECT_EQ(tree.Exists("a.ini"), !r.dryRun);
}

void FirstReadOfSubFails(ScriptedCalls& Calls, int Error) {
    Calls.Fail("getdents", {0, 0, Error});
}
void SecondReadOfSubFails(ScriptedCalls& Calls, int Error) {
    Calls.Fail("getdents", {0, 0, 0, Error});
}
// The opens: the chosen folder, its listing, sub, sub's listing.
void SubsListingCannotBeBegun(ScriptedCalls& Calls) {
    Calls.Fail("open", {0, 0, 0, EMFILE});
}

INSTANTIATE_TEST_SUITE_P(
    Reads, BrokenListing,
    ::testing::Values(
        BrokenListingRow{"FirstReadEio", [](ScriptedCalls& c) { FirstReadOfSubFails(c, EIO); },
                         false, 1, EIO, false},
        BrokenListingRow{"SecondReadEio", [](ScriptedCalls& c) { SecondReadOfSubFails(c, EIO); },
                         false, 1, EIO, true},
        BrokenListingRow{"FirstReadEmfile",
                         [](ScriptedCalls& c) { FirstReadOfSubFails(c, EMFILE); }, false, 1, EMFILE,
                         false},
        BrokenListingRow{"SecondReadEmfile",
                         [](ScriptedCalls& c) { SecondReadOfSubFails(c, EMFILE); }, false, 1,
                         EMFILE, true},
        BrokenListingRow{"ListingCannotBeBegun", SubsListingCannotBeBegun, false, 1, EMFILE, false},
        BrokenListingRow{"DryRunSecondReadEio",
                         [](ScriptedCalls& c) { SecondReadOfSubFails(c, EIO); }, true, 1, EIO,
                         true},
        BrokenListingRow{"DryRunFirstReadEio",
                         [](ScriptedCalls& c) { FirstReadOfSubFails(c, EIO); }, true, 1, EIO,
                         false},
        BrokenListingRow{"SideBySideSecondReadEio",
                         [](ScriptedCalls& c) { SecondReadOfSubFails(c, EIO); }, false, 4, EIO,
                         true},
        BrokenListingRow{"SideBySideListingCannotBeBegun", SubsListingCannotBeBegun, false, 4,
                         EMFILE, false}),
    test::RowName());

// The chosen folder itself: opened, but its first read fails. Nothing is renamed, and the run
// says the folder could not be read instead of finding nothing to do.
TEST(BrokenListing, TheChosenFoldersFirstReadFailing) {
    TempTree tree{"a.txt", "b.txt"};
    ScriptedCalls calls;
    calls.Fail("getdents", {EIO});
    const auto fs = MakeLinuxFileSystem(calls);
    OutcomeView view;
    const TTally t =
        TRenameJob({tree.Folder(), "*.txt", "{$1}.ini", true, false}, *fs).Run(view).Tally;
    EXPECT_EQ(t.Unreadable, 1);
    EXPECT_EQ(t.Renamed, 0);
    EXPECT_EQ(view.lines, (Strings{tree.Path("") + ": " + std::generic_category().message(EIO)}));
    EXPECT_EQ(tree.List(), (Strings{"a.txt", "b.txt"}));
}

}  // namespace
}  // namespace tavrix
