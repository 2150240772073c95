/*
 * Checks how a TFileFinder walks a folder tree: which entries it reports, which folders it enters,
 * and how a walk ends. Most tests set up a Recorder, which hooks the finder's callbacks and stores
 * what they deliver, then run Start and compare the stored strings and counts. Real trees come
 * from TempTree; where the order of opening, a listing failure or the number of open listings
 * matters, a ScriptedFileSystem goes in through SetFiles before Start. Name matching is also
 * tested alone through NamePasses, with no walk.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <stop_token>
#include <thread>

#include "finder/FileFinder.h"
#include "platform/testing/ScriptedFileSystem.h"
#include "support/Rows.h"
#include "support/TempTree.h"

namespace tavrix {
namespace {

using test::operator<<;

using test::TempTree;
using Strings = std::vector<std::string>;

// A finder set up as the rename run sets it, recording every report as "Directory|Name".
struct Recorder {
    TFileFinder finder;
    Strings reports;
    // Folders named by the status sink, with consecutive repeats collapsed. A folder appears twice
    // only if the walk leaves its listing and comes back to it.
    Strings captions;
    int stops = 0;
    int listed = 0;  // status sink calls: one a listed entry

    // The callbacks capture this, so a Recorder has to stay where it was built; a copy's callbacks
    // would still write into the original. Tests that need other behaviour replace OnFileFound or
    // the status sink after construction.
    explicit Recorder(const std::string& root, const std::string& pattern = "*") {
        finder.SetRoot(root);
        finder.SetFilename(pattern);
        finder.SetFuzzySearch(true);
        finder.OnFileFound = [this](TFileFinder&, const std::string& dir, const TSearchRec& rec) {
            reports.push_back(dir + "|" + rec.Name);
        };
        finder.OnStop = [this](TFileFinder&) { ++stops; };
        finder.SetStatusLabel([this](const std::string& folder) {
            ++listed;
            if (captions.empty() || captions.back() != folder) captions.push_back(folder);
        });
    }
    // Reported names relative to root, sorted.
    Strings Relative(const std::string& root) const {
        // Needs a root that ends in a slash and begins each reported folder. With root "/t/", the
        // report "/t/sub/|b.txt" has its bar at 7, so substr(3, 4) gives "sub/" and the result is
        // "sub/b.txt".
        Strings out;
        for (const auto& r : reports) {
            const auto bar = r.find('|');
            out.push_back(r.substr(root.size(), bar - root.size()) + r.substr(bar + 1));
        }
        std::sort(out.begin(), out.end());
        return out;
    }
};

// Lets expected lists be written in reading order and still compare equal to Relative, which sorts
// by byte value.
Strings Sorted(Strings s) {
    std::sort(s.begin(), s.end());
    return s;
}

TEST(FileFinder, Defaults) {
    TFileFinder f;
    EXPECT_EQ(f.FileAttr(), 63);
    EXPECT_EQ(f.Root(), "/");
    EXPECT_FALSE(f.Stopped());
    EXPECT_FALSE(f.FuzzySearch());
    EXPECT_TRUE(f.SubFolders());
    EXPECT_TRUE(f.Filename().empty());
    EXPECT_TRUE(f.IgnoreCase());
    EXPECT_FALSE(f.OnFileFound);
    EXPECT_FALSE(f.OnStop);
}

// The real file system lists "." and ".." in each folder, and "*" passes them, so they are
// reported but not descended into: 4 entries at the top, 4 in sub and 3 in deeper make the 11
// expected.
TEST(FileFinder, WalksTheTreeAndReportsEveryEntryWithItsFolder) {
    TempTree tree{"a.txt", "sub/b.txt", "sub/deeper/c.txt"};
    Recorder r(tree.Root());
    r.finder.Start();
    EXPECT_EQ(r.Relative(tree.Root()),
              Sorted({".", "..", "a.txt", "sub", "sub/.", "sub/..", "sub/b.txt", "sub/deeper",
                      "sub/deeper/.", "sub/deeper/..", "sub/deeper/c.txt"}));
    EXPECT_EQ(r.stops, 1);
    EXPECT_FALSE(r.finder.Stopped());
    // Relative drops the root, so the raw form is checked once here: the folder is the full path
    // with its trailing slash, and the name stands alone.
    EXPECT_TRUE(std::count(r.reports.begin(), r.reports.end(), tree.Root() + "sub/deeper/|c.txt"));
}

TEST(FileFinder, WithoutSubFoldersOnlyTheTopFolder) {
    TempTree tree{"a.txt", "sub/b.txt"};
    Recorder r(tree.Root(), "*.txt");
    r.finder.SetSubFolders(false);
    r.finder.Start();
    EXPECT_EQ(r.Relative(tree.Root()), Strings{"a.txt"});
}

// An empty filename lets no name pass, yet descent does not depend on the name, so the status sink
// still hears of all three folders.
TEST(FileFinder, EmptyFilenameReportsNothingButWalksEverything) {
    TempTree tree{"a.txt", "sub/deeper/c.txt"};
    Recorder r(tree.Root(), "");
    r.finder.Start();
    EXPECT_TRUE(r.reports.empty());
    EXPECT_EQ(r.stops, 1);
    EXPECT_EQ(Sorted(r.captions),
              Sorted({tree.Root(), tree.Root() + "sub/", tree.Root() + "sub/deeper/"}));
    // "." and ".." count too: sub and deeper hold 3 entries each, the top folder 4, which makes
    // 10.
    EXPECT_EQ(r.listed, 3 + 3 + 4) << "the status sink hears of every listed entry";
}

// The pattern passes both folder names, so only the leading dot can keep config out of the
// reports.
TEST(FileFinder, DotFoldersAreReportedButNotEntered) {
    TempTree tree{".git/config", "a/b.txt"};
    Recorder r(tree.Root(), "*");
    r.finder.Start();
    const Strings got = r.Relative(tree.Root());
    EXPECT_TRUE(std::count(got.begin(), got.end(), ".git"));
    EXPECT_FALSE(std::count(got.begin(), got.end(), ".git/config"));
    EXPECT_TRUE(std::count(got.begin(), got.end(), "a/b.txt"));
}

struct AttrRow {
    const char* name;
    int32_t attr;
    // Has to be written in byte order, since it is compared with the sorted result of Relative;
    // '.' sorts before letters.
    Strings expected;
};

class FileFinderAttr : public ::testing::TestWithParam<AttrRow> {};

// The pattern passes no folder name, so a folder's effect shows only through the files inside it.
// The file in .hid is missing from all rows, because dot folders are not entered even with the
// full mask.
TEST_P(FileFinderAttr, MaskDecidesWhatIsListedAndEntered) {
    TempTree tree{"a.txt", ".h.txt", "sub/b.txt", ".hid/c.txt"};
    Recorder r(tree.Root(), "*.txt");
    r.finder.SetFileAttr(GetParam().attr);
    r.finder.Start();
    EXPECT_EQ(r.Relative(tree.Root()), GetParam().expected);
}

// Clearing the folder bit loses sub/b.txt, since a folder that is not listed is not entered.
// Clearing the hidden bit loses .h.txt but leaves the descent into sub.
INSTANTIATE_TEST_SUITE_P(
    Masks, FileFinderAttr,
    ::testing::Values(AttrRow{"All", 63, {".h.txt", "a.txt", "sub/b.txt"}},
                      AttrRow{"NoFolderBitNoDescent", 63 & ~faDirectory, {".h.txt", "a.txt"}},
                      AttrRow{"NoHiddenBit", 63 & ~faHidden, {"a.txt", "sub/b.txt"}}),
    test::RowName());

struct NameRow {
    const char* name;
    bool fuzzy;
    bool ignoreCase;
    std::string filename;
    std::string entry;
    bool passes;
};

class FileFinderNameTest : public ::testing::TestWithParam<NameRow> {};

TEST_P(FileFinderNameTest, Decides) {
    const NameRow& r = GetParam();
    TFileFinder f;
    f.SetFuzzySearch(r.fuzzy);
    f.SetIgnoreCase(r.ignoreCase);
    f.SetFilename(r.filename);
    EXPECT_EQ(f.NamePasses(r.entry), r.passes);
}

// Fuzzy rows use wildcards, and ignoring case there folds accented letters too. The others compare
// whole names: '*' is a plain character and only ASCII letters fold, so "café" equals "CAFé" but
// not "CAFÉ". In the last row '?' has to match the lone byte E9, which is not valid UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Rules, FileFinderNameTest,
    ::testing::Values(
        NameRow{"EmptyFilenameNothingPasses", true, true, "", "a", false},
        NameRow{"WildcardIgnoringCase", true, true, "*.TXT", "readme.txt", true},
        NameRow{"WildcardFoldsAccents", true, true, "\xC3\xA9t\xC3\xA9*", "\xC3\x89T\xC3\x89.jpg",
                true},
        NameRow{"WildcardCaseSensitive", true, false, "*.TXT", "readme.txt", false},
        NameRow{"EqualityFoldsAsciiLetters", false, true, "readme.txt", "README.TXT", true},
        NameRow{"EqualityDoesNotFoldAccents", false, true, "caf\xC3\xA9", "CAF\xC3\x89", false},
        NameRow{"EqualityAccentsExact", false, true, "caf\xC3\xA9", "CAF\xC3\xA9", true},
        NameRow{"EqualityStarIsPlain", false, true, "*.txt", "a.txt", false},
        NameRow{"EqualityStarMatchesItself", false, true, "*.txt", "*.TXT", true},
        NameRow{"ExactNeedsSameCase", false, false, "a.txt", "A.txt", false},
        NameRow{"ExactSame", false, false, "a.txt", "a.txt", true},
        NameRow{"DotPassesStar", true, true, "*", ".", true},
        NameRow{"InvalidUtf8Name", true, true, "caf?.txt", "caf\xE9.txt", true}),
    test::RowName());

// Where the stop is requested: in the callback, in the status sink after an entry, from another
// thread while the callback runs, or before the walk.
enum class StopBy { InCallback, InStatusSink, OtherThread, BeforeStart };

class FileFinderStop : public ::testing::TestWithParam<StopBy> {};

// Three files in the top folder and one in sub match, so a stop that came too late would show as a
// second report or as one from sub.
TEST_P(FileFinderStop, EndsAfterTheEntryInHand) {
    TempTree tree{"f1", "f2", "f3", "sub/f4"};
    Recorder r(tree.Root(), "f*");
    const StopBy by = GetParam();
    std::stop_source stop;
    r.finder.OnFileFound = [&](TFileFinder&, const std::string& dir, const TSearchRec& rec) {
        r.reports.push_back(dir + "|" + rec.Name);
        if (by == StopBy::InCallback) stop.request_stop();
        // Joining inside the callback makes sure the request has been made before the callback
        // returns, so the result does not depend on thread timing.
        if (by == StopBy::OtherThread) std::thread([&] { stop.request_stop(); }).join();
    };
    r.finder.SetStatusLabel([&](const std::string&) {
        // Waits for a first report; without that condition the stop could come at an entry such as
        // "." and leave no report to check.
        if (by == StopBy::InStatusSink && !r.reports.empty()) stop.request_stop();
    });
    if (by == StopBy::BeforeStart) stop.request_stop();
    r.finder.Start(stop.get_token());

    EXPECT_EQ(r.stops, 1) << "OnStop also after a stop";
    EXPECT_TRUE(r.finder.Stopped());
    if (by == StopBy::BeforeStart) {
        EXPECT_TRUE(r.reports.empty()) << "a stop requested before the walk lets it report nothing";
    } else {
        EXPECT_EQ(r.reports.size(), 1u);
        // rfind with position 0 tests for a prefix. The bar right after the root means the entry
        // lay in the top folder itself.
        EXPECT_EQ(r.reports[0].rfind(tree.Root() + "|", 0), 0u) << "no folder entered after a stop";
    }
}

// Indexed by the enumerator's value, so the names must keep the order of StopBy, and a new
// enumerator needs its name at the same place.
std::string StopName(const ::testing::TestParamInfo<StopBy>& info) {
    static const char* const names[] = {"InCallback", "InStatusSink", "OtherThread", "BeforeStart"};
    return names[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Paths, FileFinderStop,
                         ::testing::Values(StopBy::InCallback, StopBy::InStatusSink,
                                           StopBy::OtherThread, StopBy::BeforeStart),
                         StopName);

TEST(FileFinder, AStopEndsOnlyTheWalkItWasRequestedFor) {
    TempTree tree{"f1", "f2"};
    Recorder r(tree.Root(), "f*");
    std::stop_source first;
    first.request_stop();
    r.finder.Start(first.get_token());
    EXPECT_TRUE(r.finder.Stopped());
    r.finder.Start();
    EXPECT_FALSE(r.finder.Stopped()) << "the next walk has a token of its own";
    // Both come from the second walk; the first began with its stop already requested and reported
    // nothing.
    EXPECT_EQ(r.reports.size(), 2u);
}

// Only the files named "f" pass, so the callback does not run for a and b. In the first case both
// subfolders have been listed by the time f asks for the stop, and neither may be opened; in the
// second, a is open and b must stay closed.
TEST(FileFinder, AfterAStopNoFurtherFolderIsListed) {
    // A stop in the top folder, and a stop deep in the first of two subfolders.
    for (const std::string stopAt : {"/r/", "/r/a/"}) {
        ScriptedFileSystem fs;
        fs.AddEntry("/r/", "a", faDirectory);
        fs.AddEntry("/r/", "b", faDirectory);
        fs.AddEntry("/r/", "f", 0);
        fs.AddEntry("/r/a/", "f", 0);
        fs.AddEntry("/r/b/", "f", 0);
        Recorder r("/r/", "f");
        r.finder.SetFiles(fs);
        std::stop_source stop;
        r.finder.OnFileFound = [&](TFileFinder&, const std::string& dir, const TSearchRec&) {
            if (dir == stopAt) stop.request_stop();
        };
        r.finder.Start(stop.get_token());
        const Strings expected = stopAt == "/r/" ? Strings{"/r/"} : Strings{"/r/", "/r/a/"};
        EXPECT_EQ(fs.Opened, expected) << "stop in " << stopAt;
    }
}

// The root changes at the first entry, while b is still to come. The scripted folders hold just
// what was added, with no "." or "..", so the expected list is exactly a and b.
TEST(FileFinder, RootChangedDuringTheWalkRedirectsNothing) {
    ScriptedFileSystem fs;
    fs.AddEntry("/r/", "a", 0);
    fs.AddEntry("/r/", "b", 0);
    fs.AddEntry("/elsewhere/", "x", 0);
    Recorder r("/r/", "*");
    r.finder.SetFiles(fs);
    r.finder.OnFileFound = [&](TFileFinder& sender, const std::string& dir, const TSearchRec& rec) {
        r.reports.push_back(dir + "|" + rec.Name);
        sender.SetRoot("/elsewhere/");
    };
    r.finder.Start();
    EXPECT_EQ(r.reports, (Strings{"/r/|a", "/r/|b"}));
    EXPECT_EQ(r.stops, 1) << "the walk still ends at its own top folder";
}

// Following either link would lead back to the top folder and list the same entries again under
// longer and longer paths, such as a/loop/a/loop.
TEST(FileFinder, LinkLoopDoesNotTrapTheWalk) {
    TempTree tree{"a/file"};
    tree.Link("a/loop", "..");
    tree.Link("self", ".");
    Recorder r(tree.Root(), "*");
    r.finder.Start();
    // Both links are reported once, as plain entries, and never entered.
    EXPECT_EQ(r.Relative(tree.Root()),
              Sorted({".", "..", "a", "self", "a/.", "a/..", "a/file", "a/loop"}));
}

// Runs Body in a child process as the unprivileged user "nobody" when this process is root (root
// reads every folder whatever its permissions). Returns Body's result, or -1 when the child could
// not give up root.
int WithoutRoot(const std::function<int()>& Body) {
    // Body must return 0 to 253: an exit status keeps only 8 bits, 255 stands for failing to give
    // up root, and 254 for a child that did not exit normally.
    if (!test::PermissionsAreIgnored()) return Body();
    const pid_t pid = fork();
    if (pid == 0) {
        // The group has to go first, because after setuid the process no longer has the right to
        // change it.
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(255);
        // _exit skips exit handlers and stream flushing, so output buffered before the fork is not
        // written twice. A failed gtest check in the child would not reach the parent, which is
        // why Body answers with a number.
        _exit(Body());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status)) return 254;
    return WEXITSTATUS(status) == 255 ? -1 : WEXITSTATUS(status);
}

TEST(FileFinder, UnreadableFolderYieldsNothingAndTheWalkGoesOn) {
    TempTree tree{"locked/secret", "open/file"};
    // The child may run as another user, who must be able to list and enter the top folder for the
    // walk to reach the locked one.
    chmod(tree.Root().c_str(), 0755);
    chmod(tree.Path("locked").c_str(), 0);
    // 0 when all holds; otherwise the number of the first check that failed.
    const int result = WithoutRoot([&] {
        Recorder r(tree.Root(), "*");
        r.finder.Start();
        const Strings got = r.Relative(tree.Root());
        if (!std::count(got.begin(), got.end(), "locked")) return 1;
        if (std::count(got.begin(), got.end(), "locked/secret")) return 2;
        if (!std::count(got.begin(), got.end(), "open/file")) return 3;
        if (r.stops != 1) return 4;
        return 0;
    });
    if (result == -1) GTEST_SKIP() << "running as root and cannot switch to an unprivileged user";
    EXPECT_EQ(result, 0);
}

TEST(FileFinder, FolderRefusingToListIsSkipped) {
    // The same rule as above through the double, so it is checked also where tests run as root.
    ScriptedFileSystem fs;
    fs.AddEntry("/r/", "locked", faDirectory);
    fs.AddEntry("/r/", "open", faDirectory);
    fs.AddEntry("/r/locked/", "secret", 0);
    fs.AddEntry("/r/open/", "file", 0);
    fs.Folders["/r/locked/"].OpenError = EACCES;
    Recorder r("/r/", "*");
    r.finder.SetFiles(fs);
    r.finder.Start();
    EXPECT_EQ(r.reports, (Strings{"/r/|locked", "/r/|open", "/r/open/|file"}));
    EXPECT_EQ(r.stops, 1);
}

// Locked fails on opening, broken after its first entry. Both errors must arrive with their own
// folder, in the order the folders are walked, and open must still be listed afterwards.
TEST(FileFinder, ListingErrorsAreReportedWithTheirFolderAndTheWalkGoesOn) {
    ScriptedFileSystem fs;
    fs.AddEntry("/r/", "locked", faDirectory);
    fs.AddEntry("/r/", "broken", faDirectory);
    fs.AddEntry("/r/", "open", faDirectory);
    fs.AddEntry("/r/broken/", "first", 0);
    fs.AddEntry("/r/broken/", "lost", 0);
    fs.AddEntry("/r/open/", "file", 0);
    fs.Folders["/r/locked/"].OpenError = EACCES;
    // Hands out "first", then fails with EIO, so "lost" is not reported.
    fs.Folders["/r/broken/"].FailAfter = 1;
    Recorder r("/r/", "*");
    r.finder.SetFiles(fs);
    Strings errors;
    // Takes the place of OnFileFound for this walk: if the Recorder's callback ran as well, the
    // reports would be doubled. OnStop still fires once.
    struct Errors final : TWalkVisitor {
        Recorder& r;
        Strings& errors;
        Errors(Recorder& R, Strings& E) : r(R), errors(E) {}
        TWalkState Visit(const TWalkEntry& e) override {
            // Visit also receives entries whose name or attributes did not pass, so the flag has
            // to be checked before recording.
            if (e.Passed) r.reports.push_back(e.Directory + "|" + e.Record.Name);
            return TWalkState::Continue;
        }
        void ListingError(const std::string& dir, std::error_code error) override {
            errors.push_back(dir + ": " + error.message());
        }
    } visitor(r, errors);
    r.finder.Start(visitor);
    EXPECT_EQ(errors, (Strings{"/r/locked/: " + std::generic_category().message(EACCES),
                               "/r/broken/: " + std::generic_category().message(EIO)}));
    EXPECT_EQ(r.reports, (Strings{"/r/|locked", "/r/|broken", "/r/|open", "/r/broken/|first",
                                  "/r/open/|file"}));
    EXPECT_EQ(r.stops, 1);
}

TEST(FileFinder, MissingRootReportsNothingAndStillFiresOnStop) {
    TempTree tree;
    Recorder r(tree.Root() + "missing/", "*");
    r.finder.Start();
    EXPECT_TRUE(r.reports.empty());
    EXPECT_EQ(r.stops, 1);
}

// The folder is renamed after it was listed but before it is entered. The walk then finds nothing
// under the old path and must not pick up the file under the new one either.
TEST(FileFinder, FolderRenamedByTheCallbackIsNotVisitedUnderItsNewName) {
    TempTree tree{"old/inside.txt"};
    Recorder r(tree.Root(), "*");
    r.finder.OnFileFound = [&](TFileFinder&, const std::string& dir, const TSearchRec& rec) {
        r.reports.push_back(dir + "|" + rec.Name);
        if (rec.Name == "old") {
            ASSERT_EQ(RealFileSystem().MoveFile(dir + rec.Name, dir + "new").value(), 0);
        }
    };
    r.finder.Start();
    const Strings got = r.Relative(tree.Root());
    EXPECT_FALSE(std::count(got.begin(), got.end(), "new/inside.txt"));
    EXPECT_FALSE(std::count(got.begin(), got.end(), "old/inside.txt"));
    // Shows that the move really took place, so the two missing reports are not due to a failed
    // rename.
    EXPECT_EQ(tree.List(), (Strings{"new/", "new/inside.txt"}));
}

// The throw comes from inside a subfolder. Start lets it through, the listings are closed on the
// way out, and OnStop does not fire, unlike after a requested stop.
TEST(FileFinder, ExceptionFromCallbackLeavesStartAndClosesListings) {
    ScriptedFileSystem fs;
    fs.AddEntry("/r/", "sub", faDirectory);
    fs.AddEntry("/r/sub/", "boom", 0);
    Recorder r("/r/", "*");
    r.finder.SetFiles(fs);
    r.finder.OnFileFound = [](TFileFinder&, const std::string&, const TSearchRec& rec) {
        if (rec.Name == "boom") throw std::runtime_error("boom");
    };
    EXPECT_THROW(r.finder.Start(), std::runtime_error);
    EXPECT_EQ(fs.OpenListings, 0);
    EXPECT_EQ(r.stops, 0);
}

// A folder's listing is closed before its subfolders are opened, so the number of open listings
// does not grow with depth. The names are added as z, a to tell listing order from sorted order,
// and z/deep comes before a because the walk goes depth first.
TEST(FileFinder, OneListingOpenAtATimeAndSubfoldersInListingOrder) {
    ScriptedFileSystem fs;
    fs.AddEntry("/r/", "z", faDirectory);
    fs.AddEntry("/r/", "a", faDirectory);
    fs.AddEntry("/r/z/", "deep", faDirectory);
    Recorder r("/r/", "*");
    r.finder.SetFiles(fs);
    r.finder.Start();
    EXPECT_EQ(fs.MostOpenListings, 1);
    EXPECT_EQ(fs.Opened, (Strings{"/r/", "/r/z/", "/r/z/deep/", "/r/a/"}));
}

// The top listing fails after sub, so lost goes unreported, but sub was already found and is still
// walked.
TEST(FileFinder, FailedFindNextEndsThatFolderOnly) {
    ScriptedFileSystem fs;
    fs.AddEntry("/r/", "sub", faDirectory);
    fs.AddEntry("/r/", "lost", 0);
    fs.AddEntry("/r/sub/", "kept", 0);
    fs.Folders["/r/"].FailAfter = 1;
    Recorder r("/r/", "*");
    r.finder.SetFiles(fs);
    r.finder.Start();
    EXPECT_EQ(r.reports, (Strings{"/r/|sub", "/r/sub/|kept"}));
    EXPECT_EQ(r.stops, 1);
}

}  // namespace
}  // namespace tavrix
