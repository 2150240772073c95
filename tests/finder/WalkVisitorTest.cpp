// The finder's walk as a visitor sees it: what each answer (go on, leave a folder alone, end)
// does to the rest of the walk, the subfolders a visitor chooses after a listing, a visitor's
// own name test, and what the finder's name test tells with each entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "finder/FileFinder.h"
#include "platform/testing/ScriptedFileSystem.h"
#include "support/Rows.h"

namespace tavrix {
namespace {

using test::operator<<;
using Strings = std::vector<std::string>;

// /r/ holds the folders a and b and the files f and g; each folder holds a file and a folder.
void MakeTree(ScriptedFileSystem& Fs) {
    // Entries reach the visitor in the order they are added here, not sorted by name: the row that
    // quits at f counts two visits, a and f. Both deep folders stay empty, so a whole walk opens
    // five folders and visits 4 + 2 + 2 = 8 entries.
    Fs.AddEntry("/r/", "a", faDirectory);
    Fs.AddEntry("/r/", "f", 0);
    Fs.AddEntry("/r/", "b", faDirectory);
    Fs.AddEntry("/r/", "g", 0);
    Fs.AddEntry("/r/a/", "in", 0);
    Fs.AddEntry("/r/a/", "deep", faDirectory);
    Fs.AddEntry("/r/b/", "in", 0);
    Fs.AddEntry("/r/b/", "deep", faDirectory);
}

// Answers Answer when it meets At ("/r/|f": the entry f of /r/ in Visit; "/r/": the end of
// /r/'s listing in Listed), Continue everywhere else; records what it is told.
struct Answering final : TWalkVisitor {
    // Left empty it matches nothing, since neither kind of key is ever empty, and the visitor then
    // answers Continue throughout.
    std::string at;
    TWalkState answer = TWalkState::Continue;
    bool reverse = false;  // Listed: enter the subfolders in reverse order
    std::string drop;      // Listed: leave this subfolder out
    std::string call;      // Listed: walk the subfolder a as this
    Strings visited;       // "folder|name", passing or not
    Strings walked;        // folders, one an entry
    TWalkState Visit(const TWalkEntry& E) override {
        // The directory ends in a slash, so the key for f is "/r/|f". The bar keeps an entry's key
        // apart from a bare folder path, which Listed compares with the same field.
        const std::string here = E.Directory + "|" + E.Record.Name;
        visited.push_back(here);
        return here == at ? answer : TWalkState::Continue;
    }
    void Walked(const std::string& Directory) override { walked.push_back(Directory); }
    TWalkState Listed(const std::string& Directory, FolderHandle&,
                      std::vector<TSubFolder>& SubFolders) override {
        // The list is edited in place before the answer is given: the walk enters what is left in
        // it, in the order left, unless the answer is Skip or Quit.
        if (reverse) std::reverse(SubFolders.begin(), SubFolders.end());
        // An empty drop erases nothing, because no subfolder of the tree has an empty name.
        std::erase_if(SubFolders, [&](const TSubFolder& S) { return S.Name == drop; });
        // The loop takes a reference so that the change reaches the walk's own list. An empty call
        // leaves a under its own name: the row that quits at "/r/a/|in" still meets that key.
        for (TSubFolder& s : SubFolders)
            if (s.Name == "a") s.Called = call;
        return Directory == at ? answer : TWalkState::Continue;
    }
};

struct AnswerRow {
    const char* name;
    std::string at;
    TWalkState answer;
    bool reverse;
    std::string drop;
    Strings opened;  // folders listed, in order
    // Folders count here even when they are then not entered, so skipping /r/a/deep still gives 8.
    size_t visits;   // entries visited in all
    bool stopped;
};

class WalkAnswers : public ::testing::TestWithParam<AnswerRow> {};

TEST_P(WalkAnswers, DecideTheRestOfTheWalk) {
    const AnswerRow& row = GetParam();
    ScriptedFileSystem fs;
    MakeTree(fs);
    TFileFinder finder;
    finder.SetFiles(fs);
    finder.SetRoot("/r/");
    // The pattern has no bearing on the counts, since Visit records entries whether they pass or
    // not.
    finder.SetFuzzySearch(true);
    finder.SetFilename("*");
    Answering v;
    v.at = row.at;
    v.answer = row.answer;
    v.reverse = row.reverse;
    v.drop = row.drop;
    int stops = 0;
    finder.OnStop = [&](TFileFinder&) { ++stops; };
    finder.Start(v);
    EXPECT_EQ(fs.Opened, row.opened);
    EXPECT_EQ(v.visited.size(), row.visits);
    // This holds for the rows that quit too: the entry answered with Quit still gets its Walked
    // call, and the entries after it get neither call.
    EXPECT_EQ(v.walked.size(), v.visited.size()) << "Walked after every entry";
    // Skip must not set this, even when it answers the listing of the root and so leaves nothing
    // more to walk.
    EXPECT_EQ(finder.Stopped(), row.stopped);
    EXPECT_EQ(stops, 1) << "OnStop once, however the walk ended";
}

// The order is depth first: a folder's listing is finished before its first subfolder is opened,
// and everything under a comes before b.
const Strings kAll{"/r/", "/r/a/", "/r/a/deep/", "/r/b/", "/r/b/deep/"};

// The visit counts follow from the tree. Skipping the entry a loses its two entries, 8 - 2 = 6,
// while skipping a deep folder loses none, as it is empty. Quitting at in of /r/a/ gives 4 + 1 =
// 5, because all of /r/ was listed first; quitting after that listing gives 4 + 2 = 6. Skip on a
// file has no subfolder to leave out, so the walk is whole.
INSTANTIATE_TEST_SUITE_P(
    Rows, WalkAnswers,
    ::testing::Values(
        AnswerRow{"ContinueWalksAll", "", TWalkState::Continue, false, "", kAll, 8, false},
        AnswerRow{"SkipAFolderEntry",
                  "/r/|a",
                  TWalkState::Skip,
                  false,
                  "",
                  {"/r/", "/r/b/", "/r/b/deep/"},
                  6,
                  false},
        AnswerRow{"SkipAFileChangesNothing", "/r/|f", TWalkState::Skip, false, "", kAll, 8, false},
        AnswerRow{"SkipADeepFolderEntry",
                  "/r/a/|deep",
                  TWalkState::Skip,
                  false,
                  "",
                  {"/r/", "/r/a/", "/r/b/", "/r/b/deep/"},
                  8,
                  false},
        AnswerRow{
            "QuitEndsAfterTheEntryInHand", "/r/|f", TWalkState::Quit, false, "", {"/r/"}, 2, true},
        AnswerRow{
            "QuitInASubfolder", "/r/a/|in", TWalkState::Quit, false, "", {"/r/", "/r/a/"}, 5, true},
        AnswerRow{
            "SkipAfterAListingEntersNone", "/r/", TWalkState::Skip, false, "", {"/r/"}, 4, false},
        AnswerRow{"SkipAfterASubfolderListing",
                  "/r/a/",
                  TWalkState::Skip,
                  false,
                  "",
                  {"/r/", "/r/a/", "/r/b/", "/r/b/deep/"},
                  8,
                  false},
        AnswerRow{
            "QuitAfterAListing", "/r/a/", TWalkState::Quit, false, "", {"/r/", "/r/a/"}, 6, true},
        AnswerRow{"SubfoldersReordered",
                  "",
                  TWalkState::Continue,
                  true,
                  "",
                  {"/r/", "/r/b/", "/r/b/deep/", "/r/a/", "/r/a/deep/"},
                  8,
                  false},
        AnswerRow{"SubfolderLeftOut",
                  "",
                  TWalkState::Continue,
                  false,
                  "a",
                  {"/r/", "/r/b/", "/r/b/deep/"},
                  6,
                  false}),
    test::RowName());

// Lists a single folder through a handle the test opened itself, without Start. The three listings
// share one finder, handle and visitor, so each part changes just the fields it needs.
TEST(WalkVisitor, ListFolderGivesBackTheSubfoldersTheVisitorChose) {
    ScriptedFileSystem fs;
    MakeTree(fs);
    TFileFinder finder;
    finder.SetFiles(fs);
    finder.SetFuzzySearch(true);
    finder.SetFilename("*");
    std::error_code error;
    const auto root = fs.OpenFolder("/r/", error);
    // The handle is dereferenced below, so a failed opening has to end the test here.
    ASSERT_TRUE(root);
    Answering v;
    v.reverse = true;
    Strings names;
    for (const TSubFolder& s : finder.ListFolder("/r/", *root, v)) names.push_back(s.Name);
    // The files f and g are visited but are not among the subfolders, which come back as the
    // visitor's reversal left them.
    EXPECT_EQ(names, (Strings{"b", "a"}));
    v.at = "/r/";
    v.answer = TWalkState::Skip;
    // Skip as the answer to the listing empties the result, though Listed itself left both folders
    // in the list.
    EXPECT_TRUE(finder.ListFolder("/r/", *root, v).empty());
    EXPECT_FALSE(finder.Stopped());
    v.at = "/r/|f";
    v.answer = TWalkState::Quit;
    // The two listings above left eight entries here; without the clearing the last comparison
    // would see them too.
    v.visited.clear();
    finder.ListFolder("/r/", *root, v);
    EXPECT_TRUE(finder.Stopped());
    // The handle lists from the beginning again, and the listing breaks off at f, before b and g.
    EXPECT_EQ(v.visited, (Strings{"/r/|a", "/r/|f"}));
}

TEST(WalkVisitor, ASubfolderCalledOtherwiseIsOpenedByItsNameAndWalkedUnderTheOther) {
    ScriptedFileSystem fs;
    MakeTree(fs);
    TFileFinder finder;
    finder.SetFiles(fs);
    finder.SetRoot("/r/");
    finder.SetFuzzySearch(true);
    finder.SetFilename("*");
    Answering v;
    v.call = "x";
    finder.Start(v);
    EXPECT_EQ(fs.Opened, kAll) << "opened by the names listed";
    EXPECT_EQ(std::count(v.visited.begin(), v.visited.end(), "/r/x/|in"), 1);
    EXPECT_EQ(std::count(v.visited.begin(), v.visited.end(), "/r/a/|in"), 0);
    // The two are in and deep, the entries of the folder a; the empty folder deep adds no further
    // call.
    EXPECT_EQ(std::count(v.walked.begin(), v.walked.end(), "/r/x/"), 2);
}

// Tests names itself: only names beginning with "a" or "i" pass; records what passed and what
// the entries said of their names.
struct OwnTest final : TWalkVisitor {
    Strings passed;
    int told = 0;  // entries that came with facts
    bool TestsNames() const override { return true; }
    // For an empty name, Name[0] is the terminating null character, so the name fails without an
    // access out of range.
    bool NamePasses(const std::string& Name) override { return Name[0] == 'a' || Name[0] == 'i'; }
    TWalkState Visit(const TWalkEntry& E) override {
        if (E.Passed) passed.push_back(E.Directory + E.Record.Name);
        // Either sign counts as a fact: a decoded text, or the mark that the name was tested as
        // ASCII.
        if (E.Name.Decoded != nullptr || E.Name.Ascii) ++told;
        return TWalkState::Continue;
    }
};

TEST(WalkVisitor, AVisitorsOwnNameTestReplacesFilenames) {
    ScriptedFileSystem fs;
    MakeTree(fs);
    TFileFinder finder;
    finder.SetFiles(fs);
    finder.SetRoot("/r/");
    finder.SetFuzzySearch(true);
    finder.SetFilename("f");  // would pass only f
    OwnTest v;
    finder.Start(v);
    // The folder b fails the visitor's test and is still entered, which is how /r/b/in gets here.
    // The name test decides what passes, not where the walk goes. Had the filename "f" counted, f
    // would be in this list.
    EXPECT_EQ(v.passed, (Strings{"/r/a", "/r/a/in", "/r/b/in"}));
    EXPECT_EQ(v.told, 0) << "the finder's test did not run";
}

struct FactsRow {
    const char* name;
    bool fuzzy;
    std::string pattern;
    std::string entry;
    bool passed;
    bool ascii;
    std::string decoded;  // empty: none
};

// Records what the single entry of /r/ came with.
struct Facts final : TWalkVisitor {
    bool passed = false;
    bool ascii = false;
    bool decoded = false;
    std::string decodedAs;
    TWalkState Visit(const TWalkEntry& E) override {
        // Each call overwrites these fields, which is enough because the test puts a single entry
        // in /r/.
        passed = E.Passed;
        ascii = E.Name.Ascii;
        decoded = E.Name.Decoded != nullptr;
        // The text is copied out during the visit, so the checks after the walk need not follow
        // the entry's pointer.
        if (decoded) decodedAs = ToUtf8(*E.Name.Decoded);
        return TWalkState::Continue;
    }
};

class WalkNameFacts : public ::testing::TestWithParam<FactsRow> {};

TEST_P(WalkNameFacts, ComeWithTheEntry) {
    const FactsRow& row = GetParam();
    ScriptedFileSystem fs;
    fs.AddEntry("/r/", row.entry, 0);
    TFileFinder finder;
    finder.SetFiles(fs);
    finder.SetRoot("/r/");
    finder.SetFuzzySearch(row.fuzzy);
    finder.SetFilename(row.pattern);
    Facts v;
    finder.Start(v);
    EXPECT_EQ(v.passed, row.passed);
    EXPECT_EQ(v.ascii, row.ascii);
    // Presence is checked apart from the text, since decodedAs is empty both without a decoded
    // text and with an empty one.
    EXPECT_EQ(v.decoded, !row.decoded.empty());
    EXPECT_EQ(v.decodedAs, row.decoded);
    // The second call goes past the walk and the visitor, so a difference here would lie in how
    // the walk passes the facts on.
    TNameFacts direct;
    EXPECT_EQ(finder.NamePasses(row.entry, direct), row.passed) << "the same test, asked directly";
    EXPECT_EQ(direct.Ascii, row.ascii);
}

// The ascii column tells how the test was made, not merely what the name holds: "cafe.txt" is
// plain ASCII, but against a pattern with an accented letter it is decoded and ascii stays false.
// Decoding is reported for failing names as well. Without fuzzy search the names are compared as
// equal regardless of case, and neither fact is set; an empty filename passes nothing and sets
// neither.
INSTANTIATE_TEST_SUITE_P(
    Rows, WalkNameFacts,
    ::testing::Values(FactsRow{"AsciiReadAsBytes", true, "*.txt", "a.TXT", true, true, ""},
                      FactsRow{"AsciiFailing", true, "*.txt", "a.ini", false, true, ""},
                      FactsRow{"NotAsciiDecoded", true, "*.txt", "caf\xC3\xA9.txt", true, false,
                               "caf\xC3\xA9.txt"},
                      FactsRow{"NotAsciiFailingStillDecoded", true, "*.ini", "caf\xC3\xA9.txt",
                               false, false, "caf\xC3\xA9.txt"},
                      FactsRow{"PatternNotAscii", true, "caf\xC3\xA9*", "cafe.txt", false, false,
                               "cafe.txt"},
                      FactsRow{"EqualityTellsNothing", false, "a.txt", "A.TXT", true, false, ""},
                      FactsRow{"EmptyFilenameTellsNothing", true, "", "a.txt", false, false, ""}),
    test::RowName());

}  // namespace
}  // namespace tavrix
