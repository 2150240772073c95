// The journal's format: escapes, and the parser that takes only what the writer writes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "JournalText.h"
#include "rename/Journal.h"
#include "support/Rows.h"
#include "support/TempTree.h"

namespace tavrix {
namespace {

using test::JournalText;
using test::TempTree;
using Strings = std::vector<std::string>;

TEST(Journal, EscapesRoundTripEveryByte) {
    std::string all;
    for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
    const std::string escaped = JournalEscape(all);
    EXPECT_EQ(escaped.find('\n'), std::string::npos);
    EXPECT_EQ(escaped.find('\t'), std::string::npos);
    std::string back;
    ASSERT_TRUE(JournalUnescape(escaped, back));
    EXPECT_EQ(back, all);
    // Only what the writer writes: no other \x escape (a "/" written as \x2f), no bare
    // control character.
    for (const char* bad :
         {"\\", "\\x4", "\\xzz", "\\q", "\\x2f", "\\x41", "\\x5c", "\\x0a", "\\X1b", "a\x01b"})
        EXPECT_FALSE(JournalUnescape(bad, back)) << bad;
}

// Names are checked for escapes eight bytes at a time, the last eight as one more word: every
// byte value in every place of whole words and of the bytes after them comes back, and none that
// needs an escape is left bare (the parser refuses a bare one); a name is clean exactly when
// nothing in it was escaped.
TEST(Journal, EscapesEveryByteInEveryPlaceOfAName) {
    for (size_t len = 1; len <= 40; ++len) {
        for (size_t at = 0; at < len; ++at) {
            for (int b = 1; b < 256; ++b) {
                std::string name(len, 'a');
                name[at] = static_cast<char>(b);
                std::string back;
                ASSERT_TRUE(JournalUnescape(JournalEscape(name), back))
                    << "byte " << b << " at " << at << " of " << len;
                ASSERT_EQ(back, name);
                // Clean exactly when nothing was escaped (a journal line is then laid out whole).
                ASSERT_EQ(JournalNeedsNoEscape(name), JournalEscape(name) == name)
                    << "byte " << b << " at " << at << " of " << len;
            }
        }
    }
}

// Each line of a journal, fed to the parser after a valid header: accepted, or refused with
// the line's number and what is wrong.
struct LineRow {
    const char* name;
    std::string body;      // the lines after the header
    std::string expected;  // "" or the parser's answer
};

class JournalLines : public ::testing::TestWithParam<LineRow> {};

// Feeds Text to a parser line by line: "" or its first answer that is not "".
std::string Parse(const std::string& Text, const std::string& Name, TJournalPart Part,
                  TJournal& Journal) {
    TJournalParser parser(Journal, Name, Part);
    for (size_t begin = 0; begin < Text.size();) {
        const size_t end = Text.find('\n', begin);
        if (TProblem problem = parser.Line(std::string_view(Text).substr(begin, end - begin))) {
            EXPECT_TRUE(problem.Code == TJournalFault::Damaged ||
                        problem.Code == TJournalFault::OtherVersion);
            return problem.Words;
        }
        begin = end + 1;
    }
    return parser.End().Words;
}

TEST_P(JournalLines, AreTakenOrRefusedByNumber) {
    const LineRow& r = GetParam();
    const std::string id = "20261215-125531-123456";
    TJournal journal;
    EXPECT_EQ(
        Parse(JournalText(id, "/f", r.body), id + kJournalSuffix, TJournalPart::Whole, journal),
        r.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, JournalLines,
    ::testing::Values(
        LineRow{"Moves", "D ./\n+ a\tb\nD ./s/\n- c\td\n? e\tf\nT .t\nR f\nend\n", ""},
        LineRow{"FolderNotBelow", "D ../x/\n", "line 11: a damaged folder line"},
        LineRow{"FolderWithDotDot", "D ./a/../\n", "line 11: a damaged folder line"},
        // A move into a folder below (and an undo's move back out of it), with the folders
        // made and removed: each part a plain name, never "..", "." or empty, never absolute.
        LineRow{"IntoFolders", "D ./\nM y/\nM y/m/\n+ a\ty/m/a\nR y/m/a\n+ y/m/a\ta\nX y/m/\n", ""},
        LineRow{"NameWithSlashAtItsEnd", "D ./\n+ a/\tc\n", "line 12: a damaged move line"},
        LineRow{"NameLeavingTheFolder", "D ./\n+ a\t../c\n", "line 12: a damaged move line"},
        LineRow{"NameInsideDotDot", "D ./\n+ a\tb/../c\n", "line 12: a damaged move line"},
        LineRow{"AbsoluteName", "D ./\n+ a\t/c\n", "line 12: a damaged move line"},
        LineRow{"EmptyPart", "D ./\n+ a\tb//c\n", "line 12: a damaged move line"},
        LineRow{"TemporaryWithSlash", "D ./\n+ a\tb\nT x/.t\n", "line 13: a damaged name line"},
        LineRow{"ReservationAbove", "D ./\n+ a\tb\nR ../b\n", "line 13: a damaged name line"},
        LineRow{"MadeFolderWithoutSlash", "D ./\nM y\n", "line 12: a damaged folder line"},
        LineRow{"MadeFolderAbove", "D ./\nM ../y/\n", "line 12: a damaged folder line"},
        LineRow{"MadeFolderEmpty", "D ./\nM \n", "line 12: a damaged folder line"},
        LineRow{"RemovedFolderAbsolute", "D ./\nX /y/\n", "line 12: a damaged folder line"},
        LineRow{"NoteAfterFolder", "D ./\nM y/\nR y/a\n", "line 13: a damaged name line"},
        LineRow{"SlashEscaped", "D ./\n+ a\\x2fb\tc\n", "line 12: a damaged move line"},
        LineRow{"NoTab", "D ./\n+ ab\n", "line 12: a damaged move line"},
        LineRow{"UnknownState", "D ./\n* a\tb\n", "line 12: a damaged line"},
        LineRow{"NoteBeforeAnyMove", "D ./\nT .t\n", "line 12: a damaged name line"},
        LineRow{"AfterTheEnd", "end\n+ a\tb\n", "line 12: a line after the end"}),
    test::RowName());

TEST(JournalHeader, TextRoundTripsThroughTheParserAndRefusesItsFaults) {
    TJournalHeader header{"20261215-125531-123456",
                          "2026-12-15T12:55:31Z",
                          {"/a b/\tc", "IMG*", "{$1}\\", true, false},
                          {3, 4},
                          "",
                          {}};
    const auto parse = [](const std::string& text, const std::string& name, TJournal& j) {
        return Parse(text, name, TJournalPart::Header, j);
    };
    TJournal back;
    const std::string text = JournalHeaderText(header);
    ASSERT_EQ(parse(text, header.Id + ".journal", back), "");
    EXPECT_EQ(back.Header.Run.Folder, header.Run.Folder);
    EXPECT_EQ(back.Header.Run.NewPattern, header.Run.NewPattern);
    EXPECT_TRUE(back.Header.Run.SubFolders);
    EXPECT_EQ(back.Header.FolderId, (TFolderId{3, 4}));
    TJournal other;
    EXPECT_EQ(parse(text, "20261215-125531-999999.journal", other), "its id is not its file name");
    std::string twice = text;
    twice.insert(twice.find("old "), "old x\n");
    EXPECT_EQ(parse(twice, header.Id + ".journal", other), "line 8: a header line given twice");
    std::string relative = text;
    relative.replace(relative.find("folder /"), 8, "folder ");
    EXPECT_EQ(parse(relative, header.Id + ".journal", other), "line 4: not an absolute folder");
    EXPECT_EQ(parse(text.substr(0, text.find("old ")), header.Id + ".journal", other),
              "an incomplete header");
}

// The extended mode's settings go into the header and come back whole, so that --runs shows them
// and a run can be repeated; a damaged or partial settings line refuses the journal.
TEST(JournalHeader, ExtendedSettingsRoundTrip) {
    TExtendedOptions x;
    x.On = true;
    x.Regex = true;
    x.Start = -5;
    x.Step = 10;
    x.Sort = TSortKey::Captured;
    x.Descending = true;
    x.CounterPerFolder = true;
    TJournalHeader header{"20261215-125531-123456",
                          "2026-12-15T12:55:31Z",
                          {"/photos", "^(\\d+)", "{#:3}", false, false, x},
                          {3, 4},
                          "",
                          {}};
    const std::string text = JournalHeaderText(header);
    EXPECT_NE(text.find("extended regex=yes case-sensitive=no start=-5 step=10 sort=date "
                        "order=descending counter=folder\n"),
              std::string::npos)
        << text;
    TJournal back;
    ASSERT_EQ(Parse(text, header.Id + ".journal", TJournalPart::Header, back), "");
    EXPECT_EQ(back.Header.Run.Extended, x);
    // Without the line, the default mode.
    header.Run.Extended = {};
    TJournal plain;
    ASSERT_EQ(Parse(JournalHeaderText(header), header.Id + ".journal", TJournalPart::Header, plain),
              "");
    EXPECT_FALSE(plain.Header.Run.Extended.On);
    // The last: a key missing.
    for (const char* damage : {"sort=colour", "order=up", "start=1x", "regex=maybe", "", "x"}) {
        std::string bad = text;
        const size_t at = bad.find("extended ");
        bad.replace(at, bad.find('\n', at) - at,
                    std::string("extended regex=yes case-sensitive=no start=1 step=1 sort=name "
                                "order=ascending ") +
                        (std::string(damage) == "x" ? ""
                         : *damage                  ? damage
                                                    : "counter=run counter=run"));
        TJournal refused;
        EXPECT_EQ(Parse(bad, header.Id + ".journal", TJournalPart::Header, refused),
                  "line 10: damaged extended settings")
            << damage;
    }
}

// The rules after the first are "rule OLD<tab>NEW" lines, in their order, with the patterns'
// own tabs escaped; a run of one rule writes none, so its journal is what it always was.
TEST(JournalHeader, RulesAfterTheFirstRoundTripInOrder) {
    TExtendedOptions x;
    x.On = true;
    TJournalHeader header{"20261215-125531-123456",
                          "2026-12-15T12:55:31Z",
                          {"/photos", "*.JPG", "{$1}.jpg", false, false, x},
                          {3, 4},
                          "",
                          {}};
    const std::string one = JournalHeaderText(header);
    EXPECT_EQ(one.find("rule "), std::string::npos) << one;
    header.Run.MoreRules = {{"a\tb*", "{$1}\\"}, {"*", "{$1:upper}"}};
    const std::string text = JournalHeaderText(header);
    EXPECT_NE(text.find("rule a\\tb*\t{$1}\\\\\nrule *\t{$1:upper}\n"), std::string::npos) << text;
    TJournal back;
    ASSERT_EQ(Parse(text, header.Id + ".journal", TJournalPart::Header, back), "");
    EXPECT_EQ(back.Header.Run.MoreRules, header.Run.MoreRules);
    for (const char* damage : {"rule *", "rule a\\q\tb"}) {
        std::string bad = text;
        const size_t at = bad.find("rule *");
        bad.replace(at, bad.find('\n', at) - at, damage);
        TJournal refused;
        EXPECT_EQ(Parse(bad, header.Id + ".journal", TJournalPart::Header, refused),
                  "line 10: a damaged rule")
            << damage;
    }
}

// The settings added later (filters, replaced characters, a counter per name, suffixes) are
// written only when set, and come back whole.
TEST(JournalHeader, LaterSettingsOnlyWhenSetAndRoundTrip) {
    TExtendedOptions x;
    x.On = true;
    TJournalHeader header{"20261215-125531-123456",
                          "2026-12-15T12:55:31Z",
                          {"/photos", "*.JPG", "{$1}.jpg", true, false, x},
                          {3, 4},
                          "",
                          {}};
    const std::string plain = JournalHeaderText(header);
    for (const char* key : {"files-only", "max-depth", "hidden", "exclude", "replace-invalid",
                            "per-name", "conflict", "sidecars"})
        EXPECT_EQ(plain.find(key), std::string::npos) << key;
    header.Run.Extended.CounterPerName = true;
    header.Run.Extended.SuffixOnConflict = true;
    header.Run.Extended.WithSidecars = true;
    header.Run.Filters = {false, true, 0, true, {"a b*", "*.bak"}};
    header.Run.ReplaceInvalidOn = true;
    header.Run.ReplaceInvalid = "_";
    TJournal back;
    ASSERT_EQ(Parse(JournalHeaderText(header), header.Id + ".journal", TJournalPart::Header, back),
              "")
        << JournalHeaderText(header);
    EXPECT_EQ(back.Header.Run.Extended, header.Run.Extended);
    EXPECT_EQ(back.Header.Run.Filters, header.Run.Filters);
    EXPECT_EQ(back.Header.Run.ReplaceInvalid, "_");
}

}  // namespace
}  // namespace tavrix
