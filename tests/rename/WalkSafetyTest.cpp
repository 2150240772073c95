// The run on real folders that change under it, or that reach deeper than a path can name.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>

#include "platform/SysCalls.h"
#include "rename/RenameJob.h"
#include "support/ScriptedCalls.h"
#include "support/TempTree.h"

namespace tavrix {
namespace {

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

}  // namespace
}  // namespace tavrix
