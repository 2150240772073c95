// Entries picked by a user, placed as a run of the list places them: the window shows the
// folder and the count PickEntries finds, and its preview's rows are paths below that folder,
// so every outcome a run of the picked list reports must lie below it.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>

#include "rename/Picked.h"
#include "rename/RenameJob.h"
#include "support/TempTree.h"

namespace tavrix {
namespace {

using test::TempTree;
using Strings = std::vector<std::string>;

struct PickCase {
    const char* Name;
    Strings Tree;
    Strings Links;    // "name=target" (the target as the link holds it)
    Strings Picked;   // "@" is the tree's root as its real path names it, "" a path relative to it
    Strings Entries;  // expected, "@" the root's real path
    const char* Folder;
    size_t Found;
    size_t Folders;
    size_t Outcomes;  // what a dry run of the list reports (renamed and skipped alike)
};

std::ostream& operator<<(std::ostream& Out, const PickCase& C) {
    return Out << C.Name;
}

class PickEntriesTest : public ::testing::TestWithParam<PickCase> {};

std::string At(const std::string& Root, const std::string& Path) {
    return Path.starts_with("@") ? Root + Path.substr(1) : Path;
}

TEST_P(PickEntriesTest, PlacesThemAsTheRunDoes) {
    const PickCase& c = GetParam();
    TempTree tree{std::initializer_list<std::string>{}};
    for (const std::string& p : c.Tree) tree.Add(p);
    for (const std::string& l : c.Links)
        tree.Link(l.substr(0, l.find('=')), l.substr(l.find('=') + 1));
    const std::string root = std::filesystem::canonical(tree.Folder()).string();
    // Relative paths are read from the current folder, as the window's command line gives them.
    const std::string before = std::filesystem::current_path().string();
    ASSERT_EQ(::chdir(tree.Folder().c_str()), 0);
    Strings paths;
    for (const std::string& p : c.Picked) paths.push_back(At(root, p));
    const TPickedEntries picked = PickEntries(RealFileSystem(), paths);

    Strings expected;
    for (const std::string& e : c.Entries) expected.push_back(At(root, e));
    EXPECT_EQ(picked.Entries, expected);
    EXPECT_EQ(picked.Folder, At(root, c.Folder));
    EXPECT_EQ(picked.Found, c.Found);
    EXPECT_EQ(picked.Folders, c.Folders);

    // A dry run of the list tells every entry below that folder.
    struct Below : TJobObserver {
        std::string Folder;
        Strings Outside;
        size_t Seen = 0;
        void EntryDone(const TEntryOutcome& Outcome, const TTally&) override {
            ++Seen;
            if (!std::string(Outcome.Directory).starts_with(Folder))
                Outside.push_back(std::string(Outcome.Directory) + std::string(Outcome.Name));
        }
    } view;
    view.Folder = picked.Folder;
    TRunOptions run("", "*", "x{$1}", false, true);
    run.Listed = true;
    run.Entries = picked.Entries;
    TRenameJob(run, RealFileSystem()).Run(view);
    ASSERT_EQ(::chdir(before.c_str()), 0);
    EXPECT_EQ(view.Seen, c.Outcomes);
    if (picked.Found > 0) {
        EXPECT_EQ(view.Outside, Strings{});
    }
}

INSTANTIATE_TEST_SUITE_P(
    Picks, PickEntriesTest,
    ::testing::Values(
        PickCase{"FilesOfOneFolder",
                 {"a.jpg", "b.jpg", "c.jpg"},
                 {},
                 {"a.jpg", "b.jpg"},
                 {"@/a.jpg", "@/b.jpg"},
                 "@/",
                 2,
                 1,
                 2},
        PickCase{"AcrossTwoFolders",
                 {"d1/a.jpg", "d2/b.jpg"},
                 {},
                 {"d1/a.jpg", "@/d2/b.jpg"},
                 {"@/d1/a.jpg", "@/d2/b.jpg"},
                 "@/",
                 2,
                 2,
                 2},
        PickCase{"TheDeepestCommonFolder",
                 {"p/d/a.jpg", "p/d/sub/b.jpg"},
                 {},
                 {"p/d/sub/b.jpg", "p/d/a.jpg"},
                 {"@/p/d/sub/b.jpg", "@/p/d/a.jpg"},
                 "@/p/d/",
                 2,
                 2,
                 2},
        PickCase{"FoldersWithNamesSharingABeginning",
                 {"photos/a", "photos2/b"},
                 {},
                 {"photos/a", "photos2/b"},
                 {"@/photos/a", "@/photos2/b"},
                 "@/",
                 2,
                 2,
                 2},
        PickCase{"TheSameEntryOnce",
                 {"d/a.jpg"},
                 {},
                 {"d/a.jpg", "d/./a.jpg", "@/d/a.jpg"},
                 {"@/d/a.jpg"},
                 "@/d/",
                 1,
                 1,
                 1},
        PickCase{"AMissingOneIsKeptForTheRunToSkip",
                 {"d/a.jpg"},
                 {},
                 {"d/a.jpg", "d/gone.jpg"},
                 {"@/d/a.jpg", "@/d/gone.jpg"},
                 "@/d/",
                 1,
                 1,
                 2},
        PickCase{"AFolderPickedIsAnEntry",
                 {"d/sub/x.jpg"},
                 {},
                 {"d/sub/", "d/sub/x.jpg"},
                 {"@/d/sub", "@/d/sub/x.jpg"},
                 "@/d/",
                 2,
                 2,
                 2},
        PickCase{"AFolderReachedThroughALinkByItsOwnPath",
                 {"real/a.jpg"},
                 {"link=real"},
                 {"link/a.jpg"},
                 {"@/real/a.jpg"},
                 "@/real/",
                 1,
                 1,
                 1},
        PickCase{"ALinkPickedIsTheLink",
                 {"real/a.jpg", "d/"},
                 {"d/l=../real/a.jpg"},
                 {"d/l"},
                 {"@/d/l"},
                 "@/d/",
                 1,
                 1,
                 1},
        PickCase{
            "NothingFound", {"d/"}, {}, {"nothere/a", "d/b"}, {"nothere/a", "@/d/b"}, "", 0, 0, 2}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST(CommonFolder, OfTwoFolders) {
    EXPECT_EQ(CommonFolder("/a/b/", "/a/c/"), "/a/");
    EXPECT_EQ(CommonFolder("/a/b/", "/a/b/c/"), "/a/b/");
    EXPECT_EQ(CommonFolder("/photos/", "/photos2/"), "/");
    EXPECT_EQ(CommonFolder("/a/", "/a/"), "/a/");
}

}  // namespace
}  // namespace tavrix
