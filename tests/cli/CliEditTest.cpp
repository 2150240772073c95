// tavrix-cli --edit on real folders, with EDITOR set to small scripts that change the list as a
// person would, and the journals and the list's temporary file in folders of the test's own.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>

#include "CliRunner.h"
#include "support/Subprocess.h"
#include "support/TempTree.h"

namespace tavrix {
namespace {

using test::Cli;
using test::Lines;
using test::ProcessResult;
using test::TempTree;
using Strings = std::vector<std::string>;

// Runs the built tavrix-cli with a scripted editor and checks the names on disk, the output and
// the exit status. Each test gets three fresh folders of its own: one for the journals, one for
// the list's temporary file, one for the editor script and what it saw. SetUp points the
// environment at the first two, Editor() must come before the run that is to use it, and Seen() is
// read after that run. A table of edits drives most of the checks, each successful rename being
// undone again; the single tests after it cover the list's form, the dry run, the journal and the
// choice of editor.
class CliEdit : public ::testing::Test {
  protected:
    void SetUp() override {
        // The program under test inherits these variables, so --runs and --undo meet only the runs
        // of the current test, never the journals of the person running the suite.
        setenv("XDG_STATE_HOME", state_.Folder().c_str(), 1);
        setenv("TMPDIR", tmp_.Folder().c_str(), 1);
        // VISUAL is preferred to EDITOR, so one set in the developer's own environment would be
        // started in place of the script.
        unsetenv("VISUAL");
    }
    void TearDown() override {
        unsetenv("EDITOR");
        unsetenv("TMPDIR");
    }
    // EDITOR becomes a Python script whose Body changes the text t of the list it is given
    // (the file's path in the variable path); it keeps what it saw in seen.txt, and the
    // file's mode in mode.txt.
    void Editor(const std::string& Body) {
        // The script saves the list and its mode before Body runs, so both are on record even when
        // Body ends it early with sys.exit. It reads and writes bytes, not text, so no decoding
        // alters the list. An empty Body writes the list back unchanged.
        const std::string script = scripts_.Path("editor.py");
        // The stream is a temporary: it is flushed and closed at the end of this statement, so the
        // script is complete on disk before any run starts it.
        std::ofstream(script) << "import os, sys\n"
                                 "path = sys.argv[1]\n"
                                 "t = open(path, 'rb').read()\n"
                                 "open('" +
                                     scripts_.Path("seen.txt") +
                                     "', 'wb').write(t)\n"
                                     "open('" +
                                     scripts_.Path("mode.txt") +
                                     "', 'w').write(oct(os.stat(path).st_mode & 0o777))\n"
                              << Body << "\nopen(path, 'wb').write(t)\n";
        setenv("EDITOR", ("/usr/bin/python3 " + script).c_str(), 1);
    }
    std::string Seen() const { return scripts_.Read("seen.txt"); }
    // The list's lines without its comment.
    Strings SeenEntries() const {
        Strings out;
        // Only the program's own comment lines are dropped here: seen.txt is written before Body
        // can put a "#" in front of an entry.
        for (const std::string& l : Lines(Seen()))
            if (!l.starts_with("#")) out.push_back(l);
        return out;
    }
    TempTree state_, tmp_, scripts_;
};

// One edit and its expected outcome. Contents pairs each path with what the file holds, and since
// a file starts out holding its own path, the pair tells where it came from: "a=b" is the former
// b, now named a.
struct TEditCase {
    const char* Name;
    Strings Files;     // the folder's files (content: their own path)
    Strings Args;      // before FOLDER; after it, OLD_PATTERN if any
    Strings After;     // after FOLDER
    const char* Body;  // the editor's change to t
    int Exit;          // tavrix-cli's exit status
    // Left empty, it also means that there is nothing to undo, so the test skips that step.
    Strings Contents;  // the tree afterwards (empty: as before)
    const char* Err;   // a text stderr holds ("" : anything)
};

// WithParamInterface adds only GetParam(). TestWithParam would bring in ::testing::Test a second
// time, next to the one CliEdit already has.
class CliEditCases : public CliEdit, public ::testing::WithParamInterface<TEditCase> {};

const TEditCase kEditCases[] = {
    {"SwapTwoNames",
     {"a", "b"},
     {},
     {},
     "t = t.replace(b'\\ta\\n', b'\\tTMP\\n').replace(b'\\tb\\n', b'\\ta\\n')"
     ".replace(b'\\tTMP\\n', b'\\tb\\n')",
     0,
     {"a=b", "b=a"},
     ""},
    {"ShiftANumberedSeries",
     {"img1", "img2", "img3", "other"},
     {},
     {"img*"},
     "import re\nt = re.sub(rb'\\timg(\\d)', lambda m: b'\\timg%d' % (int(m[1]) + 1), t)",
     0,
     {"img2=img1", "img3=img2", "img4=img3", "other=other"},
     ""},
    {"CycleOfThree",
     {"x", "y", "z"},
     {},
     {},
     "t = t.replace(b'1\\tx', b'1\\ty').replace(b'2\\ty', b'2\\tz').replace(b'3\\tz', b'3\\tx')",
     0,
     {"x=z", "y=x", "z=y"},
     ""},
    {"ANameWithANewlineAndOneNotUtf8",
     {"new\nline", "bad\xff", "back\\slash"},
     {},
     {},
     "t = t.replace(b'new\\\\nline', b'one\\\\ttab').replace(b'bad\\\\xff', "
     "b'good\\\\xfe\\\\u00e9')"
     ".replace(b'back\\\\\\\\slash', b'fore\\\\\\\\slash')",
     0,
     {"fore\\slash=back\\slash", "good\xfe\xc3\xa9=bad\xff", "one\ttab=new\nline"},
     ""},
    {"DeletedAndCommentedLinesChangeNothing",
     {"a", "b", "c"},
     {},
     {},
     "t = t.replace(b'1\\ta\\n', b'').replace(b'2\\tb', b'#2\\tB')",
     0,
     {},
     ""},
    {"OnlyTheChangedLineRenames",
     {"a", "b", "c"},
     {},
     {},
     "t = t.replace(b'1\\ta\\n', b'').replace(b'3\\tc', b'3\\tC')",
     0,
     {"C=c", "a=a", "b=b"},
     ""},
    {"ANumberGivenTwiceRenamesNothing",
     {"a", "b"},
     {},
     {},
     "t = t.replace(b'2\\tb', b'1\\tb')",
     2,
     {},
     "line 6 of the list gives the number of line 5 again; nothing was renamed"},
    {"ANumberNotGivenOutRenamesNothing",
     {"a", "b"},
     {},
     {},
     "t = t.replace(b'1\\ta', b'1\\tA') + b'3\\tc\\n'",
     2,
     {},
     "line 7 of the list has a number that was not given out; nothing was renamed"},
    {"ALineThatCannotBeReadRenamesNothing",
     {"a", "b"},
     {},
     {},
     "t = t.replace(b'1\\ta', b'1\\tA') + b'c\\n'",
     2,
     {},
     "line 7 of the list is not NUMBER<tab>PATH; nothing was renamed"},
    {"AnUnknownEscapeRenamesNothing",
     {"a", "b"},
     {},
     {},
     "t = t.replace(b'1\\ta', b'1\\tA').replace(b'2\\tb', b'2\\tb\\\\q')",
     2,
     {},
     "line 6 of the list holds an escape that cannot be read; nothing was renamed"},
    {"TheEditorFailingRenamesNothing",
     {"a", "b"},
     {},
     {},
     "t = t.replace(b'1\\ta', b'1\\tA')\nopen(path, 'wb').write(t)\nsys.exit(3)",
     1,
     {},
     "the editor ended with status 3; nothing was renamed"},
    {"ASlashMovesTheEntryIntoAFolderBelow",
     {"a", "b", "s/c"},
     {"-r"},
     {},
     "t = t.replace(b'\\ta\\n', b'\\tA\\n').replace(b'\\tb\\n', b'\\tnew/b\\n')"
     ".replace(b'\\ts/c\\n', b'\\ts/x/y/C\\n')",
     0,
     {"A=a", "new/b=b", "s/x/y/C=s/c"},
     ""},
    {"AFolderAboveTheEntrysOwnRenamesNothing",
     {"a", "s/b"},
     {"-r"},
     {},
     "t = t.replace(b'\\ta\\n', b'\\tA\\n').replace(b'\\ts/b\\n', b'\\tb\\n')",
     2,
     {},
     ", b: an entry stays in its folder or goes into a folder below it (s/); nothing was "
     "renamed"},
    {"DotDotInAnEditIsSkipped",
     {"a", "s/b"},
     {"-r"},
     {},
     "t = t.replace(b'\\ts/b\\n', b'\\ts/../b\\n')",
     3,
     {},
     "the new name leads out of the folder"},
    {"ACollisionWithAnEntryThatStaysIsSkipped",
     {"a", "b", "c"},
     {},
     {},
     "t = t.replace(b'1\\ta', b'1\\tb').replace(b'3\\tc', b'3\\tC')",
     3,
     {"C=c", "a=a", "b=b"},
     "skipped: "},
    {"TwoEntriesGivenOneNameAreBothSkipped",
     {"a", "b"},
     {},
     {},
     "t = t.replace(b'1\\ta', b'1\\tz').replace(b'2\\tb', b'2\\tz')",
     3,
     {},
     "another entry gets the same name"},
    {"TwoEntriesGivenOneNameAreNumberedWithOnConflictSuffix",
     {"a", "b"},
     {"--on-conflict", "suffix"},
     {},
     "t = t.replace(b'1\\ta', b'1\\tz').replace(b'2\\tb', b'2\\tz')",
     0,
     {"z (2)=b", "z=a"},
     ""},
    {"SubfoldersAreListedAndRenamedInPlace",
     {"a", "s/b", "s/c"},
     {"-r"},
     {},
     "t = t.replace(b'\\ts/b\\n', b'\\ts/B\\n')",
     0,
     {"a=a", "s/B=s/b", "s/c=s/c"},
     ""},
    {"AnEntryInAFolderRenamedTooRenamesNothing",
     {"a", "s/b"},
     {"-r"},
     {},
     "t = t.replace(b'\\ts/b\\n', b'\\ts/B\\n').replace(b'\\ts\\n', b'\\tS\\n')",
     2,
     {},
     "renames an entry in a folder that line 6 renames too"},
};

TEST_P(CliEditCases, TheTreeAfterTheEdit) {
    const TEditCase& c = GetParam();
    TempTree tree;
    for (const std::string& f : c.Files) tree.Add(f);
    // Taken before the run, as it serves twice: as the expected tree when nothing may change, and
    // as what the undo must restore.
    const Strings before = tree.Contents();
    Editor(c.Body);
    // Options go before the folder and OLD_PATTERN after it, giving for instance --edit -r FOLDER
    // or --edit FOLDER img*.
    Strings args{"--edit"};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    args.push_back(tree.Folder());
    args.insert(args.end(), c.After.begin(), c.After.end());
    const ProcessResult r = Cli(args);
    EXPECT_EQ(r.exitCode, c.Exit) << r.out << r.err;
    EXPECT_EQ(tree.Contents(), c.Contents.empty() ? before : c.Contents) << r.out << r.err;
    // An empty Err is found at position 0 of any text, so such a case passes whatever stderr
    // holds.
    EXPECT_NE(r.err.find(c.Err), std::string::npos) << r.err;
    // The list was private, and is gone.
    EXPECT_EQ(scripts_.Read("mode.txt"), "0o600");
    // Checked for the failing cases as well: the list must be removed even when the editor fails
    // or the edit is refused.
    for (const std::string& e : tmp_.List()) EXPECT_FALSE(e.starts_with("tavrix-edit-")) << e;
    // What changed can be taken back, exactly.
    if (!c.Contents.empty()) {
        // This includes runs that ended with 3 after renaming only some entries, such as C=c
        // beside a skipped collision.
        const ProcessResult u = Cli({"--undo"});
        EXPECT_EQ(u.exitCode, 0) << u.err;
        EXPECT_EQ(tree.Contents(), before) << u.out << u.err;
    }
}

// The case's name becomes part of the test's name, so it must be unique and made of letters,
// digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Edits, CliEditCases, ::testing::ValuesIn(kEditCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(CliEdit, TheListNumbersTheChosenEntriesEscapedUnderAComment) {
    TempTree tree{"b.txt", "a.txt", "tab\there.txt", "c.md", "s/d.txt"};
    Editor("");
    ProcessResult r = Cli({"--edit", "-r", tree.Folder(), "*.txt"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "No name was changed: nothing to rename.\n");
    EXPECT_TRUE(Seen().starts_with("# ")) << Seen();
    // The numbers follow the sorted paths, not the order of creation. c.md fails the pattern, and
    // s/d.txt is there through -r. In the third entry the first tab is real and separates number
    // from path; the one inside the name appears as a backslash and a t.
    EXPECT_EQ(SeenEntries(), (Strings{"1\ta.txt", "2\tb.txt", "3\ttab\\there.txt", "4\ts/d.txt"}));
}

TEST_F(CliEdit, TheDryRunShowsThePlanAndRenamesNothing) {
    TempTree tree{"a", "b", "c"};
    const Strings before = tree.Contents();
    Editor("t = t.replace(b'1\\ta', b'1\\tb').replace(b'2\\tb', b'2\\ta')");
    const ProcessResult r = Cli({"--edit", "-n", tree.Folder()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(tree.Contents(), before);
    const Strings out = Lines(r.out);
    ASSERT_EQ(out.size(), 3u) << r.out;
    // The last line is left out of the comparison. The order of the other two is checked as well:
    // b's line comes before a's, with the full path on the left and the bare new name on the
    // right.
    EXPECT_EQ(Strings(out.begin(), out.end() - 1),
              (Strings{tree.Path("b") + " -> a", tree.Path("a") + " -> b"}));
    // A dry run must leave no run in the journal that a later --undo could pick up.
    EXPECT_EQ(Cli({"--runs"}).out.find("renamed"), std::string::npos);
}

TEST_F(CliEdit, TheRunIsJournaledAndTheUndoNamesTheEntries) {
    TempTree tree{"a", "b"};
    Editor("t = t.replace(b'1\\ta', b'1\\tb').replace(b'2\\tb', b'2\\ta')");
    ProcessResult r = Cli({"--edit", tree.Folder()});
    // Fatal on failure, since the journal and the undo below have nothing to show unless this run
    // renamed both files.
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(Lines(r.out).back(), "Finished! Found and Renamed 2 files.");
    r = Cli({"--runs"});
    EXPECT_NE(r.out.find("  2 renamed  not undone  " + tree.Folder()), std::string::npos) << r.out;
    r = Cli({"--undo"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(Lines(r.out).back(), "Undone! Restored 2 files.");
    EXPECT_EQ(tree.Contents(), (Strings{"a=a", "b=b"}));
}

TEST_F(CliEdit, ArgumentsAndEditorChoice) {
    TempTree tree{"a"};
    ProcessResult r = Cli({"--edit"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("--edit takes FOLDER and at most one OLD_PATTERN"), std::string::npos);
    r = Cli({"--edit", tree.Folder(), "a", "b"});
    EXPECT_EQ(r.exitCode, 2);
    // VISUAL comes before EDITOR; a command with arguments is split as a shell would.
    Editor("t = t.replace(b'1\\ta', b'1\\tA')");
    setenv("VISUAL", "/bin/false ignored", 1);
    // /bin/false ends with status 1 whatever its arguments. Had EDITOR been taken instead, the
    // script would have renamed a and the exit status would be 0.
    r = Cli({"--edit", tree.Folder()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("status 1"), std::string::npos) << r.err;
    unsetenv("VISUAL");
    // The failed editor left a in place, so the same edit now succeeds through EDITOR.
    r = Cli({"--edit", tree.Folder()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(tree.Contents(), Strings{"A=a"});
    // Nothing matches: no editor at all.
    setenv("EDITOR", "/bin/false", 1);
    // Starting /bin/false would end the run with 1, as above, so exit status 0 shows that no
    // editor was started.
    r = Cli({"--edit", tree.Folder(), "zzz*"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "No entry matches: there is nothing to edit.\n");
}

}  // namespace
}  // namespace tavrix
